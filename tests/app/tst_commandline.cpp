/*
 * Checks how a command line is read: into a command with its mode and values, or into an exit with
 * a status and one line for the user. The tables hold the options as typed and what is expected of
 * them. The reading tests pass them through a helper that puts the program's name first, with the
 * display's variables given as an argument, so that a row decides whether there is a display.
 * Tests of a command look at the fields their table names, while tests of an exit compare status
 * and text word for word, so a reworded message has to be changed here too. The check of what the
 * toolkit leaves over and the help text are tested by direct calls.
 */
#include "commandline.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using CommandLine::Mode;

// Makes the mode known to Qt's meta-type system, through which QTest stores a table's values and
// QFETCH checks the type it asks for. The macro has to stand outside any namespace, with the
// type's name written in full.
Q_DECLARE_METATYPE(CommandLine::Mode)

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest pairs slots by name: it runs the one ending in _data first, then its partner once for
    // each row. Rename both together, or the test finds no table to fetch from.
    void readsMode_data();
    void readsMode();
    void readsOptions_data();
    void readsOptions();
    void readsBasisForTheRun_data();
    void readsBasisForTheRun();
    void readsReminder_data();
    void readsReminder();
    void namesDisplayTried_data();
    void namesDisplayTried();
    void endsWithOneLine_data();
    void endsWithOneLine();
    void refusesLeftovers_data();
    void refusesLeftovers();
    // Has no _data partner, so it runs once.
    void helpFitsATerminalWithEachFormatWhole();
    void readsPlanningValues_data();
    void readsPlanningValues();
};

namespace {

// A display named by one variable. The name and value come back joined as DISPLAY=:0 in the text
// that namesDisplayTried expects, so changing them here changes that row.
const CommandLine::DisplayVariables onX = {{u"DISPLAY"_s, u":0"_s}};
// No variable names a display; the options -platform and -display still can. Tests of modes for
// the terminal use this list too, so such a mode would fail here if it began to ask for a display.
const CommandLine::DisplayVariables noDisplay;

// Starts with a space because it is appended to a finished sentence. It follows problems of
// spelling, such as an unknown option, a stray argument or a missing value; conflicts between
// known options end without it.
const QString tryHelp = u" Try 'tempelo --help'."_s;
// The rest of a sentence that starts with the option's name.
const QString needsTerminalMode = u" needs --print, --follow, --at or --until."_s;
// A whole sentence, shared by the row with --city alone and the row that shows --city is named
// before --format.
const QString cityNeedsMode =
    u"--city needs --print, --follow, --at, --until, --remind, --meet or --overlap."_s;

// Puts the program's name first, where QCoreApplication::arguments() has it, so that the rows list
// only what is typed after it.
CommandLine::Reading parse(const QStringList &options, const CommandLine::DisplayVariables &display)
{
    return CommandLine::parse(QStringList{u"tempelo"_s} + options, display);
}

// The text that explains a failed check when a command was expected. It asks which alternative is
// held before it takes it, since std::get throws on the wrong one; for a command it gives a null
// string.
QString problemOf(const CommandLine::Reading &reading)
{
    return std::holds_alternative<CommandLine::Exit>(reading)
               ? std::get<CommandLine::Exit>(reading).problem
               : QString();
}

} // namespace

