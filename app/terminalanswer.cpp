/*
 * Turns a command already read into output and an exit status, chosen by its mode. The count modes
 * and the meeting modes each fill a request with the basis, the format and the place, then hand it
 * to the module that prints, follows, plans or stores. Places come from the cities named or,
 * without any, from the saved location. Both are checked first: a refusal comes back as an Exit,
 * which is reported in place of an answer and whose status becomes the program's.
 */
#include "terminalanswer.h"

#include "cityclock.h"
#include "citylist.h"
#include "clock.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "meetingcount.h"
#include "meetingplanning.h"
#include "numbers.h"
#include "places.h"
#include "reminderlist.h"
#include "settingsstore.h"
#include "terminalcount.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace TerminalAnswer {

namespace {

using CommandLine::Command;
using CommandLine::Exit;
using CommandLine::Mode;

// A saved location that gives no count: the 1 of a missing display.
constexpr int noCount = 1;

// Help and version are a program's output like any other: what cannot be
// written is said, and exits 1.
int answered(const QByteArray &text)
{
    return TerminalCount::write(text) == TerminalCount::Written::Failed ? EXIT_FAILURE
                                                                        : EXIT_SUCCESS;
}

// What keeps the saved location from giving a count, if anything.
std::optional<Exit> refuseSaved(const CurrentLocation &location)
{
    // The file's own faults are judged first, so that a file that could not be read is not
    // reported as one with no location saved.
    switch (location.readFault()) {
    case SettingsStore::ReadFault::None:
        break;
    case SettingsStore::ReadFault::CannotRead:
        return Exit{noCount, QStringLiteral("the settings file %1 cannot be read; give --city "
                                            "NAME.")
                                 .arg(SettingsStore::fileName())};
    case SettingsStore::ReadFault::NotAFile:
        return Exit{noCount, QStringLiteral("%1 is not a regular file, so no settings can be "
                                            "read from it; give --city NAME.")
                                 .arg(SettingsStore::fileName())};
    }
    // A city without a known location means that only the offset is missing, so the message can
    // name the city and the key.
    if (!location.isKnown() && !location.city().isEmpty())
        return Exit{noCount, QStringLiteral("the saved location %1, %2 has no offset (key "
                                            "'zone'); choose it again in Setup or give --city "
                                            "NAME.")
                                 .arg(location.continent(), location.city())};
    if (!location.isKnown() && location.namesSaved())
        return Exit{noCount, QStringLiteral("the saved continent and city are not a city of "
                                            "the list; choose one in Setup or give --city "
                                            "NAME.")};
    // This test also holds for the two cases above, so it has to come after them to leave them
    // their more exact messages.
    if (!location.isKnown())
        return Exit{noCount, QStringLiteral("no location saved yet; choose one in Setup or give "
                                            "--city NAME.")};
    // Here the location is known but its offset text gave no number; the text is quoted as it was
    // saved.
    if (!location.offsetMinutes())
        return Exit{noCount, QStringLiteral("the saved zone '%1' is not a number; choose a "
                                            "location in Setup or give --city NAME.")
                                 .arg(location.offsetText())};
    // From here on offsetMinutes() holds a value, which is why the callers dereference it without
    // a test of their own.
    return std::nullopt;
}

// A city's clock needs its zone in the computer's tz database; without it
// the line would show UTC's time under the city's name.
std::optional<Exit> refuseMissingZone(const QByteArray &timeZone)
{
    if (CityClock::ofInstalledZone(timeZone))
        return std::nullopt;
    return Exit{noCount, CityClock::missingZoneText(timeZone) + u'.'};
}

// The basis --basis names, else the saved one.
CountBasis::Basis basisOf(const Command &command)
{
    // A basis on the command line wins for this run, and the saved one is then not even restored.
    if (command.basis)
        return *command.basis;
    CurrentBasis saved;
    saved.restore();
    return saved.basis();
}

// The count for the last city named (the command line has checked that it
// is one of the list), else for the saved location.
int answerCount(const Command &command)
{
    TerminalCount::Request request;
    request.format = command.format.value_or(CountFormat::plainCount);
    request.json = command.json;
    request.basis = basisOf(command);
    CurrentLocation location;
    if (!command.cities.isEmpty()) {
        const auto place = Places::named(command.cities.constLast());
        // Refused before the request takes anything from the place, so no count is shown for a
        // city whose clock cannot be read.
        if (const auto refused = refuseMissingZone(place->timeZone))
            return CommandLine::report(*refused);
        request.timeZone = place->timeZone;
        request.continent = place->region;
        request.city = place->name;
        const std::int64_t now = Clock::millisecondsOf(std::chrono::system_clock::now());
        // The offset is looked up once, for the present moment, and travels with the request.
        request.offsetMinutes = Places::offsetMinutesAt(*place, now);
    } else {
        location.restoreReadOnly();
        // Judges what the restore above left in the location, so the two must stay in this order;
        // the dereference of the offset below relies on its passing.
        if (const auto refused = refuseSaved(location))
            return CommandLine::report(*refused);
        request.continent = location.continent();
        request.city = location.city();
        request.offsetMinutes = *location.offsetMinutes();
    }
    if (command.mode == Mode::Follow)
        return TerminalCount::follow(request);
    return TerminalCount::print(request);
}

// The lines of --at and --until, --remind's moment, --overlap's spans and
// --ics's invitation: each city named, in its order, or the saved location.
int answerMeeting(const Command &command)
{
    MeetingCount::Request request;
    request.when = command.when;
    request.whenText = command.whenText;
    request.format = command.format.value_or(MeetingCount::defaultFormat);
    request.basis = basisOf(command);
    for (const QString &city : command.cities) {
        const auto place = Places::named(city);
        // One missing zone refuses the whole command: with two cities of which the second has no
        // zone, nothing is answered for the first either.
        if (const auto refused = refuseMissingZone(place->timeZone))
            return CommandLine::report(*refused);
        request.cities.append(*place);
    }
    // Only a command without --city gets here with an empty list, as the loop either appends a
    // city or returns. The settings are therefore not consulted when cities are named.
    if (request.cities.isEmpty()) {
        CurrentLocation location;
        location.restoreReadOnly();
        if (const auto refused = refuseSaved(location))
            return CommandLine::report(*refused);
        // The saved location becomes a one-entry list, so that the modes below treat it like a
        // named city. It brings its saved offset and leaves the third field empty.
        request.cities.append(
            {location.city(), location.continent(), {}, *location.offsetMinutes()});
    }
    if (command.mode == Mode::Overlap) {
        // An empty whenText means no moment was given; overlap() is then told so, instead of
        // getting whatever command.when holds.
        const auto from = command.whenText.isEmpty() ? std::nullopt : std::optional(command.when);
        return MeetingPlanning::overlap({from, request.cities, command.hours, request.basis});
    }
    if (command.mode == Mode::Invitation)
        return MeetingPlanning::invitation(request, command.lengthMinutes, command.reminderText);
    if (command.mode == Mode::Until)
        return MeetingCount::until(request);
    if (command.mode == Mode::Remind)
        return ReminderList::remind(request, command.reminderText);
    // Five modes come here from answer(); with the four tested above gone, this is --at. A further
    // mode sent here needs a test of its own, or it would be answered as --at.
    return MeetingCount::at(request);
}

} // namespace

int answer(const Command &command)
{
    // Every mode has its case and there is no default, so a compiler that checks switches over
    // enumerations can point out a mode added later and not handled here.
    switch (command.mode) {
    case Mode::Help:
        return answered(CommandLine::helpText().toUtf8());
    case Mode::Version:
        // The literals are joined at compile time, so TEMPELO_VERSION has to be a quoted string.
        return answered(QByteArrayLiteral("tempelo " TEMPELO_VERSION "\n"));
    case Mode::ListCities:
        return CityList::write();
    case Mode::Print:
    case Mode::Follow:
        return answerCount(command);
    case Mode::At:
    case Mode::Until:
    case Mode::Remind:
    case Mode::Overlap:
    case Mode::Invitation:
        return answerMeeting(command);
    case Mode::ListReminders:
        return ReminderList::list();
    case Mode::Window:
    case Mode::Tray:
    case Mode::Meet:
        break;
    }
    // Reached by the three window modes, which main() hands to DesktopProgram; here they print
    // nothing and count as a failure.
    return EXIT_FAILURE;
}

} // namespace TerminalAnswer
