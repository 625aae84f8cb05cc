// Reminders: a moment the running program tells the user of, with a text
// ("@750 Standup"), kept in the settings store until it has fired, so that
// a restart or a reboot loses none. The schedule here is plain arithmetic on
// moments in milliseconds since the epoch, so that a table test drives it
// with moments of its own; the waiting is the caller's.
#pragma once

#include "countbasis.h"
#include "daylengths.h"
#include "settingsstore.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace Reminders {

// The settings store's group that holds the reminders, apart from the
// location's, one child group each: [TempeloReminders] 1\moment=...,
// 1\count=750, 1\basis=UTC, 1\text=Standup.
inline constexpr auto section = QLatin1StringView("TempeloReminders");
inline constexpr auto momentKey = QLatin1StringView("moment");
inline constexpr auto countKey = QLatin1StringView("count");
inline constexpr auto basisKey = QLatin1StringView("basis");
inline constexpr auto textKey = QLatin1StringView("text");

using Basis = CountBasis::Basis;

// One beat in milliseconds: a thousandth of a day.
inline constexpr std::int64_t beatMilliseconds = DayLengths::millisecondsPerBeat;

struct Reminder
{
    // The moment, in milliseconds since the epoch (UTC).
    std::int64_t moment = 0;
    // The count the whole world shares at the moment, as it was set, in
    // hundredths of a beat, 0 to 99999.
    int centibeats = 0;
    Basis basis = Basis::Utc;
    QString text;

    friend bool operator==(const Reminder &, const Reminder &) = default;
};

// A reminder for a moment with its text, its count the one the world
// shares then on the basis.
Reminder at(std::int64_t moment, const QString &text, Basis basis = Basis::Utc);

// The moment as the store keeps it: ISO 8601 in UTC, to the millisecond
// ("2027-03-28T18:00:00.000Z"); outside the UTC years 0001 to 9999, which
// ISO 8601 writes in four digits, its milliseconds since the epoch.
QString momentText(std::int64_t moment);
// Reads that text, another ISO 8601 date and time with its offset from UTC
// ("2027-03-28T20:00:00+02:00"), or a whole number of milliseconds since the
// epoch; nothing for a time without an offset, which names no one moment.
std::optional<std::int64_t> readMoment(QStringView text);

// The count as the store and the terminal write it, the same in every
// locale: "750", "541.67", "007.50". Three digits at least.
QString countText(int centibeats);
// Reads it back; nothing outside 0 to 999.99 or with more than hundredths.
std::optional<int> readCount(QStringView text);

// "UTC" or "BMT", as the settings store keeps the user's basis; nothing
// for any other text, which no reminder was set with.
std::optional<Basis> readBasis(QStringView text);

// One reminder as the store holds it: the name of its group, by which it is
// removed, and what it says.
struct Stored
{
    QString key;
    Reminder reminder;

    friend bool operator==(const Stored &, const Stored &) = default;
};

// The pending reminders in the order of their moments, those of one moment
// in the order they were added. An entry that cannot be read (edited by
// hand, say, or with a moment outside the years 0001 to 9999, which no wait
// is set for) is left out with one line on standard error that names it, and
// stays in the store as it is: nothing here ever removes or rewrites it.
// Given the keys already named, a read names only the others and adds
// them: a running program that reads the store at each wake names each
// entry once.
QList<Stored> read(QSet<QString> *named = nullptr);

// The same, and what kept the store from being read, if anything: a folder
// or a FIFO in its place reads as no reminders, with its fault.
struct Pending
{
    QList<Stored> reminders;
    SettingsStore::ReadFault fault = SettingsStore::ReadFault::None;
};
Pending readPending(QSet<QString> *named = nullptr);

// Adds a reminder under a new group; its key, or nothing when the store
// cannot be written (a line on standard error says so).
std::optional<QString> add(const Reminder &reminder);