// The rows without a display show which modes do without one, and the rows with several options
// show which mode wins: --help and --follow over --print, for example.
void TestCommandLine::readsMode_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<Mode>("mode");

    QTest::newRow("nothing on a display starts the window")
        << QStringList() << true << Mode::Window;
    QTest::newRow("--tray on a display") << QStringList{u"--tray"_s} << true << Mode::Tray;
    QTest::newRow("-platform names a display where no variable does")
        << QStringList{u"-platform"_s, u"offscreen"_s} << false << Mode::Window;
    // The value :1 has to be taken together with -display. Read by itself it would be a stray
    // argument, and the command line would be refused.
    QTest::newRow("-display names a display where no variable does")
        << QStringList{u"-display"_s, u":1"_s, u"--tray"_s} << false << Mode::Tray;
    QTest::newRow("toolkit's options with a window")
        << QStringList{u"-style"_s, u"Fusion"_s, u"-reverse"_s, u"-name"_s, u"clock"_s} << true
        << Mode::Window;
    // With a display the toolkit still gets to see the options, so an unknown one is no error yet.
    // The same kind of option without a display, or beside --print, ends with status 2 in
    // endsWithOneLine.
    QTest::newRow("an unknown option on a display is left for the toolkit")
        << QStringList{u"-nosuchoption"_s} << true << Mode::Window;
    QTest::newRow("--print without a display") << QStringList{u"--print"_s} << false << Mode::Print;
    QTest::newRow("--print with the toolkit's options")
        << QStringList{u"-style"_s, u"Fusion"_s, u"--print"_s} << true << Mode::Print;
    // If -reverse were thought to take a value, it would swallow --print. No mode would be left,
    // and without a display the reading would end with status 1 instead of giving Print.
    QTest::newRow("a toolkit's switch takes no value")
        << QStringList{u"-reverse"_s, u"--print"_s} << false << Mode::Print;
    QTest::newRow("--follow") << QStringList{u"--follow"_s} << false << Mode::Follow;
    QTest::newRow("--follow wins over --print")
        << QStringList{u"--print"_s, u"--follow"_s} << false << Mode::Follow;
    QTest::newRow("--at") << QStringList{u"--at"_s, u"@750"_s} << false << Mode::At;
    QTest::newRow("--until with a date")
        << QStringList{u"--until=2027-03-28 14:00"_s} << false << Mode::Until;
    QTest::newRow("--meet on a display") << QStringList{u"--meet"_s} << true << Mode::Meet;
    // Beside --meet, --at only gives the moment the window is for; it does not choose the mode At.
    QTest::newRow("--meet with a moment and cities is no terminal mode")
        << QStringList{u"--meet"_s, u"--at"_s, u"@750"_s, u"--city"_s, u"Berlin"_s} << true
        << Mode::Meet;
    QTest::newRow("--list-cities") << QStringList{u"--list-cities"_s} << false << Mode::ListCities;
    QTest::newRow("--remind") << QStringList{u"--remind"_s, u"@750"_s} << false << Mode::Remind;
    QTest::newRow("--remind on a display is the terminal's")
        << QStringList{u"--remind"_s, u"20:00"_s, u"--text"_s, u"Standup"_s} << true
        << Mode::Remind;
    QTest::newRow("--reminders") << QStringList{u"--reminders"_s} << false << Mode::ListReminders;
    QTest::newRow("--overlap") << QStringList{u"--overlap"_s} << false << Mode::Overlap;
    // A day alone is enough for --overlap, which starts from a date. Plain --at refuses a day with
    // no moment after it, as the row with 'tomorrow' in endsWithOneLine shows.
    QTest::newRow("--overlap on a display is the terminal's")
        << QStringList{u"--overlap"_s, u"--city"_s, u"Berlin"_s, u"--at"_s, u"mon"_s} << true
        << Mode::Overlap;
    // --ics turns the mode At into Invitation; without --at it is refused.
    QTest::newRow("--ics") << QStringList{u"--at"_s, u"sun@750"_s, u"--ics"_s} << false
                           << Mode::Invitation;
    // %x is no known sequence, and --print with it ends with status 2. Here it passes, because the
    // list of cities needs no format and wins before the format is looked at.
    QTest::newRow("--list-cities before --format is read")
        << QStringList{u"--list-cities"_s, u"--print"_s, u"--format"_s, u"%x"_s} << false
        << Mode::ListCities;
    QTest::newRow("--help") << QStringList{u"--help"_s} << false << Mode::Help;
    QTest::newRow("--help wins over --print")
        << QStringList{u"--print"_s, u"-h"_s} << false << Mode::Help;
    QTest::newRow("--version with a toolkit's option")
        << QStringList{u"-name"_s, u"clock"_s, u"--version"_s} << false << Mode::Version;
    QTest::newRow("-v on a display") << QStringList{u"-v"_s} << true << Mode::Version;
}

void TestCommandLine::readsMode()
{
    QFETCH(QStringList, options);
    QFETCH(bool, withDisplay);
    QFETCH(Mode, mode);

    const auto reading = parse(options, withDisplay ? onX : noDisplay);
    // Has to come before std::get: QVERIFY2 returns from the test when it fails, so an exit is
    // reported with its text instead of std::get throwing. The other tests keep the same order.
    QVERIFY2(std::holds_alternative<CommandLine::Command>(reading), qPrintable(problemOf(reading)));
    const auto &command = std::get<CommandLine::Command>(reading);
    QCOMPARE(command.mode, mode);
}

