#include "reminders.h"

#include "beat.h"
#include "numbers.h"
#include "settingsstore.h"
#include "showntext.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <variant>
#include <vector>

namespace Reminders {

namespace {

using namespace Qt::StringLiterals;

// What keeps a stored entry from being a reminder, in a few words.
using EntryReading = std::variant<Reminder, QString>;

// The moments a reminder can be for: the years 0001 to 9999 in a city's
// clock, which lie within a day or two of them in UTC (from 0000-12-30T00:00Z
// to 10000-01-02T23:59:59.999Z); one further out was edited by hand, and no
// count of a wait reaches it.
constexpr std::int64_t firstMoment = -62'135'769'600'000;
constexpr std::int64_t lastMoment = 253'402'473'599'999;

// The moments ISO 8601 writes in four digits of year: the UTC years 0001
// to 9999.
constexpr std::int64_t firstIsoMoment = -62'135'596'800'000;
constexpr std::int64_t lastIsoMoment = 253'402'300'799'999;

// At least one digit, and nothing but the digits 0 to 9.
bool isNumber(QStringView text)
{
    return !text.isEmpty() && Numbers::allDigits(text);
}

// The moment in the one form the store writes ("2027-03-28T18:00:00.250Z"),
// read without a parser of every ISO 8601 form: ten thousand reminders are
// read at every start. Nothing for any other text, a day no calendar has
// included, which the full reading then judges.
std::optional<std::int64_t> readStoredMoment(QStringView text)
{
    if (text.size() != 24 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':' || text[19] != u'.' || text[23] != u'Z')
        return std::nullopt;
    const auto field = [text](qsizetype from, qsizetype size) {
        return Numbers::digitsValue(text.sliced(from, size), size);
    };
    const auto year = field(0, 4);
    const auto month = field(5, 2);
    const auto day = field(8, 2);
    const auto hour = field(11, 2);
    const auto minute = field(14, 2);
    const auto second = field(17, 2);
    const auto millisecond = field(20, 3);
    if (!year || !month || !day || !hour || !minute || !second || !millisecond || *year < 1 ||
        *hour > 23 || *minute > 59 || *second > 59 || !QDate::isValid(*year, *month, *day))
        return std::nullopt;
    return QDate(1970, 1, 1).daysTo(QDate(*year, *month, *day)) * DayLengths::millisecondsPerDay +
           *hour * 3'600'000 + *minute * 60'000 + *second * 1000 + *millisecond;
}

EntryReading readEntry(const QMap<QString, QString> &fields)
{
    if (!fields.contains(momentKey))
        return u"it has no moment"_s;
    const QString momentField = fields.value(momentKey);
    const auto moment = readMoment(momentField);
    if (!moment)
        return u"its moment '%1' is no date and time with its offset from UTC"_s.arg(momentField);
    if (*moment < firstMoment || *moment > lastMoment)
        return u"its moment '%1' lies outside the years 0001 to 9999"_s.arg(momentField);
    const QString countField = fields.value(countKey);
    const auto count = readCount(countField);
    if (!count)
        return u"its count '%1' is no count from 000 to 999.99"_s.arg(countField);
    const QString basisField = fields.value(basisKey);
    const auto basis = readBasis(basisField);
    if (!basis)
        return u"its basis '%1' is neither UTC nor BMT"_s.arg(basisField);
    return Reminder{*moment, *count, *basis, fields.value(textKey)};
}

void reportUnread(const QString &key, const QString &why)
{
    // All four values go into one arg call, which fills the places in a single pass, so a "%1"
    // inside a key or a stored value stays as it is.
    const QString line = u"tempelo: the reminder %1 in [%2] of %3 cannot be read: %4; it is kept "
                         u"as it is."_s.arg(key, section, SettingsStore::fileName(), why);
    qWarning("%s", qPrintable(ShownText::forTerminal(line)));
}

// The group's entries, each its fields by name; a key directly in the
// group, with no entry around it, is an entry of no fields.
QMap<QString, QMap<QString, QString>> entriesOf(const QSettings &store,
                                                QLatin1StringView group = section)
{
    QMap<QString, QMap<QString, QString>> entries;
    const QString prefix = group + u'/';
    const QStringList keys = store.allKeys();
    // QSettings gives an entry's keys one after the other, the entries
    // mostly in the order of the map: the entry of the key before is looked
    // at first, and one that sorts after every other is put at the end.
    auto entry = entries.end();
    for (const QString &key : keys) {
        if (!key.startsWith(prefix))
            continue;
        const QStringView inGroup = QStringView(key).sliced(prefix.size());
        const qsizetype slash = inGroup.indexOf(u'/');
        const QStringView name = slash < 0 ? inGroup : inGroup.first(slash);
        if (entry == entries.end() || entry.key() != name) {
            const QString entryName = name.toString();
            if (entries.isEmpty() || entries.lastKey() < entryName)
                entry = entries.insert(entries.end(), entryName, {});
            else if (entry = entries.find(entryName); entry == entries.end())
                entry = entries.insert(entryName, {});
        }
        if (slash >= 0)
            entry.value().insert(inGroup.sliced(slash + 1).toString(),
                                 SettingsStore::textOf(store.value(key)));
    }
    return entries;
}

// Where an entry's name puts it among those added: entries added later
// have higher numbers; a name a hand gave sorts after the numbers, by its
// text. Read once an entry, not at every comparison of a sort.
struct AddedPlace
{
    explicit AddedPlace(const QString &key) : name(&key) { value = key.toLongLong(&number); }

