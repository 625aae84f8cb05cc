// The location the whole program works with: the continent, the city and
// the offset, restored from the settings at the start and confirmed
// by the setup window's OK. The windows and the terminal modes read it from
// here only; nothing else reads or writes the saved location.
#pragma once

#include "locations.h"
#include "settingsstore.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

class CurrentLocation : public QObject
{
    Q_OBJECT

public:
    explicit CurrentLocation(QObject *parent = nullptr);

    // Names to select in the setup window, continent first; an empty name
    // is not selected.
    using Selection = Locations::Place;

    // Restores the saved location. The settings may hold anything (names
    // of an earlier version, a hand edit, nothing), so restoring goes step
    // by step and stops at the first saved name the table does not know,
    // keeping what came before it: an unknown continent restores nothing,
    // an unknown city keeps the continent, and neither restores the offset.
    // Gives the names restored, for the setup window to select.
    Selection restore();
    // Whether the settings held a continent or a city at the last restore,
    // whether the table knows it or not.
    bool namesSaved() const { return m_namesSaved; }
    // What kept the settings from being read at the last restore, if
    // anything did.
    SettingsStore::ReadFault readFault() const { return m_readFault; }

    // What the setup window selects when it opens: the saved continent and
    // city, or the table's defaults for what was never saved or is unknown.
    // Always a city of the table, in its continent. The settings are read
    // again at every opening: a location that another running copy has
    // saved since is the one Setup shows, every time it opens.
    Selection setupSelection() const;

    // The user's choice: the city's offset (kept as it is when the
    // table has no such city), then the continent, city and offset saved.
    // False when the save failed; the location holds for this run all the
    // same.
    bool confirm(const QString &continent, const QString &city);

    // A city of the table for this run only, as the command line names it,
    // counted by its own clock; false, changing nothing, for a name that is
    // no city of the table.
    bool choose(QStringView city);
    // The time zone of a city chosen for this run; none for the saved
    // location, which is counted by the computer's clock as the window
    // counts it.
    std::optional<QByteArray> timeZone() const { return m_timeZone; }

    // As restore, touching nothing in the settings folder: a draft that a
    // killed save left there stays for the windows' next start to remove.
    // For the terminal modes, which only look at the saved location.
    Selection restoreReadOnly();

    // Whether an offset was restored or confirmed: until then there is no
    // count to show.
    bool isKnown() const { return m_offset.has_value(); }
    // The offset as saved, "0" until one is restored or confirmed.
    QString offsetText() const { return m_offset ? m_offset->text : QStringLiteral("0"); }
    // Its value in minutes east of UTC, 0 until one is restored or
    // confirmed; nothing when the text is no number.
    std::optional<double> offsetMinutes() const { return m_offset ? m_offset->minutes : 0.0; }
    // The names restored or confirmed; empty when none was.
    QString continent() const { return m_continent; }
    QString city() const { return m_city; }

Q_SIGNALS:
    // An offset was restored or confirmed, also one held already.
    void offsetChanged();

private:
    void setOffset(const QString &offset);

    QString m_continent;
    QString m_city;
    std::optional<QByteArray> m_timeZone;
    // The offset as saved, and its value when the text is a number.
    struct Offset
    {
        QString text;
        std::optional<double> minutes;
    };
    std::optional<Offset> m_offset;
    bool m_namesSaved = false;
    SettingsStore::ReadFault m_readFault = SettingsStore::ReadFault::None;
};
