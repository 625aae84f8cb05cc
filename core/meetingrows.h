// What the user gives each row of the Meet window besides its city: a
// person's or a team's name ("Design team" for Berlin) and the hours that
// city works, kept with the cities under the Meet window's key.
//
// The kept text is the cities' as Places::savedText writes them, a row
// with a name or other hours followed by ";name=" and ";hours=" fields:
// "Berlin;name=Design%20team;hours=08:00-16:00|New York". A name is
// percent-encoded, so that no separator, quote or control character in it
// can change how the text reads back; a text kept by an older version
// (cities alone) reads as before, every row at the standard hours.
#pragma once

#include "meetplan.h"
#include "places.h"
#include "workinghours.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace MeetingRows {

struct Row
{
    Places::Place place;
    // The user's, as safeName leaves it; empty for none.
    QString name;
    WorkingHours::Hours hours;

    friend bool operator==(const Row &, const Row &) = default;
};

// The rows kept, as Places::savedPlaces reads the cities: the saved
// location alone where nothing is kept or a city is no longer a place; a
// city kept twice counts once, with its first name and hours.
QList<Row> savedRows(const QString &savedText, const Places::Place &savedLocation);
QString savedText(const QList<Row> &rows);

// The places of the rows, in order.
QList<Places::Place> placesOf(const QList<Row> &rows);

// A name as the user typed it, made safe to keep and show: control
// characters and line breaks left out, runs of spaces as one, trimmed, and
// at most 60 characters.
QString safeName(QStringView typed);
inline constexpr qsizetype longestName = 60;

// "Design team (Berlin)", or the city alone without a name.
QString labelOf(const Row &row);

// The copy line with each row's label for its city: "2027-03-28@750 (18:00
// UTC): Design team (Berlin) Sun 20:00 · New York Sun 14:00". The plan's
// rows are the rows', in order.
QString copyLine(MeetPlan::Plan plan, const QList<Row> &rows);

} // namespace MeetingRows