// In the format column a null string means that no --format was given, and an empty one that it
// was given with nothing in it. Keep QString() and u""_s apart when adding rows.
void TestCommandLine::readsOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("json");

    QTest::newRow("the saved location, the default format")
        << QStringList{u"--print"_s} << QStringList() << QString() << false;
    // A name with a space is one element of the list, as a shell passes a quoted argument on. Both
    // ways of giving a value, with = and as the next argument, are in this row.
    QTest::newRow("a city with a space, a format and json")
        << QStringList{u"--follow"_s, u"--city=New York"_s, u"--format"_s, u"@%B"_s, u"--json"_s}
        << QStringList{u"New York"_s} << u"@%B"_s << true;
    QTest::newRow("a meeting's cities in their order")
        << QStringList{u"--at"_s, u"12:00"_s, u"--city"_s, u"Sydney"_s, u"--city"_s, u"Berlin"_s}
        << QStringList{u"Sydney"_s, u"Berlin"_s} << QString() << false;
    // The names stay as typed, whether they come from the program's table, are a zone's city or
    // are a whole zone name; the reading does not turn one form into another.
    QTest::newRow("zones of the tz database by city and whole, beside a table city")
        << QStringList{u"--at"_s,   u"@750"_s,   u"--city"_s, u"Kyiv"_s,
                       u"--city"_s, u"Berlin"_s, u"--city"_s, u"America/Argentina/Salta"_s}
        << QStringList{u"Kyiv"_s, u"Berlin"_s, u"America/Argentina/Salta"_s} << QString() << false;
    QTest::newRow("a zone's city with a space for the count")
        << QStringList{u"--print"_s, u"--city"_s, u"Port Moresby"_s}
        << QStringList{u"Port Moresby"_s} << QString() << false;
    // Atlantis is in no list, yet the reading succeeds: a count has one place, so only the last
    // name is checked, though both are kept. A meeting uses several cities, and there an unknown
    // second one ends with status 2.
    QTest::newRow("the count is for the last city named, an earlier one unchecked")
        << QStringList{u"--print"_s, u"--city"_s, u"Atlantis"_s, u"--city"_s, u"Berlin"_s}
        << QStringList{u"Atlantis"_s, u"Berlin"_s} << QString() << false;
    QTest::newRow("an empty format is a format")
        << QStringList{u"--print"_s, u"--format="_s} << QStringList() << u""_s << false;
    // Kyiv and Europe/Kyiv stay two entries in the order given; the reading does not merge names
    // that lead to the same zone.
    QTest::newRow("the Meet window's cities in their order, a time zone's city among them")
        << QStringList{u"--meet"_s, u"-platform"_s, u"offscreen"_s, u"--city"_s,
                       u"Berlin"_s, u"--city"_s,    u"Kyiv"_s,      u"--city=Europe/Kyiv"_s}
        << QStringList{u"Berlin"_s, u"Kyiv"_s, u"Europe/Kyiv"_s} << QString() << false;
}

void TestCommandLine::readsOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, cities);
    QFETCH(QString, format);
    QFETCH(bool, json);

    const auto reading = parse(options, noDisplay);
    QVERIFY2(std::holds_alternative<CommandLine::Command>(reading), qPrintable(problemOf(reading)));
    const auto &command = std::get<CommandLine::Command>(reading);
    QCOMPARE(command.cities, cities);
    // Tells a format that was not given from an empty one. The comparison after it cannot, since
    // QString holds a null string and an empty one to be equal.
    QCOMPARE(command.format.has_value(), !format.isNull());
    QCOMPARE(command.format.value_or(QString()), format);
    QCOMPARE(command.json, json);
}

// These rows show that --basis goes with the windows and the tray as well as with the terminal's
// modes.
void TestCommandLine::readsBasisForTheRun_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<int>("basis"); // -1: none given, the saved one counts

    using CountBasis::Basis;
    QTest::newRow("none given") << QStringList{u"--print"_s} << false << -1;
    QTest::newRow("--print on Biel Mean Time")
        << QStringList{u"--print"_s, u"--basis"_s, u"bmt"_s} << false << int(Basis::BielMeanTime);
    QTest::newRow("--follow with = on UTC")
        << QStringList{u"--follow"_s, u"--basis=utc"_s} << false << int(Basis::Utc);
    QTest::newRow("--at on Biel Mean Time")
        << QStringList{u"--at"_s, u"2027-03-28@750"_s, u"--basis"_s, u"bmt"_s} << false
        << int(Basis::BielMeanTime);
    // A repeated --basis is no error: bmt is given first and utc after it, and utc is what the
    // command holds.
    QTest::newRow("--until, the last one given counts")
        << QStringList{u"--until"_s, u"@750"_s, u"--basis"_s, u"bmt"_s, u"--basis"_s, u"utc"_s}
        << false << int(Basis::Utc);
    QTest::newRow("the window for the run")
        << QStringList{u"--basis"_s, u"bmt"_s} << true << int(Basis::BielMeanTime);
    QTest::newRow("the tray for the run")
        << QStringList{u"--tray"_s, u"--basis"_s, u"bmt"_s} << true << int(Basis::BielMeanTime);
    QTest::newRow("the Meet window for the run")
        << QStringList{u"--meet"_s, u"--at"_s, u"2027-03-28@750"_s, u"--basis"_s, u"bmt"_s} << true
        << int(Basis::BielMeanTime);
}