// Removes a reminder that has fired, if its group still holds what was read
// from it: one another running copy has already removed, or replaced with
// another under the same key, stays. False when the store cannot be written.
bool remove(const Stored &stored);

// Removes the reminders that fired, each only where its group still holds
// what was read from it (as remove() does), all in one write of the store:
// ten thousand due at once cost one write, not ten thousand. False when the
// store cannot be written; unlike remove() it writes no warning, as the
// caller names what stays.
bool removeAll(const QList<Stored> &fired);

// The reminders on the screen as notifications, each under the number the
// notification service gave it ([TempeloShownReminders] 7\moment=...), so
// that an answer that comes after a restart still finds its reminder. At
// most shownKept, the oldest dropped first.
inline constexpr auto shownSection = QLatin1StringView("TempeloShownReminders");
inline constexpr qsizetype shownKept = 32;

// Keeps a reminder shown as the service's notification of that number;
// false when the store cannot be written. Writes no warning: the fired
// reminder's removal, just before, has met the same store and said so.
bool keepShown(quint32 notification, const Reminder &reminder);
// The reminder shown as that notification, taken out of the store: the
// notification is answered or closed. Nothing where none is kept.
std::optional<Reminder> takeShown(quint32 notification);

// A reminder that fires: what it is, and how late.
struct Firing
{
    Stored stored;
    // The beats it fires after its moment, where it is late enough for the
    // user to be told: the program was not running at the moment, or the
    // machine slept through it, or the program was stopped.
    std::optional<int> missedBeats;

    friend bool operator==(const Firing &, const Firing &) = default;
};

// How late a reminder may fire and still count as on time: a wake-up a
// little after its moment on a loaded machine is no missed reminder.
inline constexpr std::int64_t onTimeMargin = 2'000;

// The reminders due at a moment, their own moments reached, in the order
// read() gives; each late beyond onTimeMargin is missed by the beats it is
// late, a beat begun counting whole, so that the user is never told a
// reminder was missed by no beats at all.
QList<Firing> dueAt(const QList<Stored> &pending, std::int64_t now);

// The moment to wake at for the next reminder not yet due at now; nothing
// when none is pending after now. A wait that sleeps until then and fires
// dueAt() on waking misses none and wakes for nothing else.
std::optional<std::int64_t> nextWake(const QList<Stored> &pending, std::int64_t now);

// How many of the reminders that fall due at once are each shown on their
// own: a return after weeks away brings the latest few, and one notification
// for all the others, never a burst of thousands.
inline constexpr qsizetype shownEachAtOnce = 4;

// The reminders due at once, as the user is told of them.
struct FiringBatch
{
    // The latest shownEachAtOnce, in their order, each shown on its own.
    QList<Firing> each;
    // The others, earlier, told of in one notification; empty where all
    // are shown each.
    QList<Firing> together;
};
FiringBatch batchOf(const QList<Firing> &due);

// The one notification for those told of together: "and 9,996 more
// missed" ("and 3 more" where some came on time), its body the earliest of
// them ("the first: @500 Standup, missed by 840 beats").
QString togetherSummary(const QList<Firing> &together);
QString togetherBody(const QList<Firing> &together);

// How far ahead "In 10 beats" sets a reminder again.
inline constexpr int snoozeBeats = 10;

// The reminder set again, with its text and on its basis, for the whole
// beat ten beats after the one the world reads at now on that basis:
// clicked while the count shows @543, it comes at @553, the count people
// read out and say.
Reminder snoozed(const Reminder &reminder, std::int64_t now);

// The notification's summary: "@750 Standup", or "@750" without a text.
QString summary(const Reminder &reminder);

// The notification's body: where and when ("20:00 in Berlin"; the time
// alone where no city is saved), and for a late one how late ("20:00 in
// Berlin, missed by 3 beats").
QString body(const QString &localTime, const QString &city, std::optional<int> missedBeats);

} // namespace Reminders