    const QString *name;
    bool number = false;
    qlonglong value = 0;
};

bool addedBefore(const AddedPlace &one, const AddedPlace &other)
{
    if (one.number != other.number)
        return one.number;
    return one.number && one.value != other.value ? one.value < other.value
                                                  : *one.name < *other.name;
}

// The highest number an entry is named by: a number past it was given by a
// hand, and counting on from it would run past what a number holds.
constexpr qlonglong highestKey = 999'999'999'999;

// A name of digits alone for a number past highestKey.
bool isPastHighestKey(const QString &key)
{
    bool number = false;
    const qlonglong value = key.toLongLong(&number);
    return isNumber(key) && (!number || value > highestKey);
}

// The number after the highest that names an entry, so that a new entry
// never takes the name of one a running copy has just read; once the
// highest is taken, the lowest number free.
QString unusedKey(const QStringList &taken)
{
    QSet<qlonglong> numbers;
    qlonglong highest = 0;
    for (const QString &key : taken) {
        bool number = false;
        const qlonglong value = key.toLongLong(&number);
        if (!number || value < 1 || value > highestKey)
            continue;
        numbers.insert(value);
        highest = std::max(highest, value);
    }
    qlonglong next = highest + 1;
    if (next > highestKey) {
        for (next = 1; numbers.contains(next); ++next) {
        }
    }
    return Numbers::numberText(next);
}

// Where the key is already in use, its four fields are overwritten.
void writeEntry(QSettings &settings, const QString &key, const Reminder &reminder,
                QLatin1StringView group = section)
{
    const QString prefix = group + u'/' + key + u'/';
    settings.setValue(prefix + momentKey, momentText(reminder.moment));
    settings.setValue(prefix + countKey, countText(reminder.centibeats));
    settings.setValue(prefix + basisKey, CountBasis::storedText(reminder.basis));
    settings.setValue(prefix + textKey, reminder.text);
}

// ", missed by 3 beats" after where or what, for a late one.
QString missedText(std::optional<int> missedBeats)
{
    if (!missedBeats)
        return {};
    return *missedBeats == 1 ? u", missed by 1 beat"_s
                             : u", missed by %1 beats"_s.arg(*missedBeats);
}

QString unwrittenText()
{
    return u"tempelo: the reminders could not be saved to %1"_s.arg(SettingsStore::fileName());
}

} // namespace

Reminder at(std::int64_t moment, const QString &text, Basis basis)
{
    return Reminder{moment, CountBasis::sharedCentibeats(moment, basis), basis, text};
}

QString momentText(std::int64_t moment)
{
    // Qt writes ISO 8601 for the UTC years 0001 to 9999 alone: 31 December
    // 9999 in Honolulu is 1 January 10000 in UTC.
    if (moment < firstIsoMoment || moment > lastIsoMoment)
        return QString::number(moment);
    const std::int64_t day = Numbers::floorDivide(moment, DayLengths::millisecondsPerDay);
    const std::int64_t inDay = moment - day * DayLengths::millisecondsPerDay;
    const QDate date = QDate(1970, 1, 1).addDays(day);
    // "2027-03-28T18:00:00.000Z", each field in its digits.
    QString text(24, u'0');
    QChar *const at = text.data();
    const auto put = [at](qsizetype end, std::int64_t value) {
        for (qsizetype place = end; value > 0; --place, value /= 10)
            at[place] = QChar(u'0' + int(value % 10));
    };
    put(3, date.year());
    at[4] = u'-';
    put(6, date.month());
    at[7] = u'-';
    put(9, date.day());
    at[10] = u'T';
    put(12, inDay / 3'600'000);
    at[13] = u':';
    put(15, inDay / 60'000 % 60);
    at[16] = u':';
    put(18, inDay / 1000 % 60);
    at[19] = u'.';
    put(22, inDay % 1000);
    at[23] = u'Z';
    return text;
}

std::optional<std::int64_t> readMoment(QStringView text)
{
    const QStringView digits = text.startsWith(u'-') ? text.sliced(1) : text;
    if (digits.size() <= 18 && isNumber(digits))
        return text.toLongLong();
    if (const auto moment = readStoredMoment(text))
        return moment;
    // Any other ISO 8601 form with its offset, as a hand may write it.
    const QDateTime moment = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!moment.isValid() || moment.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return moment.toMSecsSinceEpoch();
}

QString countText(int centibeats)
{
    return Numbers::centibeatText(centibeats, 3);
}

std::optional<int> readCount(QStringView text)
{
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.first(point);
    const QStringView hundredths = point < 0 ? QStringView() : text.sliced(point + 1);
    if (whole.size() > 3 || !isNumber(whole) ||
        (point >= 0 && (hundredths.size() > 2 || !isNumber(hundredths))))
        return std::nullopt;
    // "007.5" is seven beats and fifty hundredths.
    const int tail = hundredths.size() == 1 ? 10 : 1;
    return *Numbers::digitsValue(whole, whole.size()) * 100 +
           *Numbers::digitsValue(hundredths, hundredths.size()) * tail;
}

std::optional<Basis> readBasis(QStringView text)
{
    if (text == u"UTC")
        return Basis::Utc;
    if (text == u"BMT")
        return Basis::BielMeanTime;
    return std::nullopt;
}

Pending readPending(QSet<QString> *named)
{
    Pending read;
    QList<Stored> &pending = read.reminders;
    read.fault = SettingsStore::readWith([&](const QSettings &store) {
        const auto entries = entriesOf(store);
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
            EntryReading reading = readEntry(entry.value());
            if (isPastHighestKey(entry.key()))
                reading = u"its name is a number past %1, the highest a reminder is given"_s.arg(
                    Numbers::numberText(highestKey));
            if (const auto *why = std::get_if<QString>(&reading)) {
                if (!named || !named->contains(entry.key()))
                    reportUnread(entry.key(), *why);
                if (named)
                    named->insert(entry.key());
            } else {
                pending.append({entry.key(), std::get<Reminder>(reading)});
            }
        }
    });
    struct Place
    {
        std::int64_t moment;
        AddedPlace added;
        qsizetype index;
    };
    std::vector<Place> order;
    order.reserve(pending.size());
    for (qsizetype index = 0; index < pending.size(); ++index)
        order.push_back({pending[index].reminder.moment, AddedPlace(pending[index].key), index});
    std::sort(order.begin(), order.end(), [](const Place &one, const Place &other) {
        if (one.moment != other.moment)
            return one.moment < other.moment;
        return addedBefore(one.added, other.added);
    });
    QList<Stored> sorted;
    sorted.reserve(pending.size());
    for (const Place &place : order)
        sorted.append(std::move(pending[place.index]));
    pending = std::move(sorted);
    return read;
}

QList<Stored> read(QSet<QString> *named)
{
    return readPending(named).reminders;
}

std::optional<QString> add(const Reminder &reminder)
{
    QString key;
    const bool saved = SettingsStore::saveEdited([&](QSettings &settings) {
        settings.beginGroup(section);
        // Keys directly in the group count as taken too, since entriesOf would merge one with an
        // entry of the same name.
        const QStringList taken = settings.childGroups() + settings.childKeys();
        settings.endGroup();
        key = unusedKey(taken);
        writeEntry(settings, key, reminder);
    });
    if (saved)
        return key;
    qWarning("%s", qPrintable(unwrittenText()));
    return std::nullopt;
}

bool remove(const Stored &stored)
{
    const bool saved = removeAll({stored});
    if (!saved)
        qWarning("%s", qPrintable(unwrittenText()));
    return saved;
}

bool removeAll(const QList<Stored> &fired)
{
    if (fired.isEmpty())
        return true;
    return SettingsStore::saveEdited([&](QSettings &settings) {
        const auto entries = entriesOf(settings);
        for (const Stored &stored : fired) {
            const auto entry = entries.constFind(stored.key);
            if (entry == entries.cend())
                continue;
            const EntryReading reading = readEntry(entry.value());
            const auto *reminder = std::get_if<Reminder>(&reading);
            if (reminder && *reminder == stored.reminder)
                settings.remove(section + u'/' + stored.key);
        }
    });
}

bool keepShown(quint32 notification, const Reminder &reminder)
{
    const bool saved = SettingsStore::saveEdited([&](QSettings &settings) {
        settings.beginGroup(shownSection);
        QStringList kept = settings.childGroups();
        settings.endGroup();
        // The oldest go first: a notification left that long is one the
        // service has long forgotten.
        std::sort(kept.begin(), kept.end(), [](const QString &one, const QString &other) {
            return addedBefore(AddedPlace(one), AddedPlace(other));
        });
        for (qsizetype over = kept.size() - (shownKept - 1); over > 0; --over)
            settings.remove(shownSection + u'/' + kept.takeFirst());
        writeEntry(settings, QString::number(notification), reminder, shownSection);
    });
    return saved;
}

std::optional<Reminder> takeShown(quint32 notification)
{
    std::optional<Reminder> shown;
    const QString key = QString::number(notification);
    // Every notification of the desktop's that closes is told of: the
    // store is written only for one of ours.
    bool kept = false;
    SettingsStore::readWith(
        [&](const QSettings &store) { kept = entriesOf(store, shownSection).contains(key); });
    if (!kept)
        return std::nullopt;
    SettingsStore::saveEdited([&](QSettings &settings) {
        // Looked up again, because another running copy may have taken the entry since the check
        // above.
        const auto entries = entriesOf(settings, shownSection);
        const auto entry = entries.constFind(key);
        if (entry == entries.cend())
            return;
        const EntryReading reading = readEntry(entry.value());
        if (const auto *reminder = std::get_if<Reminder>(&reading))
            shown = *reminder;
        // An unreadable entry is removed as well, though the caller then gets nothing.
        settings.remove(shownSection + u'/' + key);
    });
    return shown;
}

QList<Firing> dueAt(const QList<Stored> &pending, std::int64_t now)
{
    QList<Firing> due;
    for (const Stored &stored : pending) {
        const std::int64_t late = now - stored.reminder.moment;
        if (late < 0)
            continue;
        std::optional<int> missedBeats;
        // Rounded up, so that a part of a beat counts as a whole one: at 86,400 ms to the beat,
        // 86,401 ms late gives 172,800 / 86,400 = 2, and exactly one beat gives 1.
        if (late > onTimeMargin)
            missedBeats = int(Numbers::floorDivide(late + beatMilliseconds - 1, beatMilliseconds));
        due.append({stored, missedBeats});
    }
    return due;
}

std::optional<std::int64_t> nextWake(const QList<Stored> &pending, std::int64_t now)
{
    std::optional<std::int64_t> next;
    for (const Stored &stored : pending) {
        const std::int64_t moment = stored.reminder.moment;
        // A moment equal to now is left to dueAt, which counts it as due, so for the same now each
        // reminder belongs to one of the two. The list need not be sorted.
        if (moment > now && (!next || moment < *next))
            next = moment;
    }
    return next;
}

FiringBatch batchOf(const QList<Firing> &due)
{
    const qsizetype together = std::max<qsizetype>(0, due.size() - shownEachAtOnce);
    return {due.sliced(together), due.first(together)};
}

QString togetherSummary(const QList<Firing> &together)
{
    const bool allMissed = std::all_of(together.cbegin(), together.cend(),
                                       [](const Firing &firing) { return firing.missedBeats; });
    // Grouped as the user reads a large number, the same in every locale.
    const QString count = QLocale(QLocale::English).toString(together.size());
    return allMissed ? u"and %1 more missed"_s.arg(count) : u"and %1 more"_s.arg(count);
}

QString togetherBody(const QList<Firing> &together)
{
    if (together.isEmpty())
        return {};
    const Firing &first = together.constFirst();
    return u"the first: "_s + summary(first.stored.reminder) + missedText(first.missedBeats);
}

Reminder snoozed(const Reminder &reminder, std::int64_t now)
{
    // The beat is counted on the reminder's basis, whose beats begin at
    // other milliseconds than UTC's; the count read then is the beat begun
    // or the nearest, as that basis counts, and never more than one ahead
    // of the beat begun.
    const std::int64_t lead = CountBasis::countedMoment(now, reminder.basis) - now;
    std::int64_t beat = Numbers::floorDivide(now + lead, beatMilliseconds);
    const std::int64_t begun = beat - Numbers::floorDivide(beat, 1000) * 1000;
    if (CountBasis::sharedCount(now, reminder.basis) != begun)
        ++beat;
    return at((beat + snoozeBeats) * beatMilliseconds - lead, reminder.text, reminder.basis);
}

QString summary(const Reminder &reminder)
{
    const QString count = u'@' + countText(reminder.centibeats);
    return reminder.text.isEmpty() ? count : count + u' ' + reminder.text;
}

QString body(const QString &localTime, const QString &city, std::optional<int> missedBeats)
{
    // No location chosen yet: the time alone, which the computer's clock
    // shows.
    const QString where = city.isEmpty() ? localTime : u"%1 in %2"_s.arg(localTime, city);
    return where + missedText(missedBeats);
}

} // namespace Reminders
