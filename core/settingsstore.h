// The user's saved location, kept between runs in the per-user settings.
//
// On Linux the store is the file Brennaforge.conf in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), group [Tempelo],
// keys land (continent), city and zone (offset in minutes), and beside them
// basis (the count's basis, UTC or BMT) and chime (the hundred beats' chime,
// on or off). Every value is a
// text and comes back exactly as it was written. QSettings reads the file
// and makes its every byte; AtomicReplace puts a new one in its place.
#pragma once

#include <QString>

#include <functional>

class QSettings;
class QVariant;

namespace SettingsStore {

// Where the settings live: the organisation's own file, group Tempelo.
inline constexpr auto organization = QLatin1StringView("Brennaforge");
inline constexpr auto section = QLatin1StringView("Tempelo");

inline constexpr auto continentKey = QLatin1StringView("land");
inline constexpr auto cityKey = QLatin1StringView("city");
inline constexpr auto offsetKey = QLatin1StringView("zone");
// The Meet window's cities, as MeetingRows::savedText writes them (the
// cities alone as Places::savedText does, where no row has a name or
// other hours), and the size the user gave the window ("760x610").
inline constexpr auto meetKey = QLatin1StringView("meet");
inline constexpr auto meetSizeKey = QLatin1StringView("meetsize");
inline constexpr auto basisKey = QLatin1StringView("basis");
// Whether the tray's "Chime every hundred beats" is checked (chime.h).
inline constexpr auto chimeKey = QLatin1StringView("chime");

// The settings file's path.
QString fileName();

// What kept the store from being read, when something did.
enum class ReadFault {
    None,
    // The file is there but cannot be read (its permissions, say).
    CannotRead,
    // Something other than a regular file is in its place: a folder, a FIFO.
    NotAFile,
};

// The saved location's texts, each empty when nothing is stored or when
// the store cannot be read.
struct Saved
{
    QString continent;
    QString city;
    QString offset;
    ReadFault fault = ReadFault::None;
};
// Reads the continent, city and offset. Reading never creates anything. Something other
// than a regular file in the store's place (a folder, a FIFO), or a link to
// one, is never opened and reads as nothing stored, with its fault.
Saved readLocation();

// Removes what a save cut off by a kill left: beside the store its draft,
// which no later read must mistake for settings, and in every place a save
// may make its scratch folder (scratchfolder.h) that folder, which holds a
// full copy of the settings. Called at the start, before the location is
// read; waits at most a moment for a save of another copy still running.
void removeLeftovers();

// The stored text of a key, or the empty text when nothing is stored.
// Reading never creates anything.
QString read(QLatin1StringView key);

// Writes the continent, city and offset, in this order, and puts them on disk
// together before returning, so that a second running copy never reads a
// mixture of two locations. Everything else the file holds stays, in the
// form QSettings writes it. A link in the store's place stays a link and
// its target is written; something other than a regular file there is not
// replaced. On failure the earlier file stays as it was, a warning goes to
// standard error, and false is returned. A save cut off at any moment, by a
// crash or a kill, leaves the earlier file or the new one, whole, and
// nothing beside it (see atomicreplace.h for a kill of the whole session).
bool saveLocation(const QString &continent, const QString &city, const QString &offset);

// Writes one key's text, as saveLocation writes its three and with the
// same guarantees.
bool save(QLatin1StringView name, const QString &text);

// A change of the file's keys, made through QSettings on a copy of the file.
using Edit = std::function<void(QSettings &)>;

// Makes the edit and puts the file in place as saveLocation does, whole or
// not at all; the edit runs on the file as it is at that moment, so that a
// change another running copy has just saved is not lost. False when the
// earlier file stays as it was. Writes no warning: the caller names what
// was not saved.
bool saveEdited(const Edit &edit);

// Hands the store, opened for reading, to the reader, as readLocation reads
// it: never a FIFO or a folder in the store's place. The reader is not
// called where the store cannot be read, and the fault tells why.
ReadFault readWith(const std::function<void(const QSettings &)> &reader);

// A stored value as the one text the user meant: one edited by hand as
// "a, b", which QSettings reads as a list, is that text again.
QString textOf(const QVariant &value);

} // namespace SettingsStore
