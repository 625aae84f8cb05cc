#include "desktopprogram.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace DesktopProgram {

int exec(char *argv[])
{
    // The running program's own file, wherever it was started from and
    // whatever its name was typed as.
    const QString folder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    QStringList tried;
    for (const QString &relative :
         {QStringLiteral(TEMPELO_DESKTOP_FROM_BINDIR), QStringLiteral("tempelo-desktop")}) {
        const QString path = QDir::cleanPath(folder + u'/' + relative);
        ::execv(QFile::encodeName(path).constData(), argv);
        tried.append(path + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) +
                     u')');
    }
    const QByteArray line = "tempelo: the window and the tray cannot start, as their program "
                            "cannot be run: " +
                            tried.join(QStringLiteral(", ")).toLocal8Bit() +
                            "; reinstall tempelo.\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return EXIT_FAILURE;
}

} // namespace DesktopProgram
