/*
 * Turns the argument list into either a Command that says what the program is to do or an Exit
 * with a status and one line of explanation. The options are constants that the tables below point
 * to, and the tables drive the checks, so most rules are changed in a table and not in a function.
 * parse settles help and version first, then --meet, then whatever asks for the terminal, and last
 * the window or tray, which needs a display. The first mistake found ends the reading. For a
 * window, an option nobody here knows is only noted at first, and refuseLeftovers reads again what
 * remains once the toolkit has taken its own options.
 */
#include "commandline.h"

#include "countformat.h"
#include "meeting.h"
#include "places.h"
#include "showntext.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace CommandLine {

namespace {

using namespace Qt::Literals::StringLiterals;

// A mistake on the command line: the shell's convention for it, apart
// from the 1 of a missing display.
constexpr int usageError = 2;
constexpr int noDisplay = 1;
// As a city of the table whose zone is missing ends the terminal's answer.
constexpr int missingZone = 1;

// Where an option has two names the long one stands last, because dashed takes the last name for
// the messages. The tables below refer to these constants, so they have to be defined above them
// in this same source file to be built first.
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
                 "date before it: 2027-03-28@750, '2027-03-28 14:00', 2027-03-28T14:00 (a "
                 "space or T may stand before the @ too), or a day: sunday@750, sun@750, "
                 "tomorrow@750, 'today 18:00', 'mon 14:00' (the next such day at the first city, "
                 "today while the moment has not passed; English names or your language's; a "
                 "day's count goes from @0 to @999.99). "
                 "Without a date, today at the first city. For a chat: tempelo --at 2027-03-28@750 "
                 "--city Berlin --city \"New York\" --city Sydney"),
             QStringLiteral("when"));
const QCommandLineOption untilOption(
    QStringLiteral("until"),
    QStringLiteral("Wait until that moment (as for --at; without a date the next one), then "
                   "print the lines of --at and exit 0. Example: tempelo --until @750 && "
                   "notify-send Meeting"),
    QStringLiteral("when"));
const QCommandLineOption remindOption(
    QStringLiteral("remind"),
    QStringLiteral("Save a reminder for that moment (as for --until; without a date the next "
                   "one), which the running Tempelo shows as the desktop's notification, or the "
                   "next one to start. Example: tempelo --remind @750 --text Standup"),
    QStringLiteral("when"));
const QCommandLineOption textOption(
    QStringLiteral("text"),
    QStringLiteral("With --remind: the reminder's text, shown after its count (@750 Standup). "
                   "With --ics: the event's title after its count."),
    QStringLiteral("text"));
const QCommandLineOption overlapOption(
    QStringLiteral("overlap"),
    QStringLiteral("List the spans of the next 7 days (from --at's moment, or from now) in which "
                   "every --city is inside its working hours, one a line: the shared count's "
                   "start and end with the date, the UTC times, and each city's local start and "
                   "end. Where none comes, one line says so and names the span that suits the "
                   "most. --at takes a date alone too (2027-03-29, its midnight at the first "
                   "city). Example: tempelo --overlap --city Berlin --city \"New York\""));
const QCommandLineOption hoursOption(
    QStringLiteral("hours"),
    QStringLiteral("With --overlap: the working hours of every city, by its own clock: 9-17 (the "
                   "default), 08:30-16:30, or 22-6 across midnight."),
    QStringLiteral("start-end"));
const QCommandLineOption icsOption(
    QStringLiteral("ics"),
    QStringLiteral("With --at: write the moment as an invitation for a calendar (an iCalendar "
                   "file, its times in UTC) to standard output. Example: tempelo --at sun@750 "
                   "--city Berlin --ics --text Standup > standup.ics"));
const QCommandLineOption lengthOption(
    QStringLiteral("length"),
    QStringLiteral("With --ics: the meeting's length in minutes, 1 to 10080; 60 unless given."),
    QStringLiteral("minutes"));
const QCommandLineOption remindersOption(
    QStringLiteral("reminders"),
    QStringLiteral("List the pending reminders, one a line: the moment in UTC, the count the "
                   "whole world shares and the text, tab-separated."));
