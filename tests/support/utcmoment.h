// A moment written as an ISO date and time in UTC, as the tests' tables
// give the moments they work out with Python's zoneinfo.
#pragma once

#include <QDateTime>
#include <QString>

#include <ctime>

inline std::time_t utcMoment(const QString &isoUtc)
{
    const QDateTime moment = QDateTime::fromString(isoUtc, Qt::ISODate);
    Q_ASSERT(moment.isValid());
    return std::time_t(moment.toSecsSinceEpoch());
}