void TestCommandLine::readsBasisForTheRun()
{
    QFETCH(QStringList, options);
    QFETCH(bool, withDisplay);
    QFETCH(int, basis);

    const auto reading = parse(options, withDisplay ? onX : noDisplay);
    QVERIFY2(std::holds_alternative<CommandLine::Command>(reading), qPrintable(problemOf(reading)));
    const auto &command = std::get<CommandLine::Command>(reading);
    // Folds the optional into one number, so that a basis not given fails as -1 against the
    // expected value. This works as long as no basis has the value -1 itself.
    QCOMPARE(command.basis ? int(*command.basis) : -1, basis);
}

// Every row has to hold a moment that can be read, because the test takes the expected values out
// of Meeting's reader without checking for a fault.
void TestCommandLine::readsReminder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("whenText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cities");

    QTest::newRow("a count and its text")
        << QStringList{u"--remind"_s, u"@750"_s, u"--text"_s, u"Standup"_s} << u"@750"_s
        << u"Standup"_s << QStringList();
    QTest::newRow("no text") << QStringList{u"--remind"_s, u"2027-03-28 20:00"_s}
                             << u"2027-03-28 20:00"_s << QString() << QStringList();
    // The order of the options does not matter, and the comma and spaces in the text come through
    // unchanged.
    QTest::newRow("the text first, with spaces, read in a city")
        << QStringList{u"--text=Call home, now"_s, u"--city"_s, u"Sydney"_s, u"--remind"_s,
                       u"@100.5"_s}
        << u"@100.5"_s << u"Call home, now"_s << QStringList{u"Sydney"_s};
}

void TestCommandLine::readsReminder()
{
    QFETCH(QStringList, options);
    QFETCH(QString, whenText);
    QFETCH(QString, text);
    QFETCH(QStringList, cities);

    const auto reading = parse(options, noDisplay);
    QVERIFY2(std::holds_alternative<CommandLine::Command>(reading), qPrintable(problemOf(reading)));
    const auto &command = std::get<CommandLine::Command>(reading);
    QCOMPARE(command.mode, Mode::Remind);
    QCOMPARE(command.whenText, whenText);
    // The expected moment comes from the same reader the program has, not from figures written
    // here. The test shows that the command carries the moment that was typed; whether the reader
    // itself is right is not tested by it.
    const auto when = std::get<Meeting::When>(Meeting::readWhenOrFault(whenText));
    QCOMPARE(command.when.date, when.date);
    QCOMPARE(command.when.centibeats, when.centibeats);
    QCOMPARE(command.when.wallMilliseconds, when.wallMilliseconds);
    QCOMPARE(command.reminderText, text);
    QCOMPARE(command.cities, cities);
}

// The text tried is part of a successful reading: the command carries it along, naming the
// variables and options a display was looked for with.
void TestCommandLine::namesDisplayTried_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<CommandLine::DisplayVariables>("display");
    QTest::addColumn<QByteArray>("tried");

    QTest::newRow("the variable") << QStringList() << onX << "DISPLAY=:0"_ba;
    // On the command line -display stands before -platform, but the text names -platform first:
    // the order is fixed and not that of typing.
    QTest::newRow("every variable in the toolkit's order, then the options")
        << QStringList{u"-display"_s, u":2"_s, u"-platform"_s, u"xcb"_s}
        << CommandLine::DisplayVariables{{u"QT_QPA_PLATFORM"_s, u"wayland"_s},
                                         {u"WAYLAND_DISPLAY"_s, u"wayland-1"_s},
                                         {u"DISPLAY"_s, u":0"_s}}
        << "QT_QPA_PLATFORM=wayland, WAYLAND_DISPLAY=wayland-1, DISPLAY=:0, -platform xcb, "
           "-display :2"_ba;
    // The value holds a real escape character, and the text expected holds the four characters
    // \x1b in its place. Printed raw, the sequence would clear the terminal's screen instead of
    // showing what was typed.
    QTest::newRow("an escape in a value is shown as one")
        << QStringList{u"-platform"_s, u"x\x1b[2J"_s} << noDisplay << "-platform x\\x1b[2J"_ba;
}

void TestCommandLine::namesDisplayTried()
{
    QFETCH(QStringList, options);
    QFETCH(CommandLine::DisplayVariables, display);
    QFETCH(QByteArray, tried);

    const auto reading = parse(options, display);
    QVERIFY(std::holds_alternative<CommandLine::Command>(reading));
    QCOMPARE(std::get<CommandLine::Command>(reading).displayTried, tried);
}

