#include "autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Autostart {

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
    return QFileInfo::exists(entryPath());
}

bool enable()
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly))
        return false;
    entry.write(entryText());
    return entry.commit();
}

bool disable()
{
    return QFile::remove(entryPath()) || !isEnabled();
}

} // namespace Autostart