const QCommandLineOption cityOption(
    QStringLiteral("city"),
    QStringLiteral("With --print or --follow: the count and time in this city of the list, by "
                   "its own clock, not the saved one's. Nothing is saved. With --at or --until: "
                   "one line for each city given; with --overlap and --ics, the meeting's cities. "
                   "With --remind: the city the moment is read "
                   "in. A time zone of the tz database is taken too, by its city (Kyiv) or whole "
                   "(Europe/Kyiv), counted on its standard offset."),
    QStringLiteral("name"));
const QCommandLineOption formatOption(
    QStringLiteral("format"),
    QStringLiteral("With --print, --follow, --at or --until: the line's text. %b the count, %B "
                   "the count with at least three digits, %c the city, %C the continent, %t the "
                   "local time, %d the date there, %a the weekday there, %w the count the whole "
                   "world shares (000 to 999), %W the same with two decimals, %% a percent "
                   "sign. Default: %b; for --at and --until:\n'%a %d %t  %c, %C  @%b'."),
    QStringLiteral("text"));
const QCommandLineOption
    jsonOption(QStringLiteral("json"),
               QStringLiteral("With --print or --follow: each line a JSON object for a status bar "
                              "(waybar's return-type json)."));
const QCommandLineOption basisOption(
    QStringLiteral("basis"),
    QStringLiteral("Count for this run from utc (UTC, where @750 is 18:00 UTC; the default, as "
                   "Tempelo always counted) or from bmt (Biel Mean Time, UTC+1 all year, where "
                   "@750 is 17:00 UTC, as most watches and web clocks count): the same moment "
                   "counts 41.67 beats more on bmt. On utc the count is the nearest beat in the "
                   "city's day (below 0 or past 999 near its midnight); on bmt it is the beat "
                   "begun, 000 to 999, the same in every city. Nothing is saved; the windows' "
                   "menus choose the saved basis."),
    QStringLiteral("utc|bmt"));
const QCommandLineOption trayOption(
    QStringLiteral("tray"),
    QStringLiteral("Show the count in the panel's tray, the window hidden until the item is "
                   "clicked. A second start shows the running one's window."));
const QCommandLineOption meetOption(
    QStringLiteral("meet"),
    QStringLiteral("Open the Meet window alone and end when it closes: a moment's time in "
                   "every city of a meeting, and one line to copy. --at and --city fill it; "
                   "--city takes a time zone's city too (Kyiv, Europe/Kyiv)."));
const QCommandLineOption listCitiesOption(
    QStringLiteral("list-cities"),
    QStringLiteral("List every city: continent, city and offset in minutes, tab-separated."));

// The options the toolkit takes itself, with a value and without. They are
// known here so that "tempelo -name clock" without a display is told that
// the display is missing, not that the option is wrong, and so that the
// terminal modes, which never start the toolkit, take them too; once the
// toolkit runs it removes every option it understands, these and any
// others.
struct ToolkitOption
{
    // Written without its dash, as the parser wants an option's name.
    QLatin1StringView name;
    // Decides whether the next argument belongs to the option. With true, "-geometry 300x200" is
    // read whole; with false, the second word would be left as a positional argument and count as
    // a mistake.
    bool takesValue;
};
constexpr ToolkitOption toolkitOptions[] = {
    {"platform"_L1, true},      {"platformpluginpath"_L1, true},
    {"platformtheme"_L1, true}, {"plugin"_L1, true},
    {"qmljsdebugger"_L1, true}, {"qwindowgeometry"_L1, true},
    {"qwindowicon"_L1, true},   {"qwindowtitle"_L1, true},
    {"session"_L1, true},       {"display"_L1, true},
    {"geometry"_L1, true},      {"icon"_L1, true},
    {"name"_L1, true},          {"title"_L1, true},
    {"visual"_L1, true},        {"style"_L1, true},
    {"stylesheet"_L1, true},    {"reverse"_L1, false},
    {"widgetcount"_L1, false},  {"nograb"_L1, false},
    {"dograb"_L1, false},       {"sync"_L1, false},
    {"testability"_L1, false}};

// The toolkit's options that choose the display, as displayTried names them.
const QStringList displayOptions = {QStringLiteral("platform"), QStringLiteral("display")};