// Two statuses are told apart: 1 when the command line is in order but no display was found, and 2
// when the command line itself is wrong. Where several things are wrong at once, a row fixes which
// of them is named, so the order of the checks is part of what is tested.
void TestCommandLine::endsWithOneLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("problem");

    // One text for every row with status 1, whether the window, the tray or the Meet window was
    // asked for.
    const QString noDisplayFound = u"no display found (DISPLAY is not set); on a machine without "
                                   "a desktop, run it as: xvfb-run tempelo"_s;
    QTest::newRow("nothing without a display") << QStringList() << false << 1 << noDisplayFound;
    QTest::newRow("a toolkit's option without a display")
        << QStringList{u"-name"_s, u"clock"_s} << false << 1 << noDisplayFound;
    // With = the option is still known as the toolkit's, so the missing display is what is
    // reported, not an unknown option.
    QTest::newRow("a toolkit's option with = without a display")
        << QStringList{u"-name=clock"_s} << false << 1 << noDisplayFound;
    QTest::newRow("--tray without a display")
        << QStringList{u"--tray"_s} << false << 1 << noDisplayFound;
    QTest::newRow("--meet without a display")
        << QStringList{u"--meet"_s, u"--city"_s, u"Berlin"_s} << false << 1 << noDisplayFound;
    QTest::newRow("--meet with an unknown city")
        << QStringList{u"--meet"_s, u"--city"_s, u"Atlantis"_s} << true << 2
        << u"unknown city 'Atlantis'; 'tempelo --list-cities' lists them."_s;
    QTest::newRow("--meet with a moment that is none")
        << QStringList{u"--meet"_s, u"--at"_s, u"25:00"_s} << true << 2
        << u"--at '25:00': 25 is no hour; hours go from 0 to 23."_s;
    // The line lists the whole set of options that --meet refuses, whichever of them was given;
    // the row with --tray expects the same words.
    QTest::newRow("--meet with a terminal mode")
        << QStringList{u"--meet"_s, u"--print"_s} << true << 2
        << u"--meet cannot be used with --print, --follow, --until, --format, --json, "
           "--list-cities or --tray."_s;
    QTest::newRow("--meet with --tray")
        << QStringList{u"--meet"_s, u"--tray"_s} << true << 2
        << u"--meet cannot be used with --print, --follow, --until, --format, --json, "
           "--list-cities or --tray."_s;
    // Status 2, not 1: without a display the toolkit never gets to judge the option, and a wrong
    // option is named before the missing display.
    QTest::newRow("an unknown option without a display")
        << QStringList{u"--bogus"_s} << false << 2 << u"unknown option '--bogus'."_s + tryHelp;
    QTest::newRow("a stray argument without a display")
        << QStringList{u"tomorrow"_s} << false << 2
        << u"unexpected argument 'tomorrow'."_s + tryHelp;
    QTest::newRow("a toolkit's option without its value")
        << QStringList{u"-style"_s} << false << 2 << u"Missing value after '-style'."_s + tryHelp;
    // --version wins over other modes but does not hide a stray argument.
    QTest::newRow("--version with a stray argument on a display")
        << QStringList{u"--version"_s, u"tomorrow"_s} << true << 2
        << u"unexpected argument 'tomorrow'."_s + tryHelp;
    QTest::newRow("--help with an unknown option")
        << QStringList{u"--help"_s, u"-x"_s} << true << 2 << u"unknown option '-x'."_s + tryHelp;
    // The display makes no difference here: --print stays in the terminal, so no toolkit is left
    // to take the unknown option.
    QTest::newRow("--print with an unknown option on a display")
        << QStringList{u"--print"_s, u"--bogus"_s} << true << 2
        << u"unknown option '--bogus'."_s + tryHelp;
    // Only the part before = is named, so the value 3 does not appear in the line.
    QTest::newRow("an unknown option with a value, as typed")
        << QStringList{u"--print"_s, u"--bogus=3"_s} << true << 2
        << u"unknown option '--bogus'."_s + tryHelp;
    // Taken plainly, --city would be the value of --at and Berlin a stray argument. The line names
    // the moment that is missing instead.
    QTest::newRow("--at followed by an option, not a moment")
        << QStringList{u"--at"_s, u"--city"_s, u"Berlin"_s} << false << 2
        << u"--at needs a moment before --city, such as @750 or 20:00."_s;
    QTest::newRow("--print with --city missing its name")
        << QStringList{u"--print"_s, u"--city"_s} << false << 2
        << u"Missing value after '--city'."_s + tryHelp;
    QTest::newRow("--city alone") << QStringList{u"--city"_s, u"Berlin"_s} << true << 2
                                  << cityNeedsMode;
    QTest::newRow("--format alone")
        << QStringList{u"--format"_s, u"%b"_s} << false << 2 << u"--format"_s + needsTerminalMode;
    // Both options lack a mode here, and --city is named although --format was typed first: the
    // order of the checks decides, not the order of typing.
    QTest::newRow("--city named before --format alone")
        << QStringList{u"--format"_s, u"%b"_s, u"--city"_s, u"Berlin"_s} << false << 2
        << cityNeedsMode;
    QTest::newRow("--json alone") << QStringList{u"--json"_s} << false << 2
                                  << u"--json needs --print or --follow."_s;
    QTest::newRow("--json with --at") << QStringList{u"--at"_s, u"12:00"_s, u"--json"_s} << false
                                      << 2 << u"--json needs --print or --follow."_s;
    QTest::newRow("--json with --list-cities")
        << QStringList{u"--list-cities"_s, u"--json"_s} << false << 2
        << u"--json needs --print or --follow."_s;
    // Three options clash. The pair --at and --until is named before the clash of either with
    // --print.
    QTest::newRow("--at with --until")
        << QStringList{u"--until"_s, u"13:00"_s, u"--print"_s, u"--at"_s, u"12:00"_s} << false << 2
        << u"--at and --until cannot be used together."_s;
    QTest::newRow("--at with --print") << QStringList{u"--at"_s, u"12:00"_s, u"--print"_s} << false
                                       << 2 << u"--at cannot be used with --print or --follow."_s;
    QTest::newRow("--until with --follow")
        << QStringList{u"--follow"_s, u"--until"_s, u"12:00"_s} << false << 2
        << u"--until cannot be used with --print or --follow."_s;
    // Both the moment and the format are wrong, and the moment is named. A day word that is known
    // gets its own advice, unlike 'someday' or 'soon', which get the general list of forms.
    QTest::newRow("--at a text that is no moment, before the format")
        << QStringList{u"--at"_s, u"tomorrow"_s, u"--format"_s, u"%x"_s} << false << 2
        << u"--at 'tomorrow': tomorrow needs a moment after it: tomorrow@750 or tomorrow "
           "14:00."_s;
    QTest::newRow("--until an hour past 23") << QStringList{u"--until"_s, u"25:00"_s} << false << 2
                                             << u"--until '25:00': 25 is no hour; hours go from 0 "
                                                "to 23."_s;
    QTest::newRow("--at a day February has not")
        << QStringList{u"--at"_s, u"2027-02-30@100"_s} << false << 2
        << u"--at '2027-02-30@100': February 2027 has no 30th."_s;
    QTest::newRow("--at a count without its @")
        << QStringList{u"--at"_s, u"750"_s} << false << 2
        << u"--at '750': a count needs an @ before it: @750."_s;
    // Both the format and the city are wrong, and the format is named.
    QTest::newRow("an unknown sequence in the format, before the city")
        << QStringList{u"--print"_s, u"--city"_s, u"Atlantis"_s, u"--format"_s, u"@%x"_s} << false
        << 2
        << u"--format does not know '%x'; it takes %b, %B, %c, %C, %t, %d, %a, %w, %W and %%."_s;
    // Names have to match in case. A near miss is still refused, with the near name offered, and
    // is not quietly taken for it.
    QTest::newRow("a city not in the list, by case")
        << QStringList{u"--follow"_s, u"--city"_s, u"berlin"_s} << false << 2
        << u"unknown city 'berlin'; did you mean Berlin? 'tempelo --list-cities' lists them."_s;
    QTest::newRow("a city with a letter left out")
        << QStringList{u"--print"_s, u"--city"_s, u"Berln"_s} << false << 2
        << u"unknown city 'Berln'; did you mean Berlin? 'tempelo --list-cities' lists them."_s;
    QTest::newRow("a zone's city not in the list, by case")
        << QStringList{u"--at"_s, u"@750"_s, u"--city"_s, u"port moresby"_s} << false << 2
        << u"unknown city 'port moresby'; did you mean Port Moresby? 'tempelo --list-cities' "
           "lists them."_s;
    // A zone's city is known by its name with a space. The form with an underscore is refused, and
    // unlike the row in small letters it gets no suggestion.
    QTest::newRow("a zone's city as the zone writes it")
        << QStringList{u"--at"_s, u"@750"_s, u"--city"_s, u"Port_Moresby"_s} << false << 2
        << u"unknown city 'Port_Moresby'; 'tempelo --list-cities' lists them."_s;
    QTest::newRow("--ics without a moment")
        << QStringList{u"--ics"_s} << false << 2 << u"--ics needs --at."_s;
    QTest::newRow("--ics with --format")
        << QStringList{u"--at"_s, u"@750"_s, u"--ics"_s, u"--format"_s, u"%b"_s} << false << 2
        << u"--ics and --format cannot be used together."_s;
    QTest::newRow("--length alone")
        << QStringList{u"--length"_s, u"30"_s} << false << 2 << u"--length needs --ics."_s;
    // 0 and 10081 lie just outside the range, whose upper end is a week: 7 x 24 x 60 = 10080
    // minutes. With +30 the number would be in range, so that row shows that a sign is refused
    // too, and 1h that a unit is.
    for (const QString &length : {u"0"_s, u"10081"_s, u"1h"_s, u"-5"_s, u"+30"_s})
        QTest::newRow(qPrintable(u"--length "_s + length))
            << QStringList{u"--at"_s, u"@750"_s, u"--ics"_s, u"--length"_s, length} << false << 2
            << u"--length takes minutes from 1 to 10080, not '%1'."_s.arg(length);
    QTest::newRow("--hours alone")
        << QStringList{u"--hours"_s, u"9-17"_s} << false << 2 << u"--hours needs --overlap."_s;
    // A start equal to the end is refused, while an end before the start, such as 22-6, is hours
    // across midnight.
    QTest::newRow("--hours that are none")
        << QStringList{u"--overlap"_s, u"--hours"_s, u"9-9"_s} << false << 2
        << u"--hours takes a start and an end by the city's clock, such as 9-17, 08:30-16:30 or "
           "22-6, not '9-9'."_s;
    QTest::newRow("--overlap with --until")
        << QStringList{u"--overlap"_s, u"--until"_s, u"@750"_s} << false << 2
        << u"--overlap cannot be used with --print, --follow, --until, --remind, --format or "
           "--json."_s;
    QTest::newRow("--overlap from a moment that is none")
        << QStringList{u"--overlap"_s, u"--at"_s, u"someday"_s} << false << 2
        << u"--at does not understand 'someday'; it takes @N, HH:MM or HH:MM:SS, each with an "
           "optional date YYYY-MM-DD or day (sunday, sun, today, tomorrow) before it."_s;
    QTest::newRow("--text alone") << QStringList{u"--text"_s, u"Standup"_s} << false << 2
                                  << u"--text needs --remind or --ics."_s;
    QTest::newRow("--text with --until")
        << QStringList{u"--until"_s, u"@750"_s, u"--text"_s, u"Standup"_s} << false << 2
        << u"--text needs --remind or --ics."_s;
    QTest::newRow("--remind with --until")
        << QStringList{u"--remind"_s, u"@750"_s, u"--until"_s, u"@750"_s} << false << 2
        << u"--remind cannot be used with --at or --until."_s;
    QTest::newRow("--remind with --print")
        << QStringList{u"--print"_s, u"--remind"_s, u"@750"_s} << false << 2
        << u"--remind cannot be used with --print or --follow."_s;
    QTest::newRow("--reminders with --remind")
        << QStringList{u"--reminders"_s, u"--remind"_s, u"@750"_s} << false << 2
        << u"--reminders and --remind cannot be used together."_s;
    // As with --at, an option that follows directly is not taken as the moment.
    QTest::newRow("--remind followed by --text, not a moment")
        << QStringList{u"--remind"_s, u"--text"_s, u"Standup"_s} << false << 2
        << u"--remind needs a moment before --text, such as @750 or 20:00."_s;
    QTest::newRow("--remind a minute past 59")
        << QStringList{u"--remind"_s, u"20:60"_s, u"--text"_s, u"Standup"_s} << false << 2
        << u"--remind '20:60': 60 is no minute; minutes go from 0 to 59."_s;
    QTest::newRow("--remind a text that is no moment")
        << QStringList{u"--remind"_s, u"soon"_s} << false << 2
        << u"--remind does not understand 'soon'; it takes @N, HH:MM or HH:MM:SS, each with an "
           "optional date YYYY-MM-DD or day (sunday, sun, today, tomorrow) before it."_s;
    QTest::newRow("a meeting's second city not in the list")
        << QStringList{u"--at"_s, u"@750"_s, u"--city"_s, u"Berlin"_s, u"--city"_s, u"Atlantis"_s}
        << false << 2 << u"unknown city 'Atlantis'; 'tempelo --list-cities' lists them."_s;
    QTest::newRow("--print on a basis that is none")
        << QStringList{u"--print"_s, u"--basis"_s, u"cet"_s} << false << 2
        << u"--basis takes utc or bmt, not 'cet'."_s;
    // The values of --basis are matched in small letters only.
    QTest::newRow("--at on a basis in capitals")
        << QStringList{u"--at"_s, u"@750"_s, u"--basis=BMT"_s} << false << 2
        << u"--basis takes utc or bmt, not 'BMT'."_s;
    // A value was given, though an empty one, so this is a wrong basis and not a missing value;
    // the last row of this table has the missing one.
    QTest::newRow("the window on an empty basis")
        << QStringList{u"--basis="_s} << true << 2 << u"--basis takes utc or bmt, not ''."_s;
    // Without a display the window could not start either, but the wrong value comes first and
    // makes the status 2.
    QTest::newRow("a bad basis is named before a missing display")
        << QStringList{u"--basis"_s, u"biel"_s} << false << 2
        << u"--basis takes utc or bmt, not 'biel'."_s;
    QTest::newRow("--basis without its value")
        << QStringList{u"--print"_s, u"--basis"_s} << false << 2
        << u"Missing value after '--basis'."_s + tryHelp;
}

