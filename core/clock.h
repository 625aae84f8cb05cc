// The computer's clock and its time-zone rules, as the count needs them.
//
// The table's offsets are standard-time offsets. In summer the computer's
// clock stands an hour ahead of the location's standard time, so the count
// takes that shift off the clock's time of day before the zone offset:
// then every city shows the same count at the same moment all year.
#pragma once

#include "dayshifts.h"

#include <QDate>
#include <QObject>
#include <QSocketNotifier>
#include <QTime>
#include <QTimer>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

namespace Clock {

// What the computer's clock shows at one moment.
struct Reading
{
    // The wall clock's time of day, hours in 24-hour form.
    QTime timeOfDay;
    // How far the wall clock stands ahead of the zone's standard time, in
    // seconds: an hour in summer, nothing in winter or where there is no
    // summer time, less than nothing where the clock is put back for a
    // part of the year. The standard time is the zone's smaller offset of
    // 1 January and 1 July: some zones (Irish time among them) call their
    // winter time the daylight-saving one, so the zone's own flag cannot
    // tell it.
    int summerShiftSeconds = 0;
    // The date the wall clock shows.
    QDate date{};
    // The zone's rules for the shift through a date. A clock without them,
    // as a test gives, keeps the shift of its reading all day.
    DayShifts (*rules)(QDate) = nullptr;

    // The shift through the day of the reading, by which the calculator
    // converts a time of that day.
    DayShifts shiftsOfDay() const;

    // The beat count the reading gives at a zone offset in minutes east of
    // UTC: the summer-time shift comes off with the offset. The main window
    // and the terminal modes both count by it, so the two never differ.
    std::optional<std::int16_t> beatCount(double zoneMinutes) const;
};

// Where the windows read the clock; tests give one of their own.
using Source = std::function<Reading()>;

// The clock at a moment, by the time-zone rules the C library holds now.
Reading readingAt(std::time_t moment);
// The clock now.
Reading now();

// A clock's reading at a moment: the computer's clock, or another one.
using ReadingAt = std::function<Reading(std::time_t)>;

// A count lasts 86.4 seconds and a bit; nothing but a zone's rules changing
// its standard offset makes it last longer.
inline constexpr std::time_t longestCountWait = 1000;

// The first whole second after this one at which the count at the offset
// differs from the one given, this second's, which the caller has just
// taken; at most longestCountWait ahead. The count changes when the
// rounded thousandths of a day do and at the clock's midnight, where it
// drops by 1000; at a switch of summer time the clock and its shift move
// together and the count stays.
std::time_t nextChange(std::time_t second, std::optional<std::int16_t> count, double offsetMinutes,
                       const ReadingAt &readAt = readingAt);

// The shift through a date, by the time-zone rules the C library holds
// now: at a wall-clock time that the switch to summer time skips, the
// shift before the switch; at one that the switch back shows twice, the
// shift of the first. Each answer takes a few calls of localtime_r: for a
// click of the calculator, not for every tick.
DayShifts shiftsOn(QDate date);

// Makes the C library take the system's time-zone setting afresh, also
// where TZ names the system's zone file (":/etc/localtime"). A TZ naming a
// zone of its own stays in force as it is.
void reloadZone();

// How long a change of the zone setting must have been quiet before the
// rules are read: a file rewritten in place is seen first truncated or half
// written, which the C library would take for UTC and, as long as the
// file's time has not moved on by a whole second, keep.
inline constexpr int zoneSettleMilliseconds = 100;

// Watches the system's time-zone setting: a new link or file put in
// /etc/localtime's place, as timedatectl makes, or the file rewritten in
// place. It needs no event loop: its descriptor turns readable when the
// kernel has news of the setting. Nothing is read while nothing changes.
class ZoneWatch
{
public:
    ZoneWatch();
    ~ZoneWatch();
    ZoneWatch(const ZoneWatch &) = delete;
    ZoneWatch &operator=(const ZoneWatch &) = delete;

    // To wait on for readability; below 0 where no watch could be set.
    int descriptor() const { return m_inotify; }
    // Reads the news; true when the setting may have changed. The watch on
    // the file is set anew, on whatever now has its name.
    bool takeChanges();

private:
    void watchZoneFile();

    int m_inotify;
    int m_fileWatch = -1;
};

// The watch on a window's event loop: reloads the rules once a change has
// been quiet for a moment, so that the next count follows it.
class ZoneWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ZoneWatcher(QObject *parent = nullptr);

Q_SIGNALS:
    // The rules were read afresh: the next count follows them.
    void reloaded();

private:
    ZoneWatch m_watch;
    QSocketNotifier m_notifier;
    QTimer m_settle;
};

} // namespace Clock
