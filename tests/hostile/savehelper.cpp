// Saves one location again and again into the settings of a given folder:
//   tempelo-savehelper FOLDER CONTINENT CITY OFFSET TIMES
// Exit status 0 when every save reported success, 1 otherwise.
// With TIMES "endless" it writes one line to standard output as its first
// save begins and then saves until it is killed, as a copy of the program
// that a crash or a power cut stops in the middle of OK.
#include "settingsstore.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 6)
        return 2;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, arguments[1]);
    if (arguments[5] == QLatin1StringView("endless")) {
        std::fputs("saving\n", stdout);
        std::fflush(stdout);
        for (;;)
            SettingsStore::saveLocation(arguments[2], arguments[3], arguments[4]);
    }
    const int times = arguments[5].toInt();
    int failures = 0;
    for (int i = 0; i < times; ++i) {
        if (!SettingsStore::saveLocation(arguments[2], arguments[3], arguments[4]))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