void TestCommandLine::endsWithOneLine()
{
    QFETCH(QStringList, options);
    QFETCH(bool, withDisplay);
    QFETCH(int, status);
    QFETCH(QString, problem);

    const auto reading = parse(options, withDisplay ? onX : noDisplay);
    QVERIFY(std::holds_alternative<CommandLine::Exit>(reading));
    // The second argument stands in parentheses because the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces.
    QCOMPARE(std::get<CommandLine::Exit>(reading), (CommandLine::Exit{status, problem}));
}

// The arguments the toolkit left over once it had taken its own. A null problem means that nothing
// is refused.
void TestCommandLine::refusesLeftovers_data()
{
    QTest::addColumn<QStringList>("leftovers");
    QTest::addColumn<QString>("problem");

    QTest::newRow("nothing left") << QStringList() << QString();
    QTest::newRow("--tray is the program's") << QStringList{u"--tray"_s} << QString();
    // The value has to be passed over with its option, or bmt would be refused as a stray
    // argument.
    QTest::newRow("--basis is the program's") << QStringList{u"--basis"_s, u"bmt"_s} << QString();
    // The name alone is shown, without =clock. In the first reading this spelling counts as the
    // toolkit's; left over afterwards, it is refused as unknown.
    QTest::newRow("a toolkit's option the toolkit did not take")
        << QStringList{u"-name=clock"_s} << u"unknown option '-name'."_s + tryHelp;
    QTest::newRow("a stray argument")
        << QStringList{u"extra"_s} << u"unexpected argument 'extra'."_s + tryHelp;
}

