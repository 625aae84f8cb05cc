#include "desktopprogram.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace DesktopProgram {

namespace {

// Where dlopen or dlsym failed, what it said: it names the file and why.
QString lastLoaderError()
{
    const char *said = ::dlerror();
    return said ? QString::fromLocal8Bit(said) : QStringLiteral("unknown error");
}

} // namespace

int run(int argc, char *argv[], const CommandLine::Command &command)
{
    // The running program's own file, wherever it was started from and
    // whatever its name was typed as.
    const QString folder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    QStringList tried;
    for (const QString &relative :
         {QStringLiteral(TEMPELO_DESKTOP_FROM_BINDIR), QStringLiteral("tempelo-desktop.so")}) {
        const QString path = QDir::cleanPath(folder + u'/' + relative);
        // Every symbol bound at the open, so that a library that does not
        // fit this program is refused here and not in the middle of a run;
        // kept to itself, as nothing else is ever loaded against it.
        void *library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            tried.append(lastLoaderError());
            continue;
        }
        if (auto *entry = reinterpret_cast<Entry *>(::dlsym(library, entryName)))
            return entry(argc, argv, &command);
        tried.append(lastLoaderError());
        ::dlclose(library);
    }
    const QByteArray line = "tempelo: the window and the tray cannot start, as their library "
                            "cannot be opened: " +
                            tried.join(QStringLiteral("; ")).toLocal8Bit() +
                            "; reinstall tempelo.\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return EXIT_FAILURE;
}

} // namespace DesktopProgram