// Which option goes only with which: one given without any of the options
// it needs, or together with one it excludes, is refused, in this order.
struct Pairing
{
    // A reference and not a copy, so a row can only name an option that outlives the table, as the
    // constants above do.
    const QCommandLineOption &option;
    // Needs is met by one of the others, whichever it is; Excludes is broken by one of them.
    enum { Needs, Excludes } rule;
    QList<const QCommandLineOption *> others;
};
// The order of the rows decides which mistake is named when several are made. "--overlap --ics"
// first meets the row that wants --at for --ics and is told "--ics needs --at."; with --at added,
// it gets as far as the row that keeps --overlap and --ics apart. --overlap with --at has no row,
// as --at then gives the start of the search.
const Pairing pairings[] = {
    {atOption, Pairing::Excludes, {&untilOption}},
    {atOption, Pairing::Excludes, {&printOption, &followOption}},
    {untilOption, Pairing::Excludes, {&printOption, &followOption}},
    {cityOption,
     Pairing::Needs,
     {&printOption, &followOption, &atOption, &untilOption, &remindOption, &meetOption,
      &overlapOption}},
    {formatOption, Pairing::Needs, {&printOption, &followOption, &atOption, &untilOption}},
    {jsonOption, Pairing::Needs, {&printOption, &followOption}},
    {remindOption, Pairing::Excludes, {&atOption, &untilOption}},
    {remindOption, Pairing::Excludes, {&printOption, &followOption}},
    {remindersOption, Pairing::Excludes, {&remindOption}},
    {textOption, Pairing::Needs, {&remindOption, &icsOption}},
    {icsOption, Pairing::Needs, {&atOption}},
    {icsOption, Pairing::Excludes, {&formatOption}},
    {lengthOption, Pairing::Needs, {&icsOption}},
    {hoursOption, Pairing::Needs, {&overlapOption}},
    {overlapOption, Pairing::Excludes, {&icsOption}},
    {overlapOption,
     Pairing::Excludes,
     {&printOption, &followOption, &untilOption, &remindOption, &formatOption, &jsonOption}},
};

// The Meet window takes a moment and cities, and nothing of the terminal's
// lines or the tray.
const Pairing meetPairings[] = {{meetOption,
                                 Pairing::Excludes,
                                 {&printOption, &followOption, &untilOption, &formatOption,
                                  &jsonOption, &listCitiesOption, &trayOption}},
                                {meetOption, Pairing::Excludes, {&overlapOption, &icsOption}}};

// The options that ask for the terminal instead of a window.
const QCommandLineOption *const terminalOptions[] = {
    &printOption,  &followOption,  &atOption,         &untilOption,  &cityOption,
    &formatOption, &jsonOption,    &listCitiesOption, &remindOption, &remindersOption,
    &textOption,   &overlapOption, &hoursOption,      &icsOption,    &lengthOption};

// The options that read a moment, each with its mode.
const std::pair<const QCommandLineOption *, Mode> momentOptions[] = {
    {&atOption, Mode::At}, {&untilOption, Mode::Until}, {&remindOption, Mode::Remind}};

// The long name with its two dashes, also where the user typed the short one.
QString dashed(const QCommandLineOption &option)
{
    return QStringLiteral("--") + option.names().constLast();
}

