/*
 * Formats times, dates and millisecond moments as text; weekday names follow the default locale,
 * while dates stay in ISO form.
 */
#include "timetext.h"

#include "clock.h"
#include "numbers.h"

#include <QLocale>

namespace TimeText {

QString minutes(QTime time)
{
    return time.toString(minutesPattern);
}

QString seconds(QTime time)
{
    return time.toString(u"HH:mm:ss");
}

QString minutesOrSeconds(QTime time)
{
    // 14:05:00 goes through minutes(), 14:05:09 becomes "14:05:09".
    return time.second() == 0 ? minutes(time) : seconds(time);
}

QString weekday(QDate date)
{
    return QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

QString longWeekday(QDate date)
{
    return QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat);
}

QString date(QDate date)
{
    return date.toString(Qt::ISODate);
}

QString weekdayAndMinutes(QDate date, QTime time)
{
    return weekday(date) + u' ' + minutes(time);
}

QString localMinutes(std::int64_t moment)
{
    // Rounding down puts -1 ms in second -1; truncation would give second 0.
    return minutes(Clock::readingAt(std::time_t(Numbers::floorDivide(moment, 1000))).timeOfDay);
}

} // namespace TimeText
