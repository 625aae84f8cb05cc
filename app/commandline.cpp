#include "commandline.h"

#include "countformat.h"
#include "currentlocation.h"
#include "locations.h"
#include "meetingcount.h"
#include "numbers.h"
#include "settingsstore.h"
#include "terminalcount.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace CommandLine {

namespace {

// A mistake on the command line: the shell's convention for it, apart
// from the 1 of a missing display or a missing location.
constexpr int usageError = 2;
constexpr int noCount = 1;

const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Show this help and exit."));
const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Show the version and exit."));
const QCommandLineOption printOption(
    QStringLiteral("print"),
    QStringLiteral("Print the count for the saved location in one line and exit; no window."));
const QCommandLineOption followOption(
    QStringLiteral("follow"),
    QStringLiteral("Print the count, then a new line each time it changes; no window."));
const QCommandLineOption
    atOption(QStringLiteral("at"),
             QStringLiteral(
                 "Print one line for each --city (or the saved location) at that moment and "
                 "exit: @N (a count, up to two decimals, read as the first city's window "
                 "counts), HH:MM or HH:MM:SS (the first city's time), each with an optional "
                 "date before it: 2027-03-28@750, '2027-03-28 14:00', 2027-03-28T14:00. "
                 "Without a date, today at the first city. For a chat: tempelo --at 2027-03-28@750 "
                 "--city Berlin --city \"New York\" --city Sydney"),
             QStringLiteral("when"));
const QCommandLineOption untilOption(
    QStringLiteral("until"),
    QStringLiteral("Wait until that moment (as for --at; without a date the next one), then "
                   "print the lines of --at and exit 0. Example: tempelo --until @750 && "
                   "notify-send Meeting"),
    QStringLiteral("when"));
const QCommandLineOption cityOption(
    QStringLiteral("city"),
    QStringLiteral("With --print or --follow: the count and time in this city of the list, by "
                   "its own clock, not the saved one's. Nothing is saved. With --at or --until: "
                   "one line for each city given."),
    QStringLiteral("name"));
const QCommandLineOption formatOption(
    QStringLiteral("format"),
    QStringLiteral("With --print, --follow, --at or --until: the line's text. %b the count, %B "
                   "the count with at least three digits, %c the city, %C the continent, %t the "
                   "local time, %d the date there, %a the weekday there, %w the count the whole "
                   "world shares (000 to 999), %W the same with two decimals, %% a percent "
                   "sign. Default: %b; for --at and --until: '%a %d %t  %c, %C  @%b'."),
    QStringLiteral("text"));
const QCommandLineOption
    jsonOption(QStringLiteral("json"),
               QStringLiteral("With --print or --follow: each line a JSON object for a status bar "
                              "(waybar's return-type json)."));
const QCommandLineOption trayOption(
    QStringLiteral("tray"),
    QStringLiteral("Show the count in the panel's tray, the window hidden until the item is "
                   "clicked. A second start shows the running one's window."));
const QCommandLineOption listCitiesOption(
    QStringLiteral("list-cities"),
    QStringLiteral("List every city: continent, city and offset in minutes, tab-separated."));

void describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Shows the current time as Internet Time, in beats, for a city of your "
                       "choice.\nThe Qt toolkit's options (-platform, -style, ...) are taken "
                       "as well."));
    parser.addOptions({helpOption, versionOption, printOption, followOption, atOption, untilOption,
                       cityOption, formatOption, jsonOption, listCitiesOption, trayOption});
    // The toolkit's own options are single words after one dash
    // ("-platform offscreen", "-style Fusion").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

// The options the toolkit takes itself. Before it has run they are known
// here so that "tempelo -name clock" without a display is told that the
// display is missing, not that the option is wrong, and so that the
// terminal modes, which never start the toolkit, take them too; once the
// toolkit runs it removes every option it understands, these and any
// others.
void addToolkitOptions(QCommandLineParser &parser)
{
    const auto add = [&parser](const QStringList &names, const QString &valueName) {
        for (const QString &name : names) {
            QCommandLineOption option(name);
            option.setValueName(valueName);
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
    };
    add({QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
         QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("qmljsdebugger"),
         QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
         QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("display"),
         QStringLiteral("geometry"), QStringLiteral("icon"), QStringLiteral("name"),
         QStringLiteral("title"), QStringLiteral("visual"), QStringLiteral("style"),
         QStringLiteral("stylesheet")},
        QStringLiteral("value"));
    add({QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
         QStringLiteral("dograb"), QStringLiteral("sync"), QStringLiteral("testability")},
        QString());
}

QStringList commandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Help and version are a program's output like any other: what cannot be
// written is said, and exits 1.
int answered(const QByteArray &text)
{
    return TerminalCount::write(text) == TerminalCount::Written::Failed ? EXIT_FAILURE
                                                                        : EXIT_SUCCESS;
}

// The usage line names the program as a user types it, wherever it was
// started from.
int printHelp(const QCommandLineParser &parser)
{
    int argc = 1;
    char name[] = "tempelo";
    char *argv[] = {name, nullptr};
    const QCoreApplication terminal(argc, argv);
    return answered(parser.helpText().toUtf8());
}

// A text as the terminal is to show it: whole, and with every control
// character written as an escape, so that none ends a message early (a
// NUL), breaks its line, or reaches the terminal as a command of its own
// (an escape sequence).
QString shownText(QStringView text)
{
    QString shown;
    for (const QChar c : text) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            shown += c.unicode() < 0x100
                         ? QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'))
                         : QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// Every refusal is one line on standard error, as a terminal user expects;
// what it echoes of the user's texts is shown as shownText shows it.
int refuse(int status, const QString &problem)
{
    const QByteArray line = "tempelo: " + shownText(problem).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return status;
}

// Names the mistake and the way to the list of options.
int reportUsageError(const QCommandLineParser &parser)
{
    const QString problem =
        parser.positionalArguments().isEmpty()
            ? parser.errorText()
            : QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first());
    return refuse(usageError, problem + QStringLiteral(" Try 'tempelo --help'."));
}

bool hasUsageError(const QCommandLineParser &parser, bool understood)
{
    return !understood || !parser.positionalArguments().isEmpty();
}

// Without a display Qt aborts with a long message about platform plugins;
// say in one line what is missing and how to run the program anyway.
bool haveDisplay(const QCommandLineParser &parser)
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("QT_QPA_PLATFORM") || parser.isSet(QStringLiteral("platform")) ||
           parser.isSet(QStringLiteral("display"));
}