// "--print, --follow, --at or --until"
QString namesOf(const QList<const QCommandLineOption *> &options)
{
    QStringList names;
    for (const QCommandLineOption *option : options)
        names.append(dashed(*option));
    // Taking the last name off needs a list of at least one, which every row of the pairing tables
    // has. With four names, three are joined by commas and the fourth follows " or "; with one,
    // the rest is empty and the name stands alone.
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// Checks one row. A row says nothing unless its own option is set, so the direction matters for
// Needs: --json needs --print or --follow, while --print goes without --json.
std::optional<Exit> refusePairing(const QCommandLineParser &parser, const Pairing &pairing)
{
    if (!parser.isSet(pairing.option))
        return std::nullopt;
    bool anySet = false;
    for (const QCommandLineOption *other : pairing.others)
        anySet = anySet || parser.isSet(*other);
    const QString name = dashed(pairing.option);
    if (pairing.rule == Pairing::Needs && !anySet)
        return Exit{usageError, QStringLiteral("%1 needs %2.").arg(name, namesOf(pairing.others))};
    // With a single other option the sentence names both as equals: "--at and --until cannot be
    // used together." With more, the next case is worded from the row's own option: "--at cannot
    // be used with --print or --follow."
    if (pairing.rule == Pairing::Excludes && anySet && pairing.others.size() == 1)
        return Exit{usageError, QStringLiteral("%1 and %2 cannot be used together.")
                                    .arg(name, namesOf(pairing.others))};
    if (pairing.rule == Pairing::Excludes && anySet)
        return Exit{
            usageError,
            QStringLiteral("%1 cannot be used with %2.").arg(name, namesOf(pairing.others))};
    return std::nullopt;
}

// Whether a parser knows the toolkit's options. Taken is for the full command line, before the
// toolkit has seen it; Refused is for what the toolkit left over and for the help text, where its
// options have no place.
enum class Toolkit { Taken, Refused };

// Gives each parser of this source file the same options, so that the first reading, the second
// one after the toolkit's start and the help text cannot drift apart.
void describeOptions(QCommandLineParser &parser, Toolkit toolkit)
{
    parser.setApplicationDescription(
        QStringLiteral("Shows the current time as Internet Time, in beats, for a city of your "
                       "choice.\nThe Qt toolkit's options (-platform, -style, ...) are taken "
                       "as well.\nAn option given twice counts with its last value; --city "
                       "with --at or --until\ngives a line for each city."));
    // An option defined above is unknown to the parser until it is listed here as well. One that
    // asks for the terminal also needs its place in terminalOptions, or parse goes on to the
    // window.
    parser.addOptions({helpOption,       versionOption, printOption,  followOption, atOption,
                       untilOption,      cityOption,    formatOption, jsonOption,   basisOption,
                       listCitiesOption, trayOption,    meetOption,   remindOption, textOption,
                       remindersOption,  overlapOption, hoursOption,  icsOption,    lengthOption});
    // The toolkit's own options are single words after one dash
    // ("-platform offscreen", "-style Fusion").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Left out here, an option such as -style becomes an unknown one, which is what
    // refuseLeftovers relies on.
    if (toolkit == Toolkit::Refused)
        return;
    for (const ToolkitOption &toolkitOption : toolkitOptions) {
        QCommandLineOption option(toolkitOption.name);
        // The value's name is what makes the parser expect a value at all; the word itself is not
        // shown, as the option is hidden from the help.
        if (toolkitOption.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The program takes no positional arguments, so a stray word is as much a mistake as an option the
// parser does not know or one without its value. The parser must have parsed before this is
// called, as its positional arguments are read here.
bool hasUsageError(const QCommandLineParser &parser, bool understood)
{
    return !understood || !parser.positionalArguments().isEmpty();
}

// The option as the user typed it, without a value after "=": "--bogus",
// "-x".
QString typedOption(const QStringList &arguments, const QString &name)
{
    // Skips the program's name. The minimum keeps an empty list from being cut beyond its end.
    for (const QString &argument : arguments.sliced(qMin<qsizetype>(1, arguments.size()))) {
        // Cuts the value off before comparing: "--bogus=3" becomes "--bogus", whose bare form
        // "bogus" is the name the parser reports as unknown.
        const QString typed = argument.section(u'=', 0, 0);
        QStringView bare = typed;
        while (bare.startsWith(u'-'))
            bare = bare.sliced(1);
        // The leading dash is asked for so that a plain value that happens to read like the
        // option's name is passed over.
        if (typed.startsWith(u'-') && bare == name)
            return typed;
    }
    // Reached when no argument matches as a whole; the message then shows the name without dashes.
    return name;
}

// Names the mistake and the way to the list of options.
Exit usageExit(const QCommandLineParser &parser, const QStringList &arguments)
{
    // Stays empty until a mistake is found, and the order of the checks is the order of
    // preference: a swallowed moment, an unknown option, a stray argument, and last the parser's
    // own text, for instance for an option whose value is missing.
    QString problem;
    // "--at --city Berlin": the option after --at was taken for its moment.
    for (const auto &[option, mode] : momentOptions) {
        // The parser takes the word after --at as its value whatever it starts with. In "--at
        // --city Berlin" that leaves Berlin as a stray argument, and without this check the
        // message would blame Berlin instead of the missing moment. Only the first such option of
        // the table is named.
        if (problem.isEmpty() && parser.isSet(*option) && parser.value(*option).startsWith(u'-'))
            problem = QStringLiteral("%1 needs a moment before %2, such as @750 or 20:00.")
                          .arg(dashed(*option), parser.value(*option));
    }
    // Returns without the pointer to --help, since the message already shows what to type.
    if (!problem.isEmpty())
        return Exit{usageError, problem};
    if (!parser.unknownOptionNames().isEmpty())
        problem = QStringLiteral("unknown option '%1'.")
                      .arg(typedOption(arguments, parser.unknownOptionNames().constFirst()));
    else if (!parser.positionalArguments().isEmpty())
        problem =
            QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first());
    else
        problem = parser.errorText();
    return Exit{usageError, problem + QStringLiteral(" Try 'tempelo --help'.")};
}

// Names the nearest cities of the table, where a name comes near any; a
// zone's city whose rules are missing gets the line a table city's does.
Exit unknownCity(const QString &city)
{
    // Asked before any guess is made: the name is right and only its zone's rules are missing, so
    // the answer is status 1 and not the 2 of a usage error.
    if (const auto zone = Places::missingZoneNamed(city))
        return Exit{missingZone, CityClock::missingZoneText(*zone) + u'.'};
    // With no near name the guess stays empty and the message goes straight on to --list-cities.
    // With one it reads "did you mean A?", with three "did you mean A, B or C?".
    QStringList nearest = Places::nearestNames(city);
    QString guess;
    if (!nearest.isEmpty()) {
        const QString last = nearest.takeLast();
        guess = QStringLiteral(" did you mean %1?")
                    .arg(nearest.isEmpty()
                             ? last
                             : nearest.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last);
    }
    // The typed name and the guess go in with one call of arg, which fills both places in a single
    // pass, so a "%2" inside the typed name stays as it is.
    return Exit{usageError,
                QStringLiteral("unknown city '%1';%2 'tempelo --list-cities' lists them.")
                    .arg(city, guess)};
}

// What keeps a text from being a moment, as near as the text shows it.
Exit unreadMoment(const QString &option, const QString &text, const Meeting::WhenFault &fault)
{
    // A text of no known form gets the list of forms. Any other fault means that part of the text
    // was recognised, so the message gives that reason instead.
    if (fault.reason == Meeting::WhenFault::Reason::NotUnderstood)
        return Exit{usageError,
                    QStringLiteral("%1 does not understand '%2'; it takes @N, HH:MM or "
                                   "HH:MM:SS, each with an optional date YYYY-MM-DD or day "
                                   "(sunday, sun, today, tomorrow) before it.")
                        .arg(option, text)};
    return Exit{usageError,
                QStringLiteral("%1 '%2': %3.").arg(option, text, Meeting::faultText(fault))};
}

std::optional<Exit> refuseUnknownSequence(const QString &format)
{
    // The result is the offending sequence itself, which the message quotes. The sequences listed
    // in the message also stand in --format's help text, so a new one has to be added in both.
    if (const auto unknown = CountFormat::unknownSequence(format))
        return Exit{usageError, QStringLiteral("--format does not know '%1'; it takes %b, %B, %c, "
                                               "%C, %t, %d, %a, %w, %W and %%.")
                                    .arg(*unknown)};
    return std::nullopt;
}

// The basis --basis names, into the command; an exit for any other word.
std::optional<Exit> readBasis(const QCommandLineParser &parser, Command &command)
{
    // The command's basis stays empty here, which stands for the saved one.
    if (!parser.isSet(basisOption))
        return std::nullopt;
    const QString word = parser.value(basisOption);
    // Stored before it is tested; an unknown word leaves it empty, and the callers then drop the
    // command and return the exit.
    command.basis = CountBasis::fromWord(word);
    if (command.basis)
        return std::nullopt;
    return Exit{usageError, QStringLiteral("--basis takes utc or bmt, not '%1'.").arg(word)};
}

// --overlap's start: a moment, or a date or a day alone for its midnight.
QString overlapStartText(const QString &text)
{
    // The length is tested first, which keeps the two index reads inside the text. Only the shape
    // is looked at: "2027-03-29" becomes "2027-03-29 00:00", and a text of that shape that is no
    // date is refused when the caller reads the result.
    const bool dateAlone = text.size() == 10 && text[4] == u'-' && text[7] == u'-';
    // This reading serves only to learn the kind of fault. "sunday" is a day without a time and
    // becomes "sunday 00:00"; a text that reads well, or fails for another reason, goes back
    // unchanged, so the caller meets the same fault again and reports it.
    const auto read = Meeting::readWhenOrFault(text);
    const auto *fault = std::get_if<Meeting::WhenFault>(&read);
    const bool dayAlone = fault && fault->reason == Meeting::WhenFault::Reason::DayWithoutTime;
    return dateAlone || dayAlone ? text + u" 00:00"_s : text;
}

// --hours and --length, into the command; an exit for a value they do not
// take.
std::optional<Exit> readPlanningValues(const QCommandLineParser &parser, Command &command)
{
    // Without --hours or --length the command keeps the defaults it was made with.
    if (parser.isSet(hoursOption)) {
        const QString text = parser.value(hoursOption);
        const auto hours = WorkingHours::readHours(text);
        if (!hours)
            return Exit{usageError, QStringLiteral("--hours takes a start and an end by the "
                                                   "city's clock, such as 9-17, 08:30-16:30 or "
                                                   "22-6, not '%1'.")
                                        .arg(text)};
        command.hours = *hours;
    }
    if (parser.isSet(lengthOption)) {
        const QString text = parser.value(lengthOption);
        bool number = false;
        const int minutes = text.toInt(&number);
        // The comparison with the number written out again refuses spellings that toInt accepts,
        // such as "+60", "060" or a 60 with spaces around it. Both ends of the range are allowed.
        if (!number || minutes < 1 || minutes > Invitation::longestLengthMinutes ||
            text != QString::number(minutes))
            return Exit{usageError, QStringLiteral("--length takes minutes from 1 to %1, not "
                                                   "'%2'.")
                                        .arg(Invitation::longestLengthMinutes)
                                        .arg(text)};
        command.lengthMinutes = minutes;
    }
    return std::nullopt;
}

// The terminal modes: the options are checked before anything is read, so
// that a mistake is named whatever the settings hold.
Reading readTerminalMode(const QCommandLineParser &parser)
{
    // Runs before any value is read, and the code below leans on it: no two of --at, --until and
    // --remind are set together, and --ics comes only with --at.
    for (const Pairing &pairing : pairings) {
        if (const auto refused = refusePairing(parser, pairing))
            return *refused;
    }
    Command command;
    // Both lists return at once, without reading the values of other options, and the cities win
    // where both are asked for.
    if (parser.isSet(listCitiesOption)) {
        command.mode = Mode::ListCities;
        return command;
    }
    if (parser.isSet(remindersOption)) {
        command.mode = Mode::ListReminders;
        return command;
    }
    // At most one entry can match, as the pairings have refused every two of them, so the order of
    // the table does not matter here.
    const auto moment = std::find_if(std::begin(momentOptions), std::end(momentOptions),
                                     [&](const auto &entry) { return parser.isSet(*entry.first); });
    // True for --remind as well as for --at and --until: it means that a moment was given.
    const bool meeting = moment != std::end(momentOptions);
    const bool overlap = parser.isSet(overlapOption);
    if (meeting) {
        const QCommandLineOption &option = *moment->first;
        command.mode = moment->second;
        // --ics has no moment of its own; it turns the At of its --at into an invitation.
        if (parser.isSet(icsOption))
            command.mode = Mode::Invitation;
        command.whenText = parser.value(option);
        // The midnight is added only for --overlap. whenText keeps what was typed, so the message
        // for a fault quotes "sunday" and not "sunday 00:00".
        const QString startText = overlap ? overlapStartText(command.whenText) : command.whenText;
        const auto read = Meeting::readWhenOrFault(startText);
        if (const auto *fault = std::get_if<Meeting::WhenFault>(&read))
            return unreadMoment(dashed(option), command.whenText, *fault);
        command.when = std::get<Meeting::When>(read);
        command.reminderText = parser.value(textOption);
    } else {
        // Reached with --print, --follow or a bare --overlap, since the pairings refuse the other
        // terminal options when they stand alone. --follow wins over --print when both are given.
        command.mode = parser.isSet(followOption) ? Mode::Follow : Mode::Print;
        command.json = parser.isSet(jsonOption);
    }
    // Comes after both branches because it replaces the mode of either: the At of "--overlap --at"
    // and the Print that --overlap alone was given just above. In the first case the moment
    // already read stays as the start.
    if (overlap)
        command.mode = Mode::Overlap;
    if (const auto refused = readPlanningValues(parser, command))
        return *refused;
    if (parser.isSet(formatOption)) {
        command.format = parser.value(formatOption);
        if (const auto refused = refuseUnknownSequence(*command.format))
            return *refused;
    }
    // The window modes read the basis in parse; a terminal mode returns before that point and so
    // has to do it here.
    if (const auto refused = readBasis(parser, command))
        return *refused;
    command.cities = parser.values(cityOption);
    // A meeting's lines are for each city in turn; the count is for one, the
    // last named, as an option given twice means its last value.
    const QStringList checked = meeting || overlap || command.cities.isEmpty()
                                    ? command.cities
                                    : QStringList{command.cities.constLast()};
    // With "--print --city Foo --city Berlin" only Berlin is looked up, yet command.cities still
    // holds both names, so whoever prints the count must take the last. With a moment or --overlap
    // one unknown name among several is enough to refuse the line.
    for (const QString &city : checked) {
        if (!Places::named(city))
            return unknownCity(city);
    }
    return command;
}

// --meet's moment and cities, checked before the display is tried.
std::optional<Exit> readMeetOptions(const QCommandLineParser &parser, Command &command)
{
    // The table for --meet stands in for the terminal's pairings, which are not checked on this
    // path; there --at and --city fill the window instead of asking for lines.
    for (const Pairing &pairing : meetPairings) {
        if (const auto refused = refusePairing(parser, pairing))
            return refused;
    }
    // The moment may be missing, and whenText then stays empty. A date or day alone is not
    // completed with midnight as for --overlap, so "sunday" without a time is refused.
    if (parser.isSet(atOption)) {
        command.whenText = parser.value(atOption);
        const auto read = Meeting::readWhenOrFault(command.whenText);
        if (const auto *fault = std::get_if<Meeting::WhenFault>(&read))
            return unreadMoment(dashed(atOption), command.whenText, *fault);
        command.when = std::get<Meeting::When>(read);
    }
    command.cities = parser.values(cityOption);
    // Every city is checked, as all of them go into the window. as_const keeps the loop from
    // detaching the list, which would copy it if it were shared.
    for (const QString &city : std::as_const(command.cities)) {
        if (!Places::named(city))
            return unknownCity(city);
    }
    return std::nullopt;
}

// Gives for example "WAYLAND_DISPLAY=wayland-0, -platform offscreen": the environment first, then
// the options. The parser must have been described with Toolkit::Taken, as it is asked for the
// toolkit's options by name.
QString displayTriedText(const QCommandLineParser &parser, const DisplayVariables &display)
{
    QStringList named;
    for (const auto &[variable, value] : display)
        named.append(variable + u'=' + value);
    for (const QString &option : displayOptions) {
        if (parser.isSet(option))
            named.append(u'-' + option + u' ' + parser.value(option));
    }
    return named.join(QStringLiteral(", "));
}

} // namespace

DisplayVariables displayVariables()
{
    DisplayVariables set;
    for (const char *variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        // A variable that is set to an empty text counts as set and is listed with an empty value.
        if (qEnvironmentVariableIsSet(variable))
            set.append({QString::fromLatin1(variable), qEnvironmentVariable(variable)});
    }
    return set;
}

QStringList arguments(int argc, char *argv[])
{
    QStringList arguments;
    // Starts at 0 because the parser expects the program's name first and skips it. The bytes are
    // decoded by the user's locale, so that city names beyond ASCII arrive as typed.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

Reading parse(const QStringList &arguments, const DisplayVariables &display)
{
    QCommandLineParser parser;
    describeOptions(parser, Toolkit::Taken);
    // parse only reports what it finds, where the parser's process would print and end the program
    // by itself and needs an application object.
    const bool understood = parser.parse(arguments);
    const bool usageMistake = hasUsageError(parser, understood);
    Command command;
    // Help and version come before every mode, but not before a mistake: "--help --bogus" names
    // the unknown option. Help wins where both are asked for.
    if (parser.isSet(helpOption) || parser.isSet(versionOption)) {
        if (usageMistake)
            return usageExit(parser, arguments);
        command.mode = parser.isSet(helpOption) ? Mode::Help : Mode::Version;
        return command;
    }
    const bool meet = parser.isSet(meetOption);
    // Refused at once, even with a display; the plain window and the tray wait to see whether the
    // toolkit takes the option.
    if (meet && usageMistake)
        return usageExit(parser, arguments);
    if (meet) {
        if (const auto refused = readMeetOptions(parser, command))
            return *refused;
    }
    // --at and --city are in this table and also belong to --meet, so without the test for meet
    // they would send the Meet window to the terminal. The loop only finds out that the terminal
    // is wanted; readTerminalMode works out the mode from the parser again, so it makes no
    // difference which option matched first.
    for (const QCommandLineOption *option : terminalOptions) {
        if (meet || !parser.isSet(*option))
            continue;
        if (usageMistake)
            return usageExit(parser, arguments);
        return readTerminalMode(parser);
    }
    if (const auto refused = readBasis(parser, command))
        return *refused;
    // With a display, what the toolkit does not take is refused once it
    // has taken its own (refuseLeftovers), as only it knows all of them.
    bool displayNamed = !display.isEmpty();
    // "-platform offscreen" is enough to try the toolkit with none of the variables set.
    for (const QString &option : displayOptions)
        displayNamed = displayNamed || parser.isSet(option);
    // No toolkit will start to claim the option, so the mistake is final. It is tested before the
    // missing display, so a mistyped option is named first.
    if (!displayNamed && usageMistake)
        return usageExit(parser, arguments);
    // Without a display the toolkit aborts with a long message about
    // platform plugins; say in one line what is missing and how to run the
    // program anyway.
    if (!displayNamed)
        return Exit{noDisplay, QStringLiteral("no display found (DISPLAY is not set); on a machine "
                                              "without a desktop, run it as: xvfb-run tempelo")};
    command.mode = meet ? Mode::Meet : parser.isSet(trayOption) ? Mode::Tray : Mode::Window;
    command.displayTried = ShownText::forTerminal(displayTriedText(parser, display)).toLocal8Bit();
    // A display is named here, so the mistake is kept with its finished line and status while the
    // command still asks for its window.
    if (usageMistake) {
        const Exit mistake = usageExit(parser, arguments);
        command.mistakeUnlessTheToolkitTakesIt = std::pair{reportLine(mistake), mistake.status};
    }
    return command;
}

// Belongs after the toolkit has started, with the arguments it left. Given the full command line
// it would refuse "-style Fusion", which the first reading accepts.
std::optional<Exit> refuseLeftovers(const QStringList &arguments)
{
    // What the toolkit left over is the program's alone, and with a window
    // it takes nothing but help and version.
    QCommandLineParser parser;
    describeOptions(parser, Toolkit::Refused);
    // The parser is passed by reference and parse runs before the function's body, so the
    // positional arguments read there are those of this parse.
    if (hasUsageError(parser, parser.parse(arguments)))
        return usageExit(parser, arguments);
    return std::nullopt;
}

// The usage line names the program as a user types it, wherever it was
// started from.
QString helpText()
{
    // The parser takes the name in the usage line from the application object, so a short-lived
    // one is made under the fixed name. Qt allows one such object at a time, so this must not be
    // called while another exists. argc and argv are declared before it because it keeps referring
    // to them until it is destroyed.
    int argc = 1;
    char name[] = "tempelo";
    char *argv[] = {name, nullptr};
    const QCoreApplication terminal(argc, argv);
    QCommandLineParser parser;
    // Leaves the toolkit's options out; the description says in one sentence that they are taken.
    describeOptions(parser, Toolkit::Refused);
    return parser.helpText();
}

QByteArray reportLine(const Exit &exit)
{
    // The line end is added after the escaping, or it would be escaped like a control character of
    // the problem itself.
    return "tempelo: " + ShownText::forTerminal(exit.problem).toLocal8Bit() + '\n';
}

// Writes the line but does not end the program; the status goes back to the caller for that.
int report(const Exit &exit)
{
    const QByteArray line = reportLine(exit);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return exit.status;
}

} // namespace CommandLine
