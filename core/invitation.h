// A meeting's moment as an invitation for a calendar: an iCalendar file
// with one event, its start and end in UTC so that every reader's
// calendar shows it at the same moment, whatever zone it lives in (a file
// of floating local times moves with each reader).
#pragma once

#include "meetplan.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace Invitation {

// An hour, as most meetings last unless the user gives a length.
inline constexpr int standardLengthMinutes = 60;
// A week: longer is no meeting, and a typing slip.
inline constexpr int longestLengthMinutes = 7 * 24 * 60;

struct Event
{
    // Milliseconds since the epoch, written to the second below.
    std::int64_t start = 0;
    std::int64_t end = 0;
    // When the file was made.
    std::int64_t stamp = 0;
    QString summary;
    QString description;
    // Unique across calendars: a calendar that imports the file twice keeps
    // one event.
    QString uid;
};

// The event of a plan: from its moment, so many minutes long, the summary
// the shared count and the text ("@750 Standup", "@750" without a text),
// the description the copy line.
Event eventOf(const MeetPlan::Plan &plan, int lengthMinutes, const QString &text,
              const QString &uid, std::int64_t stamp);

// A new UID: "2f4b...@tempelo".
QString newUid();

// The whole file: a VCALENDAR holding the one VEVENT, every line ended by
// CR LF and folded at 75 octets.
QByteArray calendarText(const Event &event);

// A TEXT value as iCalendar writes it: backslash, semicolon and comma
// escaped, a line break as \n, and any other control character left out,
// as no calendar takes them.
QString escapedText(QStringView text);

// One content line, folded where it is longer than 75 octets: each further
// piece on a line of its own after one space, never within a UTF-8
// character; ended by CR LF.
QByteArray foldedLine(const QByteArray &line);

// "60 min (41.67 beats)": a length as the Meet window shows it.
QString lengthText(int minutes);

} // namespace Invitation