void TestCommandLine::refusesLeftovers()
{
    QFETCH(QStringList, leftovers);
    QFETCH(QString, problem);

    const auto refused = CommandLine::refuseLeftovers(QStringList{u"tempelo"_s} + leftovers);
    // Comes before the text is compared, so that a refusal missing where one is expected fails
    // here instead of being skipped by the condition below.
    QCOMPARE(refused.has_value(), !problem.isNull());
    if (refused)
        QCOMPARE(*refused, (CommandLine::Exit{2, problem}));
}

// Within 80 columns, and the default line's format, spaces and all, on
// one line of its own, as it is to be typed.
void TestCommandLine::helpFitsATerminalWithEachFormatWhole()
{
    const QStringList lines = CommandLine::helpText().split(u'\n');
    // The size counts UTF-16 units, which equals columns as long as the help keeps to characters
    // of one unit and one column.
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line));
    const bool whole = std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.contains(u"'%a %d %t  %c, %C  @%b'"_s);
    });
    QVERIFY(whole);
}

// The rows fill in every column, so those that do not give an option also check its default: hours
// 09:00-17:00 and a length of 60 minutes.
void TestCommandLine::readsPlanningValues_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("startDate");

    QTest::newRow("the standard hours and length")
        << QStringList{u"--overlap"_s, u"--city"_s, u"Berlin"_s} << u"09:00-17:00"_s << 60
        << QString() << QString();
    // Short hours come out in full, 22-6 as 22:00-06:00, with the end left smaller than the start.
    // The length stays at its default although no invitation is asked for.
    QTest::newRow("hours across midnight, from a date alone")
        << QStringList{u"--overlap"_s, u"--hours"_s, u"22-6"_s, u"--at"_s, u"2027-03-29"_s}
        << u"22:00-06:00"_s << 60 << QString() << u"2027-03-29"_s;
    // The semicolon has a meaning of its own in iCalendar text, but the command still holds it as
    // typed.
    QTest::newRow("an invitation's length and text")
        << QStringList{u"--at"_s,        u"2027-03-28@750"_s, u"--ics"_s,
                       u"--length=45"_s, u"--text"_s,         u"Design; review"_s}
        << u"09:00-17:00"_s << 45 << u"Design; review"_s << u"2027-03-28"_s;
}

void TestCommandLine::readsPlanningValues()
{
    QFETCH(QStringList, options);
    QFETCH(QString, hours);
    QFETCH(int, length);
    QFETCH(QString, text);
    QFETCH(QString, startDate);

    const auto reading = parse(options, noDisplay);
    QVERIFY2(std::holds_alternative<CommandLine::Command>(reading), qPrintable(problemOf(reading)));
    const auto &command = std::get<CommandLine::Command>(reading);
    QCOMPARE(WorkingHours::hoursText(command.hours), hours);
    QCOMPARE(command.lengthMinutes, length);
    QCOMPARE(command.reminderText, text);
    // A moment without a date gives an empty string, which matches the rows that expect none.
    QCOMPARE(command.when.date ? command.when.date->toString(Qt::ISODate) : QString(), startDate);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
