// The computer's clock and its time-zone rules, as the count needs them.
//
// The table's offsets are standard-time offsets. In summer the computer's
// clock stands an hour ahead of the location's standard time, so the count
// takes that shift off the clock's time of day before the zone offset:
// then every city shows the same count at the same moment all year.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTime>

#include <ctime>
#include <functional>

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
};

// Where the windows read the clock; tests give one of their own.
using Source = std::function<Reading()>;

// The clock at a moment, by the time-zone rules the C library holds now.
Reading readingAt(std::time_t moment);
// The clock now.
Reading now();

// Makes the C library take the system's time-zone setting afresh. A TZ
// variable set for the program stays in force as it is.
void reloadZone();

// Watches the system's time-zone setting and reloads it when it changes:
// a new link in place of /etc/localtime, as timedatectl makes, or the file
// rewritten in place. Nothing is read while nothing changes.
class ZoneWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ZoneWatcher(QObject *parent = nullptr);

Q_SIGNALS:
    // The setting changed and the C library holds its rules afresh: a
    // count computed now may differ from one a moment ago.
    void zoneReloaded();

private:
    void watchZoneFile();
    void onZoneSettingChanged();

    QFileSystemWatcher m_watcher;
};

} // namespace Clock