bool wantsTerminal(const QCommandLineParser &parser)
{
    for (const QCommandLineOption &option :
         {printOption, followOption, atOption, untilOption, cityOption, formatOption, jsonOption,
          listCitiesOption}) {
        if (parser.isSet(option))
            return true;
    }
    return false;
}

int listCities()
{
    QByteArray list;
    for (const QString &continent : Locations::continentNames()) {
        for (const QString &city : Locations::cityList(continent).value_or(QStringList())) {
            list += (continent + u'\t' + city + u'\t' + Locations::cityRow(city)->offset + u'\n')
                        .toUtf8();
        }
    }
    return TerminalCount::write(list) == TerminalCount::Written::Failed ? noCount : EXIT_SUCCESS;
}

int refuseCity(const QString &city)
{
    return refuse(
        usageError,
        QStringLiteral("unknown city '%1'; 'tempelo --list-cities' lists them.").arg(city));
}

// The location the count is for: the named city, else the saved one.
std::optional<int> takeLocation(const QCommandLineParser &parser, CurrentLocation &location)
{
    if (parser.isSet(cityOption)) {
        const QString city = parser.value(cityOption);
        if (!location.choose(city))
            return refuseCity(city);
        return std::nullopt;
    }
    location.restoreReadOnly();
    switch (location.readFault()) {
    case SettingsStore::ReadFault::None:
        break;
    case SettingsStore::ReadFault::CannotRead:
        return refuse(noCount, QStringLiteral("the settings file %1 cannot be read; give --city "
                                              "NAME.")
                                   .arg(SettingsStore::fileName()));
    case SettingsStore::ReadFault::NotAFile:
        return refuse(noCount, QStringLiteral("%1 is not a regular file, so no settings can be "
                                              "read from it; give --city NAME.")
                                   .arg(SettingsStore::fileName()));
    }
    if (!location.isKnown() && !location.city().isEmpty())
        return refuse(noCount, QStringLiteral("the saved location %1, %2 has no offset (key "
                                              "'zone'); choose it again in Setup or give --city "
                                              "NAME.")
                                   .arg(location.continent(), location.city()));
    if (!location.isKnown() && location.namesSaved())
        return refuse(noCount, QStringLiteral("the saved continent and city are not a city of "
                                              "the list; choose one in Setup or give --city "
                                              "NAME."));
    if (!location.isKnown())
        return refuse(noCount, QStringLiteral("no location saved yet; choose one in Setup or give "
                                              "--city NAME."));
    if (!location.offsetMinutes())
        return refuse(noCount, QStringLiteral("the saved zone '%1' is not a number; choose a "
                                              "location in Setup or give --city NAME.")
                                   .arg(location.offsetText()));
    return std::nullopt;
}

std::optional<int> refuseUnknownSequence(const QString &format)
{
    if (const auto unknown = CountFormat::unknownSequence(format))
        return refuse(usageError,
                      QStringLiteral("--format does not know '%1'; it takes %b, %B, %c, %C, %t, "
                                     "%d, %a, %w, %W and %%.")
                          .arg(*unknown));
    return std::nullopt;
}

