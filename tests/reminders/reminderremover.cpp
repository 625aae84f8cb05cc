// Removes reminders as the Tempelo that fires them does, one write for
// each, for as long as any whose text begins with "due" is left in the
// settings store ($XDG_CONFIG_HOME's): a second writer for the tests of
// --remind at the same moment. Exit status 0 once none is left, 1 when a
// removal could not be saved.
#include "reminders.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    for (;;) {
        bool anyDue = false;
        for (const Reminders::Stored &stored : Reminders::read()) {
            if (!stored.reminder.text.startsWith(QLatin1StringView("due")))
                continue;
            anyDue = true;
            if (!Reminders::remove(stored))
                return 1;
        }
        if (!anyDue)
            return 0;
    }
}
