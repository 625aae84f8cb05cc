// Which location the windows select, from the texts the settings hold.
//
// The settings may hold anything: names of an earlier version, a hand edit,
// nothing at all. These rules decide what the setup dialog shows and what
// the start restores, so that the windows only carry them out.
#pragma once

#include <QString>

#include <optional>

namespace Choice {

struct Location
{
    QString continent;
    QString city;

    friend bool operator==(const Location &, const Location &) = default;
};

// What the setup dialog selects when it opens: the saved continent and
// city, Europe and Berlin for what was never saved. A continent the table
// does not know gives Europe and Berlin; a city that is not one of the
// continent's gives the continent's default city. Always a city of the
// table, in its continent.
Location whenSetupOpens(const QString &land, const QString &city);

// What the start restores. Restoring goes step by step and stops at the
// first saved name the table does not know, keeping what came before it:
// an unknown continent selects nothing, an unknown city keeps the
// continent with its default city, and neither restores the zone.
struct Restored
{
    // A name was saved, so the setup dialog is made, hidden, at the start.
    bool makesDialog = false;
    std::optional<QString> continent;
    std::optional<QString> city;
    std::optional<QString> zone;

    friend bool operator==(const Restored &, const Restored &) = default;
};
Restored atStart(const QString &land, const QString &city, const QString &zone);

} // namespace Choice
