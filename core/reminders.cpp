#include "reminders.h"

#include "beat.h"
#include "numbers.h"
#include "settingsstore.h"
#include "showntext.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <variant>

namespace Reminders {

namespace {

using namespace Qt::StringLiterals;

// What keeps a stored entry from being a reminder, in a few words.
using EntryReading = std::variant<Reminder, QString>;

EntryReading readEntry(const QMap<QString, QString> &fields)
{
    if (!fields.contains(momentKey))
        return u"it has no moment"_s;
    const QString momentField = fields.value(momentKey);
    const auto moment = readMoment(momentField);
    if (!moment)
        return u"its moment '%1' is no date and time with its offset from UTC"_s.arg(momentField);
    // Set in a city's clock of the years 0001 to 9999, a moment lies within
    // a day or two of them in UTC; one further out was edited by hand, and
    // no count of a wait reaches it.
    constexpr std::int64_t dayMilliseconds = 86'400'000;
    const std::int64_t earliest = QDate(1970, 1, 1).daysTo(QDate(1, 1, 1)) * dayMilliseconds;
    const std::int64_t latest = QDate(1970, 1, 1).daysTo(QDate(9999, 12, 31)) * dayMilliseconds;
    if (*moment < earliest - 2 * dayMilliseconds || *moment >= latest + 3 * dayMilliseconds)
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
    for (const QString &key : keys) {
        if (!key.startsWith(prefix))
            continue;
        const QString inGroup = key.sliced(prefix.size());
        const qsizetype slash = inGroup.indexOf(u'/');
        if (slash < 0) {
            entries[inGroup];
            continue;
        }
        entries[inGroup.first(slash)][inGroup.sliced(slash + 1)] =
            SettingsStore::textOf(store.value(key));
    }
    return entries;
}

// Entries added later have higher numbers; a name a hand gave sorts after
// the numbers, by its text.
bool addedBefore(const QString &one, const QString &other)
{
    bool oneNumber = false;
    bool otherNumber = false;
    const qlonglong oneValue = one.toLongLong(&oneNumber);
    const qlonglong otherValue = other.toLongLong(&otherNumber);
    if (oneNumber != otherNumber)
        return oneNumber;
    return oneNumber && oneValue != otherValue ? oneValue < otherValue : one < other;
}

// The number after the highest that names an entry, so that a new entry
// never takes the name of one a running copy has just read.
QString unusedKey(const QStringList &taken)
{
    qlonglong highest = 0;
    for (const QString &key : taken)
        highest = std::max(highest, key.toLongLong());
    return Numbers::numberText(highest + 1);
}

void writeEntry(QSettings &settings, const QString &key, const Reminder &reminder,
                QLatin1StringView group = section)
{
    const QString prefix = group + u'/' + key + u'/';
    settings.setValue(prefix + momentKey, momentText(reminder.moment));
    settings.setValue(prefix + countKey, countText(reminder.centibeats));
    settings.setValue(prefix + basisKey, CountBasis::storedText(reminder.basis));
    settings.setValue(prefix + textKey, reminder.text);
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
    const QString text =
        QDateTime::fromMSecsSinceEpoch(moment, Qt::UTC).toString(Qt::ISODateWithMs);
    // Qt writes ISO 8601 for the UTC years 0001 to 9999 alone: 31 December
    // 9999 in Honolulu is 1 January 10000 in UTC.
    return text.isEmpty() ? QString::number(moment) : text;
}

std::optional<std::int64_t> readMoment(QStringView text)
{
    static const QRegularExpression milliseconds(u"^-?[0-9]{1,18}$"_s);
    if (milliseconds.match(text).hasMatch())
        return text.toLongLong();
    const QDateTime moment = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!moment.isValid() || moment.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return moment.toMSecsSinceEpoch();
}

QString countText(int centibeats)
{
    const QString whole = Numbers::numberText(centibeats / 100).rightJustified(3, u'0');
    if (centibeats % 100 == 0)
        return whole;
    return whole + u'.' + Numbers::numberText(centibeats % 100).rightJustified(2, u'0');
}

std::optional<int> readCount(QStringView text)
{
    static const QRegularExpression count(u"^([0-9]{1,3})(?:\\.([0-9]{1,2}))?$"_s);
    const QRegularExpressionMatch match = count.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString hundredths = match.captured(2).leftJustified(2, u'0');
    return match.captured(1).toInt() * 100 + hundredths.toInt();
}

std::optional<Basis> readBasis(QStringView text)
{
    if (text == u"UTC")
        return Basis::Utc;
    if (text == u"BMT")
        return Basis::BielMeanTime;
    return std::nullopt;
}

QList<Stored> read(QSet<QString> *named)
{
    QList<Stored> pending;
    SettingsStore::readWith([&](const QSettings &store) {
        const auto entries = entriesOf(store);
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
            const EntryReading reading = readEntry(entry.value());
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
    std::stable_sort(pending.begin(), pending.end(), [](const Stored &one, const Stored &other) {
        if (one.reminder.moment != other.reminder.moment)
            return one.reminder.moment < other.reminder.moment;
        return addedBefore(one.key, other.key);
    });
    return pending;
}

std::optional<QString> add(const Reminder &reminder)
{
    QString key;
    const bool saved = SettingsStore::saveEdited([&](QSettings &settings) {
        settings.beginGroup(section);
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
    const bool saved = SettingsStore::saveEdited([&](QSettings &settings) {
        const auto entries = entriesOf(settings);
        const auto entry = entries.constFind(stored.key);
        if (entry == entries.cend())
            return;
        const EntryReading reading = readEntry(entry.value());
        const auto *reminder = std::get_if<Reminder>(&reading);
        if (reminder && *reminder == stored.reminder)
            settings.remove(section + u'/' + stored.key);
    });
    if (!saved)
        qWarning("%s", qPrintable(unwrittenText()));
    return saved;
}

bool keepShown(quint32 notification, const Reminder &reminder)
{
    const bool saved = SettingsStore::saveEdited([&](QSettings &settings) {
        settings.beginGroup(shownSection);
        QStringList kept = settings.childGroups();
        settings.endGroup();
        // The oldest go first: a notification left that long is one the
        // service has long forgotten.
        std::sort(kept.begin(), kept.end(), addedBefore);
        for (qsizetype over = kept.size() - (shownKept - 1); over > 0; --over)
            settings.remove(shownSection + u'/' + kept.takeFirst());
        writeEntry(settings, QString::number(notification), reminder, shownSection);
    });
    if (!saved)
        qWarning("%s", qPrintable(unwrittenText()));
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
        const auto entries = entriesOf(settings, shownSection);
        const auto entry = entries.constFind(key);
        if (entry == entries.cend())
            return;
        const EntryReading reading = readEntry(entry.value());
        if (const auto *reminder = std::get_if<Reminder>(&reading))
            shown = *reminder;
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
        if (moment > now && (!next || moment < *next))
            next = moment;
    }
    return next;
}

Reminder snoozed(const Reminder &reminder, std::int64_t now)
{
    return at(now + snoozeBeats * beatMilliseconds, reminder.text, reminder.basis);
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
    if (!missedBeats)
        return where;
    return where + (*missedBeats == 1 ? u", missed by 1 beat"_s
                                      : u", missed by %1 beats"_s.arg(*missedBeats));
}

} // namespace Reminders
