// The program's command line, read once at the start into what the program
// is to do: a mode with its options, or an exit with the one line that says
// why. Reading it writes nothing and needs no application object, so that
// the terminal modes start without anything of the windows and a table test
// can read any command line.
#pragma once

#include "countbasis.h"
#include "invitation.h"
#include "meeting.h"
#include "workinghours.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

namespace CommandLine {

enum class Mode {
    Window,
    Tray,
    Meet,
    Print,
    Follow,
    At,
    Until,
    Remind,
    Overlap,
    Invitation,
    ListReminders,
    ListCities,
    Help,
    Version
};

// What the command line asks for, once it holds no mistake.
struct Command
{
    Mode mode = Mode::Window;
    // Every --city, in the order given; each is a city of the list (for
    // --meet, or a time zone by its city part or whole name).
    QStringList cities;
    // --format's text, already known to hold only sequences the count's
    // line takes.
    std::optional<QString> format;
    bool json = false;
    // --basis for this run; none for the saved basis.
    std::optional<CountBasis::Basis> basis;
    // The moment of --at, --until or --remind, and its text as the user
    // typed it (for --meet, empty where --at was not given).
    Meeting::When when;
    QString whenText;
    // --remind's and --ics's --text.
    QString reminderText;
    // --overlap's --hours, the same for every city.
    WorkingHours::Hours hours;
    // --ics's --length, in minutes.
    int lengthMinutes = Invitation::standardLengthMinutes;
    // The display the toolkit is to open, as the environment and the
    // command line name it, in one line fit for the terminal.
    QByteArray displayTried;
    // The line and status of an option or argument the program does not
    // take, which the toolkit may yet take as one of its own once it
    // starts. Where it cannot start (a display that does not answer), the
    // mistake is what the program says, as it is without a display.
    std::optional<std::pair<QByteArray, int>> mistakeUnlessTheToolkitTakesIt;
};

// The end of the program before it starts anything: the status, and the
// problem to name on standard error.
struct Exit
{
    int status = 0;
    QString problem;

    bool operator==(const Exit &) const = default;
};

// The exit's line as report writes it.
QByteArray reportLine(const Exit &exit);

using Reading = std::variant<Command, Exit>;

// The variables that name a display (QT_QPA_PLATFORM, WAYLAND_DISPLAY,
// DISPLAY) that are set, each with its value, in that order.
using DisplayVariables = QList<std::pair<QString, QString>>;
DisplayVariables displayVariables();

// The command line as the C library hands it over.
QStringList arguments(int argc, char *argv[]);

// Reads the arguments, the program's name first. The toolkit's own options
// are taken with their values; the display variables decide, for a window,
// whether the toolkit can be tried at all.
Reading parse(const QStringList &arguments, const DisplayVariables &display);

// Once the toolkit has taken the options it knows from the arguments: an
// exit when anything is left that the program does not take.
std::optional<Exit> refuseLeftovers(const QStringList &arguments);

// The help text, its usage line naming the program as a user types it.
QString helpText();

// Writes the exit's problem in one line on standard error, as a terminal
// user expects; every control character it holds is written as an escape,
// so that none ends the line early or reaches the terminal as a command of
// its own. Gives the exit status.
int report(const Exit &exit);

} // namespace CommandLine
