// The day lines of the Meet window: for each city a strip of its day
// around the moment, every strip on the same scale and the same instants,
// so that one upright line is one moment in every city. The geometry is
// here, in plain numbers, for the widget to paint and a test to measure.
#pragma once

#include "countbasis.h"
#include "daylengths.h"
#include "places.h"
#include "workinghours.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace DayLine {

// A day, the moment at its middle.
inline constexpr std::int64_t shownLength = DayLengths::millisecondsPerDay;

// What the strips show: the moment, the width they are drawn in, in
// pixels, and the basis whole beats are counted on.
struct View
{
    std::int64_t moment = 0;
    double width = 0;
    CountBasis::Basis basis = CountBasis::Basis::Utc;
};

// The first instant shown, at x 0.
std::int64_t firstShown(const View &view);
// Where an instant falls, from 0 at the left to the width at the right.
double xOf(const View &view, std::int64_t at);
// The instant at x, to the nearest whole beat of the count the world
// shares on the view's basis, as a click or a drag moves the moment.
std::int64_t momentAt(const View &view, double x);

struct Stretch
{
    double from = 0;
    double to = 0;

    friend bool operator==(const Stretch &, const Stretch &) = default;
};

struct HourMark
{
    double x = 0;
    // The local hour, "00" to "23".
    int hour = 0;

    friend bool operator==(const HourMark &, const HourMark &) = default;
};

// One city's strip.
struct Strip
{
    // Between 22:00 and 07:00 there, as the rows call it night.
    QList<Stretch> night;
    // Inside the city's working hours.
    QList<Stretch> working;
    // Every local hour's start within the view.
    QList<HourMark> hours;
    // For a screen reader: "Berlin: working hours 09:00-17:00; 20:00,
    // outside".
    QString spoken;
};

// The strip of a place with its hours, under its label ("Design team
// (Berlin)").
Strip stripOf(const Places::Place &place, const WorkingHours::Hours &hours, const QString &label,
              const View &view);

// Stretches of the view from intervals of instants.
QList<Stretch> stretchesOf(const QList<WorkingHours::Interval> &intervals, const View &view);

} // namespace DayLine