// The lines of --at and --until: each city named, in its order, or the
// saved location.
int answerMeeting(const QCommandLineParser &parser)
{
    MeetingCount::Request request;
    const QCommandLineOption &option = parser.isSet(atOption) ? atOption : untilOption;
    request.whenText = parser.value(option);
    const auto when = Meeting::readWhen(request.whenText);
    if (!when)
        return refuse(usageError,
                      QStringLiteral("--%1 does not understand '%2'; it takes @N, HH:MM or "
                                     "HH:MM:SS, each with an optional date YYYY-MM-DD before it.")
                          .arg(option.names().constFirst(), request.whenText));
    request.when = *when;
    if (parser.isSet(formatOption))
        request.format = parser.value(formatOption);
    if (const auto refused = refuseUnknownSequence(request.format))
        return *refused;
    for (const QString &city : parser.values(cityOption)) {
        const auto row = Locations::cityRow(city);
        if (!row)
            return refuseCity(city);
        request.cities.append(
            {row->city, row->continent, *Numbers::readNumber(row->offset), row->timeZone});
    }
    if (request.cities.isEmpty()) {
        CurrentLocation location;
        if (const auto refused = takeLocation(parser, location))
            return *refused;
        request.cities.append(
            {location.city(), location.continent(), *location.offsetMinutes(), std::nullopt});
    }
    if (parser.isSet(untilOption))
        return MeetingCount::until(request);
    return MeetingCount::at(request);
}

// The count on the terminal: the options are checked before anything is
// read, so that a mistake is named whatever the settings hold.
int answerOnTerminal(const QCommandLineParser &parser)
{
    const bool counting = parser.isSet(printOption) || parser.isSet(followOption);
    const bool meeting = parser.isSet(atOption) || parser.isSet(untilOption);
    if (parser.isSet(atOption) && parser.isSet(untilOption))
        return refuse(usageError, QStringLiteral("--at and --until cannot be used together."));
    if (meeting && counting)
        return refuse(usageError, QStringLiteral("--%1 cannot be used with --print or --follow.")
                                      .arg(parser.isSet(atOption) ? u"at" : u"until"));
    for (const QCommandLineOption &option : {cityOption, formatOption}) {
        if (parser.isSet(option) && !counting && !meeting)
            return refuse(usageError,
                          QStringLiteral("--%1 needs --print, --follow, --at or --until.")
                              .arg(option.names().constFirst()));
    }
    if (parser.isSet(jsonOption) && !counting)
        return refuse(usageError, QStringLiteral("--json needs --print or --follow."));
    if (parser.isSet(listCitiesOption))
        return listCities();
    if (meeting)
        return answerMeeting(parser);

    TerminalCount::Request request;
    if (parser.isSet(formatOption))
        request.format = parser.value(formatOption);
    if (const auto refused = refuseUnknownSequence(request.format))
        return *refused;
    request.json = parser.isSet(jsonOption);

    CurrentLocation location;
    if (const auto refused = takeLocation(parser, location))
        return *refused;
    request.continent = location.continent();
    request.city = location.city();
    request.offsetMinutes = *location.offsetMinutes();
    request.timeZone = location.timeZone();
    if (parser.isSet(followOption))
        return TerminalCount::follow(request);
    return TerminalCount::print(request);
}

} // namespace

std::optional<int> answerWithoutWindow(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("tempelo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEMPELO_VERSION));

    QCommandLineParser parser;
    describeOptions(parser);
    addToolkitOptions(parser);
    const bool understood = parser.parse(commandLine(argc, argv));
    const bool answers = parser.isSet(helpOption) || parser.isSet(versionOption);
    if (answers && hasUsageError(parser, understood))
        return reportUsageError(parser);
    if (parser.isSet(helpOption))
        return printHelp(parser);
    if (parser.isSet(versionOption))
        return answered(QByteArrayLiteral("tempelo " TEMPELO_VERSION "\n"));
    if (wantsTerminal(parser)) {
        if (hasUsageError(parser, understood))
            return reportUsageError(parser);
        return answerOnTerminal(parser);
    }
    if (haveDisplay(parser))
        return std::nullopt;
    if (hasUsageError(parser, understood))
        return reportUsageError(parser);
    return refuse(1, QStringLiteral("no display found (DISPLAY is not set); on a machine without "
                                    "a desktop, run it as: xvfb-run tempelo"));
}

QByteArray displayTried(int argc, char *argv[])
{
    QCommandLineParser parser;
    describeOptions(parser);
    addToolkitOptions(parser);
    parser.parse(commandLine(argc, argv));
    QStringList named;
    for (const char *variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        if (qEnvironmentVariableIsSet(variable))
            named.append(QString::fromLatin1(variable) + u'=' + qEnvironmentVariable(variable));
    }
    for (const QString &option : {QStringLiteral("platform"), QStringLiteral("display")}) {
        if (parser.isSet(option))
            named.append(u'-' + option + u' ' + parser.value(option));
    }
    return shownText(named.join(QStringLiteral(", "))).toLocal8Bit();
}

std::optional<int> refuseLeftovers(const QStringList &arguments)
{
    // What the toolkit left over is the program's alone, and with a window
    // it takes nothing but help and version.
    QCommandLineParser parser;
    describeOptions(parser);
    if (hasUsageError(parser, parser.parse(arguments)))
        return reportUsageError(parser);
    return std::nullopt;
}

bool inPanel(const QStringList &arguments)
{
    QCommandLineParser parser;
    describeOptions(parser);
    parser.parse(arguments);
    return parser.isSet(trayOption);
}

} // namespace CommandLine
