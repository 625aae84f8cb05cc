// How every face writes a time of day, a weekday and a date for the user,
// so that the windows, the tray, the notifications and the terminal say
// the same thing in the same language: times with a 24-hour clock, the
// same in every locale; weekdays short and in the user's language.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <cstdint>

namespace TimeText {

// The pattern a time field shows its time in.
inline constexpr QStringView minutesPattern = u"HH:mm";

// "09:05".
QString minutes(QTime time);
// "09:05:30".
QString seconds(QTime time);
// "09:05", or "09:05:30" where the time has seconds.
QString minutesOrSeconds(QTime time);

// "Sun" in English, "So." in German.
QString weekday(QDate date);
// "Sunday" in English, "Sonntag" in German.
QString longWeekday(QDate date);
// "2027-03-28".
QString date(QDate date);

// "Sun 20:00": a day and the minutes on it.
QString weekdayAndMinutes(QDate date, QTime time);

// The minutes the computer's clock shows at a moment, in milliseconds since
// the epoch: the time a notification tells.
QString localMinutes(std::int64_t moment);

} // namespace TimeText
