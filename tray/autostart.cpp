#include "autostart.h"

#include "atomicreplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

namespace Autostart {

namespace {

// Whether the entry's text has the desktop leave it be at login: hidden,
// as a removal in the desktop's own settings leaves it, or switched off
// by GNOME's key.
bool saysNotToStart(const QByteArray &text)
{
    bool inEntry = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inEntry || equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return true;
    }
    return false;
}

} // namespace

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/tempelo.desktop");
}

QByteArray entryText()
{
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Tempelo\n"
                             "Comment=Internet Time in beats in the panel\n"
                             "Icon=tempelo\n"
                             "Exec=tempelo --tray\n"
                             "Terminal=false\n");
}

bool isEnabled()
{
    const QString path = entryPath();
    if (!QFileInfo::exists(path))
        return false;
    // An entry that cannot be read (not a file, say) is one the desktop
    // cannot start either.
    const std::optional<QByteArray> text = AtomicReplace::readFile(path);
    return text && !saysNotToStart(*text);
}

bool enable()
{
    const QString path = entryPath();
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return false;
    // The new entry is written beside the old one and renamed over it: a
    // link in the entry's place is replaced, never written through to a
    // file outside the autostart folder, and the desktop reads the old
    // entry or the new one, whole.
    QTemporaryFile draft(folder + QStringLiteral("/.tempelo.desktop.XXXXXX"));
    if (!draft.open())
        return false;
    const QByteArray text = entryText();
    if (draft.write(text) != text.size() || !draft.flush() || ::fsync(draft.handle()) != 0 ||
        !draft.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return false;
    if (std::rename(QFile::encodeName(draft.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return false;
    draft.setAutoRemove(false);
    return true;
}

bool disable()
{
    return QFile::remove(entryPath()) || !isEnabled();
}

} // namespace Autostart
