#include "countbasis.h"
#include "reminders.h"
#include "storename.h"
#include "tempstore.h"
#include "utcmoment.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Reminders::Reminder;
using Reminders::Stored;

// Milliseconds since the epoch of a moment written in UTC.
std::int64_t ms(const QString &isoUtc)
{
    // Widened before the multiplication, so the product is worked out in 64 bits whatever the
    // width of std::time_t.
    return std::int64_t(utcMoment(isoUtc)) * 1000;
}

// The same with milliseconds added, for moments between whole seconds.
std::int64_t ms(const QString &isoUtc, std::int64_t plus)
{
    return ms(isoUtc) + plus;
}

// Pairs a reminder with a key without touching the store. With no basis given, at() puts the
// reminder on UTC.
Stored pending(const QString &key, const QString &isoUtc, const QString &text)
{
    return {key, Reminders::at(ms(isoUtc), text)};
}

// Keeps the order of the firings, so comparing the keys checks the order as well.
QStringList keysOf(const QList<Reminders::Firing> &firings)
{
    QStringList keys;
    for (const Reminders::Firing &firing : firings)
        keys.append(firing.stored.key);
    return keys;
}

QStringList keysOf(const QList<Stored> &stored)
{
    QStringList keys;
    for (const Stored &one : stored)
        keys.append(one.key);
    return keys;
}

// The standup at @750 on the first summer day in Berlin, 20:00 there; a
// second one later that day; and one at the same moment as the first.
const QList<Stored> day = {
    pending(u"1"_s, u"2027-03-28T18:00:00Z"_s, u"Standup"_s),
    pending(u"2"_s, u"2027-03-28T18:00:00Z"_s, u"Review"_s),
    pending(u"3"_s, u"2027-03-28T21:36:00Z"_s, u"Call home"_s),
};

} // namespace

class TestReminders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void reminderCountsTheSharedCountOfItsMoment_data();
    void reminderCountsTheSharedCountOfItsMoment();
    void momentTextsAreRead_data();
    void momentTextsAreRead();
    void momentTextsWithoutOneMomentAreRefused_data();
    void momentTextsWithoutOneMomentAreRefused();
    void storedMomentsAreQtsIsoText();
    void countTextsComeBack_data();
    void countTextsComeBack();
    void countTextsOutOfRangeAreRefused_data();
    void countTextsOutOfRangeAreRefused();

    void addedReminderComesBackWhole_data();
    void addedReminderComesBackWhole();
    void reminderIsStoredInItsOwnGroupWithItsBasis();
    void remindersComeBackInTheOrderOfTheirMoments();
    void handBrokenEntryIsSkippedWithOneLineAndKept_data();
    void handBrokenEntryIsSkippedWithOneLineAndKept();
    void newEntryNeverTakesAHandWrittenName();
    void newEntryNeverRunsPastAHandWrittenNumber_data();
    void newEntryNeverRunsPastAHandWrittenNumber();
    void firedReminderIsRemovedAndTheOthersStay();
    void firedRemindersAreRemovedInOneWrite();
    void reminderChangedMeanwhileIsNotRemoved();
    void nothingIsReadFromAnEmptyStore();
    void shownReminderIsKeptByItsNotificationUntilTaken();
    void onlyTheNewestShownRemindersAreKept();

    void dueRemindersAtAMoment_data();
    void dueRemindersAtAMoment();
    void nextWake_data();
    void nextWake();
    void snoozeSetsTheReminderTenBeatsAfterTheAction_data();
    void snoozeSetsTheReminderTenBeatsAfterTheAction();
    void manyDueAtOnceAreShownAFewEachAndTheRestTogether_data();
    void manyDueAtOnceAreShownAFewEachAndTheRestTogether();
    void firedRemindersAreRemovedInOneWriteAndTheOthersStay();
    void notificationTexts_data();
    void notificationTexts();
    void bodyWithoutASavedCityIsTheTimeAlone();

private:
    std::unique_ptr<TempStore> m_store;
    QString storeFile() const { return m_store->folder() + u'/' + storeName; }
    // Replaces the whole file. It is closed when the function returns, so the contents are written
    // out before Reminders reads them. A failed check here ends only this helper: the test counts
    // as failed, but its caller goes on.
    void writeStoreFile(const QByteArray &contents) const
    {
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
};

void TestReminders::init()
{
    m_store = std::make_unique<TempStore>();
}

void TestReminders::reminderCountsTheSharedCountOfItsMoment_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<Reminders::Basis>("basis");
    QTest::addColumn<int>("centibeats");
    using Reminders::Basis;
    QTest::newRow("@750, 20:00 in Berlin in summer")
        << u"2027-03-28T18:00:00Z"_s << Basis::Utc << 75000;
    QTest::newRow("midnight UTC is @000") << u"2027-03-29T00:00:00Z"_s << Basis::Utc << 0;
    QTest::newRow("hundredths of a beat") << u"2027-03-28T13:00:00Z"_s << Basis::Utc << 54167;
    QTest::newRow("@750 on Biel Mean Time is 17:00 UTC")
        << u"2027-03-28T17:00:00Z"_s << Basis::BielMeanTime << 75000;
    QTest::newRow("midnight UTC on Biel Mean Time")
        << u"2027-03-29T00:00:00Z"_s << Basis::BielMeanTime << 4166;
}

void TestReminders::reminderCountsTheSharedCountOfItsMoment()
{
    QFETCH(QString, moment);
    QFETCH(Reminders::Basis, basis);
    QFETCH(int, centibeats);
    const Reminder reminder = Reminders::at(ms(moment), u"Standup"_s, basis);
    QCOMPARE(reminder.moment, ms(moment));
    QCOMPARE(reminder.centibeats, centibeats);
    QCOMPARE(reminder.basis, basis);
    // Ten beats later it is on the same basis, on the whole beat ten after
    // the one read then.
    const Reminder again = Reminders::snoozed(reminder, ms(moment));
    QCOMPARE(again.basis, basis);
    QCOMPARE(again.centibeats, (CountBasis::sharedCount(ms(moment), basis) + 10) % 1000 * 100);
    QCOMPARE(reminder.text, u"Standup"_s);
}

void TestReminders::momentTextsAreRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("moment");
    QTest::newRow("as the store writes it")
        << u"2027-03-28T18:00:00.000Z"_s << qint64(ms(u"2027-03-28T18:00:00Z"_s));
    QTest::newRow("to the millisecond")
        << u"2027-03-28T18:00:00.250Z"_s << qint64(ms(u"2027-03-28T18:00:00Z"_s, 250));
    QTest::newRow("with an offset from UTC")
        << u"2027-03-28T20:00:00+02:00"_s << qint64(ms(u"2027-03-28T18:00:00Z"_s));
    QTest::newRow("milliseconds since the epoch")
        << u"1806256800000"_s << qint64(ms(u"2027-03-28T18:00:00Z"_s));
    // 31 December 9999, 23:00 in Honolulu.
    QTest::newRow("a UTC year past 9999, as milliseconds")
        << u"253402333200000"_s << qint64(253402333200000);
}

void TestReminders::momentTextsAreRead()
{
    QFETCH(QString, text);
    QFETCH(qint64, moment);
    QCOMPARE(Reminders::readMoment(text), std::optional<std::int64_t>(moment));
    // Whichever form was read, the text written for its moment must lead back to the same moment,
    // milliseconds included.
    QCOMPARE(Reminders::readMoment(Reminders::momentText(moment)),
             std::optional<std::int64_t>(moment));
}

void TestReminders::momentTextsWithoutOneMomentAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a local time, without its offset") << u"2027-03-28T20:00:00"_s;
    QTest::newRow("a date alone") << u"2027-03-28"_s;
    QTest::newRow("a count") << u"@750"_s;
    QTest::newRow("nothing") << QString();
    QTest::newRow("a day no calendar has") << u"2027-02-30T20:00:00Z"_s;
    QTest::newRow("a day no calendar has, as the store writes") << u"2027-02-29T20:00:00.000Z"_s;
    QTest::newRow("a minute past the hour's last") << u"2027-03-28T20:60:00.000Z"_s;
    QTest::newRow("the year 0000") << u"0000-12-31T20:00:00.000Z"_s;
    QTest::newRow("digits of another script") << u"٢٠٢٧-03-28T20:00:00.000Z"_s;
    QTest::newRow("milliseconds past what a number holds") << u"99999999999999999999"_s;
}

void TestReminders::momentTextsWithoutOneMomentAreRefused()
{
    QFETCH(QString, text);
    QCOMPARE(Reminders::readMoment(text), std::nullopt);
}

void TestReminders::storedMomentsAreQtsIsoText()
{
    // The store's moments are written and read without QDateTime, which
    // ten thousand of them would wait on; they are its ISO 8601 text to the
    // character, from the first millisecond of the year 0001 to the last of
    // 9999, and read back to the millisecond.
    QList<qint64> moments = {-62'135'596'800'000,
                             253'402'300'799'999,
                             -1,
                             0,
                             ms(u"2000-02-29T23:59:59Z"_s, 999),
                             ms(u"1900-03-01T00:00:00Z"_s),
                             ms(u"0400-02-29T12:00:00Z"_s, 5)};
    // A spread over the years between, the same every run.
    quint64 next = 88172645463325252u;
    for (int step = 0; step < 2000; ++step) {
        next ^= next << 13;
        next ^= next >> 7;
        next ^= next << 17;
        moments.append(-62'135'596'800'000 + qint64(next % 315'537'897'600'000u));
    }
    for (const qint64 moment : moments) {
        const QString qts =
            QDateTime::fromMSecsSinceEpoch(moment, Qt::UTC).toString(Qt::ISODateWithMs);
        QCOMPARE(Reminders::momentText(moment), qts);
        QCOMPARE(Reminders::readMoment(qts), std::optional<std::int64_t>(moment));
    }
    // Outside those years, the milliseconds.
    QCOMPARE(Reminders::momentText(-62'135'596'800'001), u"-62135596800001"_s);
    QCOMPARE(Reminders::momentText(253'402'300'800'000), u"253402300800000"_s);
}

void TestReminders::countTextsComeBack_data()
{
    QTest::addColumn<int>("centibeats");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole beats") << 75000 << u"750"_s;
    QTest::newRow("three digits always") << 700 << u"007"_s;
    QTest::newRow("hundredths") << 54167 << u"541.67"_s;
    // The fraction is left out when it is zero and has two digits otherwise: 750 centibeats are
    // 7.5 beats, written 007.50.
    QTest::newRow("tenths keep their second digit") << 750 << u"007.50"_s;
    QTest::newRow("the last hundredth of a day") << 99999 << u"999.99"_s;
}

void TestReminders::countTextsComeBack()
{
    QFETCH(int, centibeats);
    QFETCH(QString, text);
    QCOMPARE(Reminders::countText(centibeats), text);
    QCOMPARE(Reminders::readCount(text), std::optional<int>(centibeats));
}

void TestReminders::countTextsOutOfRangeAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a thousand") << u"1000"_s;
    QTest::newRow("below nought") << u"-1"_s;
    QTest::newRow("thousandths") << u"750.125"_s;
    QTest::newRow("with its @") << u"@750"_s;
    QTest::newRow("a comma") << u"541,67"_s;
    QTest::newRow("a point with nothing after it") << u"750."_s;
    QTest::newRow("a point with nothing before it") << u".50"_s;
    QTest::newRow("digits of another script") << u"٧٥٠"_s;
    QTest::newRow("a space") << u"750 "_s;
    QTest::newRow("nothing") << QString();
}

void TestReminders::countTextsOutOfRangeAreRefused()
{
    QFETCH(QString, text);
    QCOMPARE(Reminders::readCount(text), std::nullopt);
}

void TestReminders::addedReminderComesBackWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a word") << u"Standup"_s;
    QTest::newRow("no text") << QString();
    QTest::newRow("a comma, which QSettings reads as a list") << u"Standup, then lunch"_s;
    QTest::newRow("letters of other scripts") << u"Café – 会議"_s;
    QTest::newRow("a group's brackets and an equals sign") << u"[Tempelo] a=b"_s;
}

void TestReminders::addedReminderComesBackWhole()
{
    QFETCH(QString, text);
    // The 250 ms show that the stored moment keeps its milliseconds, which whole seconds would not
    // reveal.
    const Reminder reminder = Reminders::at(ms(u"2027-03-28T18:00:00Z"_s, 250), text);
    const auto key = Reminders::add(reminder);
    QVERIFY(key);
    // The round brackets around the braces are needed: without them the preprocessor would take
    // the comma inside as one between the arguments of QCOMPARE.
    QCOMPARE(Reminders::read(), QList<Stored>({{*key, reminder}}));
}

void TestReminders::reminderIsStoredInItsOwnGroupWithItsBasis()
{
    m_store->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    QVERIFY(Reminders::add(Reminders::at(ms(u"2027-03-28T18:00:00Z"_s), u"Standup"_s)));
    // Reads the file without going through Reminders, so the names and the written forms are
    // checked themselves. A round trip through add() and read() would still pass if both changed
    // together.
    const QSettings written(storeFile(), QSettings::IniFormat);
    QCOMPARE(written.childGroups(), QStringList({u"Tempelo"_s, u"TempeloReminders"_s}));
    QCOMPARE(written.value(u"TempeloReminders/1/moment"_s), u"2027-03-28T18:00:00.000Z"_s);
    QCOMPARE(written.value(u"TempeloReminders/1/count"_s), u"750"_s);
    QCOMPARE(written.value(u"TempeloReminders/1/basis"_s), u"UTC"_s);
    QCOMPARE(written.value(u"TempeloReminders/1/text"_s), u"Standup"_s);
    // The location stays as it was.
    QCOMPARE(m_store->stored(u"city"_s), u"Berlin"_s);
}

void TestReminders::remindersComeBackInTheOrderOfTheirMoments()
{
    // Added out of order: the later one first, then two at one moment.
    const QStringList texts = {u"Call home"_s, u"Standup"_s, u"Review"_s};
    const QList<std::int64_t> moments = {ms(u"2027-03-28T21:36:00Z"_s),
                                         ms(u"2027-03-28T18:00:00Z"_s),
                                         ms(u"2027-03-28T18:00:00Z"_s)};
    // The entries get their names in the order they are added, so the later moment has the first
    // name. Sorting by name would put Call home first; sorting by moment puts it last and leaves
    // Standup before Review, as they were added.
    for (int i = 0; i < texts.size(); ++i)
        QVERIFY(Reminders::add(Reminders::at(moments[i], texts[i])));
    QStringList read;
    for (const Stored &stored : Reminders::read())
        read.append(stored.reminder.text);
    QCOMPARE(read, QStringList({u"Standup"_s, u"Review"_s, u"Call home"_s}));
}

void TestReminders::handBrokenEntryIsSkippedWithOneLineAndKept_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("why");
    QTest::newRow("no moment") << QByteArray("7\\count=750\n7\\basis=UTC\n7\\text=Lunch\n")
                               << u"it has no moment"_s;
    QTest::newRow("a local time")
        << QByteArray("7\\moment=2027-03-28T20:00:00\n7\\count=750\n7\\basis=UTC\n")
        << u"its moment '2027-03-28T20:00:00' is no date and time with its offset from UTC"_s;
    QTest::newRow("a count past 999")
        << QByteArray("7\\moment=2027-03-28T18:00:00Z\n7\\count=1750\n7\\basis=UTC\n")
        << u"its count '1750' is no count from 000 to 999.99"_s;
    QTest::newRow("an unknown basis")
        << QByteArray("7\\moment=2027-03-28T18:00:00Z\n7\\count=750\n7\\basis=CET\n")
        << u"its basis 'CET' is neither UTC nor BMT"_s;
    QTest::newRow("no basis") << QByteArray("7\\moment=2027-03-28T18:00:00Z\n7\\count=750\n")
                              << u"its basis '' is neither UTC nor BMT"_s;
    QTest::newRow("a key with no entry around it")
        << QByteArray("7=2027-03-28T18:00:00Z\n") << u"it has no moment"_s;
    QTest::newRow("a millisecond before any city's clock writes the year 0001")
        << QByteArray("7\\moment=-62135769600001\n7\\count=000\n7\\basis=UTC\n")
        << u"its moment '-62135769600001' lies outside the years 0001 to 9999"_s;
    QTest::newRow("the first moment after any city's clock writes the year 9999")
        << QByteArray("7\\moment=253402473600000\n7\\count=000\n7\\basis=UTC\n")
        << u"its moment '253402473600000' lies outside the years 0001 to 9999"_s;
    QTest::newRow("a moment of a year far past 9999")
        << QByteArray("7\\moment=999999999999999999\n7\\count=750\n7\\basis=UTC\n")
        << u"its moment '999999999999999999' lies outside the years 0001 to 9999"_s;
    QTest::newRow("a moment of a year far before 0001")
        << QByteArray("7\\moment=-999999999999999999\n7\\count=750\n7\\basis=UTC\n")
        << u"its moment '-999999999999999999' lies outside the years 0001 to 9999"_s;
    QTest::newRow("a control character, shown escaped")
        << QByteArray("7\\moment=\"\\x1b[2J\"\n") << u"its moment '\\x1b[2J' is no date"_s;
}

void TestReminders::handBrokenEntryIsSkippedWithOneLineAndKept()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, why);
    // Entry 1 is whole and stands beside the broken one, to show that a bad entry does not stop
    // the rest from being read.
    writeStoreFile("[TempeloReminders]\n"
                   "1\\moment=2027-03-28T18:00:00.000Z\n1\\count=750\n1\\basis=UTC\n"
                   "1\\text=Standup\n" +
                   entry);
    // The fixed text is escaped because it holds brackets and a path. The pattern is tied to the
    // start of the message but not to its end, so a row may give just the beginning of the reason.
    const QRegularExpression line(
        u"^"_s + QRegularExpression::escape(
                     u"tempelo: the reminder 7 in [TempeloReminders] of %1 cannot be read: "_s.arg(
                         storeFile()) +
                     why));
    // The expectation has to be set before the call that warns, and it covers one message. Each
    // read() below therefore needs its own, and the test fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, line);
    QCOMPARE(keysOf(Reminders::read()), QStringList{u"1"_s});

    // Adding and removing others leaves the broken entry as it was.
    QSettings before(storeFile(), QSettings::IniFormat);
    // The fields are copied out now, before remove() and add() change the file, to be compared
    // with what is there afterwards.
    before.beginGroup(u"TempeloReminders/7"_s);
    QMap<QString, QVariant> brokenFields;
    for (const QString &key : before.allKeys())
        brokenFields.insert(key, before.value(key));
    before.endGroup();
    // Covers the row in which 7 is a plain key: the group then has no fields, and the value would
    // go unchecked. In the other rows this is an invalid QVariant both times.
    const QVariant bareKey = before.value(u"TempeloReminders/7"_s);

    QTest::ignoreMessage(QtWarningMsg, line);
    const QList<Stored> read = Reminders::read();
    QVERIFY(Reminders::remove(read.constFirst()));
    QVERIFY(Reminders::add(Reminders::at(ms(u"2027-03-29T18:00:00Z"_s), u"Again"_s)));

    QSettings after(storeFile(), QSettings::IniFormat);
    after.beginGroup(u"TempeloReminders/7"_s);
    QMap<QString, QVariant> keptFields;
    for (const QString &key : after.allKeys())
        keptFields.insert(key, after.value(key));
    after.endGroup();
    QCOMPARE(keptFields, brokenFields);
    QCOMPARE(after.value(u"TempeloReminders/7"_s), bareKey);
    QTest::ignoreMessage(QtWarningMsg, line);
    // Entry 1 is gone and the new one has been added, so one readable entry is left; the broken
    // one is still passed over with its warning.
    QCOMPARE(Reminders::read().size(), 1);
}

void TestReminders::newEntryNeverTakesAHandWrittenName()
{
    // Neither moment can be read, but the names are taken all the same. The new name is one past
    // the highest number, 12, and a name that is no number, such as lunch, does not get in the
    // way.
    writeStoreFile("[TempeloReminders]\n12\\moment=now\nlunch\\moment=later\n");
    QCOMPARE(Reminders::add(Reminders::at(ms(u"2027-03-28T18:00:00Z"_s), u"Standup"_s)),
             std::optional<QString>(u"13"_s));
}

void TestReminders::newEntryNeverRunsPastAHandWrittenNumber_data()
{
    // Keys of entries that are whole reminders but for their names.
    QTest::addColumn<QStringList>("handWritten");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("the highest number a count holds")
        << QStringList{u"3"_s, u"9223372036854775807"_s} << QStringList{u"9223372036854775807"_s}
        << QStringList{u"4"_s, u"5"_s};
    QTest::newRow("digits past what a number holds")
        << QStringList{u"99999999999999999999"_s} << QStringList{u"99999999999999999999"_s}
        << QStringList{u"1"_s, u"2"_s};
    // A reminder still, after which the lowest numbers free are taken.
    QTest::newRow("the highest a reminder is given")
        << QStringList{u"1"_s, u"999999999999"_s} << QStringList() << QStringList{u"2"_s, u"3"_s};
}

void TestReminders::newEntryNeverRunsPastAHandWrittenNumber()
{
    QFETCH(QStringList, handWritten);
    QFETCH(QStringList, named);
    QFETCH(QStringList, added);
    QByteArray entries("[TempeloReminders]\n");
    for (const QString &key : handWritten) {
        const QByteArray name = key.toLatin1();
        entries += name + "\\moment=2027-03-28T18:00:00.000Z\n" + name + "\\count=750\n" + name +
                   "\\basis=UTC\n" + name + "\\text=By hand\n";
    }
    writeStoreFile(entries);
    for (const QString &key : added) {
        QCOMPARE(Reminders::add(Reminders::at(ms(u"2027-03-29T18:00:00Z"_s), key)),
                 std::optional<QString>(key));
    }
    for (const QString &key : named) {
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(u"^tempelo: the reminder %1 in \\[TempeloReminders\\] .* its name "
                               u"is a number past 999999999999, the highest a reminder is given; "
                               u"it is kept as it is\\.$"_s.arg(key)));
    }
    QStringList kept;
    for (const Stored &stored : Reminders::read())
        kept.append(stored.key + u'=' + stored.reminder.text);
    QStringList expected;
    for (const QString &key : handWritten) {
        if (!named.contains(key))
            expected.append(key + u"=By hand"_s);
    }
    for (const QString &key : added)
        expected.append(key + u'=' + key);
    QCOMPARE(kept, expected);
    // The one named stays as it was written.
    QSettings after(storeFile(), QSettings::IniFormat);
    for (const QString &key : named)
        QCOMPARE(after.value(u"TempeloReminders/%1/text"_s.arg(key)), u"By hand"_s);
}

void TestReminders::firedRemindersAreRemovedInOneWrite()
{
    for (const Stored &stored : day)
        QVERIFY(Reminders::add(stored.reminder));
    QVERIFY(Reminders::add(Reminders::at(ms(u"2027-03-29T18:00:00Z"_s), u"Tomorrow"_s)));
    const QList<Stored> read = Reminders::read();
    QCOMPARE(keysOf(read), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    // Another running copy has set entry 2 anew since it was read.
    {
        QSettings other(storeFile(), QSettings::IniFormat);
        other.setValue(u"TempeloReminders/2/text"_s, u"Changed"_s);
    }
    const QList<Stored> fired = read.first(3);
    QVERIFY(Reminders::removeAll(fired));
    Reminder changed = day.at(1).reminder;
    changed.text = u"Changed"_s;
    QCOMPARE(Reminders::read(), QList<Stored>({{u"2"_s, changed}, read.at(3)}));
    // Removing them again, as a second copy that fired them too would,
    // changes nothing.
    QVERIFY(Reminders::removeAll(fired));
    QCOMPARE(Reminders::read(), QList<Stored>({{u"2"_s, changed}, read.at(3)}));
}

void TestReminders::firedReminderIsRemovedAndTheOthersStay()
{
    for (const Stored &stored : day)
        QVERIFY(Reminders::add(stored.reminder));
    const QList<Stored> read = Reminders::read();
    // Holds because the store was empty: add() named the entries 1, 2 and 3, the keys written by
    // hand in day.
    QCOMPARE(keysOf(read), keysOf(day));
    QVERIFY(Reminders::remove(read.at(1)));
    QCOMPARE(Reminders::read(), QList<Stored>({read.at(0), read.at(2)}));
    // Removing it again, as a second copy that fired it too would, changes
    // nothing.
    QVERIFY(Reminders::remove(read.at(1)));
    QCOMPARE(Reminders::read(), QList<Stored>({read.at(0), read.at(2)}));
}

void TestReminders::reminderChangedMeanwhileIsNotRemoved()
{
    const auto key = Reminders::add(day.at(0).reminder);
    QVERIFY(key);
    // Another copy removed it and the next one took its name.
    QVERIFY(Reminders::remove({*key, day.at(0).reminder}));
    // With the store empty again the numbering starts over, so a different reminder now has the
    // old key.
    QCOMPARE(Reminders::add(day.at(2).reminder), key);
    // The key matches but the reminder does not. remove() reports success and leaves the entry
    // alone, so a copy of the program with an old list cannot delete a newer reminder.
    QVERIFY(Reminders::remove({*key, day.at(0).reminder}));
    QCOMPARE(Reminders::read(), QList<Stored>({{*key, day.at(2).reminder}}));
}

void TestReminders::nothingIsReadFromAnEmptyStore()
{
    QCOMPARE(Reminders::read(), QList<Stored>());
    // Reading alone must not create the file.
    QVERIFY(!QFile::exists(storeFile()));
}

void TestReminders::dueRemindersAtAMoment_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QStringList>("due");
    QTest::addColumn<QList<int>>("missedBeats");
    // -1: on time.
    const std::int64_t standup = ms(u"2027-03-28T18:00:00Z"_s);
    QTest::newRow("before the first moment")
        << qint64(standup - 1) << QStringList() << QList<int>();
    QTest::newRow("two at one moment, on time")
        << qint64(standup) << QStringList({u"1"_s, u"2"_s}) << QList<int>({-1, -1});
    // The margin itself still counts as on time; one millisecond more, in the next row, makes the
    // reminder missed.
    QTest::newRow("woken a moment late, still on time")
        << qint64(standup + Reminders::onTimeMargin) << QStringList({u"1"_s, u"2"_s})
        << QList<int>({-1, -1});
    // A beat that has begun counts as a whole one, so a reminder just past the margin is missed by
    // 1 and not by 0.
    QTest::newRow("stopped across the moment: missed by a beat begun")
        << qint64(standup + Reminders::onTimeMargin + 1) << QStringList({u"1"_s, u"2"_s})
        << QList<int>({1, 1});
    // Exactly three beats stay 3: part beats are rounded up, but nothing is added to whole ones.
    QTest::newRow("missed by exactly three beats")
        << qint64(standup + 3 * Reminders::beatMilliseconds) << QStringList({u"1"_s, u"2"_s})
        << QList<int>({3, 3});
    // From 18:00 to 21:40:19.2 are 13219.2 s, and 13219.2 / 86.4 = 153 beats. From 21:36 are 259.2
    // s, or 3 beats.
    QTest::newRow("off through both, each missed by its own beats")
        << qint64(ms(u"2027-03-28T21:40:19.200Z"_s)) << QStringList({u"1"_s, u"2"_s, u"3"_s})
        << QList<int>({153, 153, 3});
    // A thousand beats are one day. The third reminder came 3 h 36 min later than the others,
    // which is 150 beats, so it is missed by 850.
    QTest::newRow("the next start, a day later")
        << qint64(standup + 1000 * Reminders::beatMilliseconds)
        << QStringList({u"1"_s, u"2"_s, u"3"_s}) << QList<int>({1000, 1000, 850});
}

void TestReminders::dueRemindersAtAMoment()
{
    QFETCH(qint64, now);
    QFETCH(QStringList, due);
    QFETCH(QList<int>, missedBeats);
    const QList<Reminders::Firing> firings = Reminders::dueAt(day, now);
    // A mismatch ends the test here, so the loop below can index missedBeats and day by the
    // firings. The due reminders are the first ones of day because day is in the order of the
    // moments.
    QCOMPARE(keysOf(firings), due);
    for (int i = 0; i < firings.size(); ++i) {
        const std::optional<int> missed =
            missedBeats[i] < 0 ? std::nullopt : std::optional<int>(missedBeats[i]);
        QCOMPARE(firings[i].missedBeats, missed);
        QCOMPARE(firings[i].stored, day.at(i));
    }
}

void TestReminders::nextWake_data()
{
    QTest::addColumn<QList<Stored>>("pending");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<std::optional<std::int64_t>>("wake");
    const std::int64_t standup = ms(u"2027-03-28T18:00:00Z"_s);
    const std::int64_t call = ms(u"2027-03-28T21:36:00Z"_s);
    QTest::newRow("nothing pending")
        << QList<Stored>() << qint64(standup) << std::optional<std::int64_t>();
    QTest::newRow("the first moment ahead")
        << day << qint64(standup - 1) << std::optional<std::int64_t>(standup);
    QTest::newRow("added out of order, the earliest")
        << QList<Stored>({day.at(2), day.at(0)}) << qint64(standup - 1)
        << std::optional<std::int64_t>(standup);
    // A moment equal to now is not ahead any more, while dueAt already counts it as due. Between
    // the two no reminder is left out, and a wake-up is not set again for the moment just handled.
    QTest::newRow("at the moment, the next one after it")
        << day << qint64(standup) << std::optional<std::int64_t>(call);
    QTest::newRow("all passed") << day << qint64(call) << std::optional<std::int64_t>();
}

void TestReminders::nextWake()
{
    QFETCH(QList<Stored>, pending);
    QFETCH(qint64, now);
    QFETCH(std::optional<std::int64_t>, wake);
    QCOMPARE(Reminders::nextWake(pending, now), wake);
}

void TestReminders::snoozeSetsTheReminderTenBeatsAfterTheAction_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<Reminders::Basis>("basis");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("summary");
    using Reminders::Basis;
    // The action clicked a while after the notification came, at @752.08.
    QTest::newRow("during @752 on UTC, at @762")
        << u"2027-03-28T18:03:00Z"_s << Basis::Utc << u"2027-03-28T18:17:16.800Z"_s
        << u"@762 Standup"_s;
    QTest::newRow("at @543.60 on UTC, which reads @544, at @554")
        << u"2027-03-28T13:02:47Z"_s << Basis::Utc << u"2027-03-28T13:17:45.600Z"_s
        << u"@554 Standup"_s;
    QTest::newRow("during @543 on Biel Mean Time, at its @553")
        << u"2027-03-28T12:02:12Z"_s << Basis::BielMeanTime << u"2027-03-28T12:16:19.200Z"_s
        << u"@553 Standup"_s;
    QTest::newRow("in the day's last beat, read @000, at the next day's @010")
        << u"2027-03-28T23:59:50Z"_s << Basis::Utc << u"2027-03-29T00:14:24Z"_s
        << u"@010 Standup"_s;
}

void TestReminders::snoozeSetsTheReminderTenBeatsAfterTheAction()
{
    QFETCH(QString, clicked);
    QFETCH(Reminders::Basis, basis);
    QFETCH(QString, moment);
    QFETCH(QString, summary);
    const Reminder standup = Reminders::at(ms(u"2027-03-28T18:00:00Z"_s), u"Standup"_s, basis);
    const Reminder again = Reminders::snoozed(standup, ms(clicked));
    QCOMPARE(Reminders::momentText(again.moment),
             QDateTime::fromString(moment, Qt::ISODateWithMs).toString(Qt::ISODateWithMs));
    QCOMPARE(again.text, u"Standup"_s);
    QCOMPARE(again.basis, basis);
    QCOMPARE(Reminders::summary(again), summary);
    QCOMPARE(Reminders::dueAt({{u"1"_s, again}}, again.moment - 1), QList<Reminders::Firing>());
}

void TestReminders::manyDueAtOnceAreShownAFewEachAndTheRestTogether_data()
{
    QTest::addColumn<int>("due");
    QTest::addColumn<qint64>("late");
    QTest::addColumn<QStringList>("each");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    const qint64 onTime = 0;
    const qint64 missedByFive = 5 * Reminders::beatMilliseconds;
    QTest::newRow("one, on its own")
        << 1 << onTime << QStringList({u"1"_s}) << QString() << QString();
    QTest::newRow("as many as are shown each, none together")
        << 4 << missedByFive << QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}) << QString()
        << QString();
    QTest::newRow("one more, on time: the first told of together")
        << 5 << onTime << QStringList({u"2"_s, u"3"_s, u"4"_s, u"5"_s}) << u"and 1 more"_s
        << u"the first: @750 Standup 1"_s;
    QTest::newRow("ten thousand missed: the latest four, and 9,996 more")
        << 10'000 << missedByFive << QStringList({u"9997"_s, u"9998"_s, u"9999"_s, u"10000"_s})
        << u"and 9,996 more missed"_s << u"the first: @750 Standup 1, missed by 5 beats"_s;
}

void TestReminders::manyDueAtOnceAreShownAFewEachAndTheRestTogether()
{
    QFETCH(int, due);
    QFETCH(qint64, late);
    QFETCH(QStringList, each);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    const std::int64_t standup = ms(u"2027-03-28T18:00:00Z"_s);
    QList<Stored> pending;
    for (int key = 1; key <= due; ++key)
        pending.append({QString::number(key), Reminders::at(standup, u"Standup %1"_s.arg(key))});
    const Reminders::FiringBatch batch =
        Reminders::batchOf(Reminders::dueAt(pending, standup + late));
    QCOMPARE(keysOf(batch.each), each);
    QCOMPARE(batch.together.size() + batch.each.size(), due);
    QCOMPARE(batch.together.isEmpty(), summary.isEmpty());
    if (batch.together.isEmpty())
        return;
    QCOMPARE(batch.together.constFirst().stored.key, u"1"_s);
    QCOMPARE(Reminders::togetherSummary(batch.together), summary);
    QCOMPARE(Reminders::togetherBody(batch.together), body);
}

void TestReminders::firedRemindersAreRemovedInOneWriteAndTheOthersStay()
{
    for (const Stored &stored : day)
        QVERIFY(Reminders::add(stored.reminder));
    const QList<Stored> read = Reminders::read();
    QCOMPARE(keysOf(read), keysOf(day));
    // The first changed meanwhile by another copy: it stays, as remove()
    // leaves it.
    const Stored changed{read.at(0).key, day.at(2).reminder};
    QVERIFY(Reminders::removeAll({changed, read.at(1)}));
    QCOMPARE(Reminders::read(), QList<Stored>({read.at(0), read.at(2)}));
    QVERIFY(Reminders::removeAll({read.at(0), read.at(2)}));
    QCOMPARE(Reminders::read(), QList<Stored>());
    // Nothing fired writes nothing.
    QVERIFY(Reminders::removeAll({}));
}

void TestReminders::notificationTexts_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("text");
    // -1 stands for a reminder that was on time; the test turns it into an empty optional.
    QTest::addColumn<int>("missedBeats");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::newRow("on time") << u"2027-03-28T18:00:00Z"_s << u"Standup"_s << -1 << u"@750 Standup"_s
                             << u"20:00 in Berlin"_s;
    // Without a text the summary ends right after the count, with no space behind it.
    QTest::newRow("no text") << u"2027-03-28T18:00:00Z"_s << QString() << -1 << u"@750"_s
                             << u"20:00 in Berlin"_s;
    // The body is made from the time and city passed to it and not from the moment, so it is the
    // same here although the moment is five hours earlier.
    QTest::newRow("hundredths") << u"2027-03-28T13:00:00Z"_s << u"Lunch"_s << -1
                                << u"@541.67 Lunch"_s << u"20:00 in Berlin"_s;
    QTest::newRow("missed by a beat")
        << u"2027-03-28T18:00:00Z"_s << u"Standup"_s << 1 << u"@750 Standup"_s
        << u"20:00 in Berlin, missed by 1 beat"_s;
    QTest::newRow("missed by beats")
        << u"2027-03-28T18:00:00Z"_s << u"Standup"_s << 42 << u"@750 Standup"_s
        << u"20:00 in Berlin, missed by 42 beats"_s;
}

void TestReminders::notificationTexts()
{
    QFETCH(QString, moment);
    QFETCH(QString, text);
    QFETCH(int, missedBeats);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    const std::optional<int> missed =
        missedBeats < 0 ? std::nullopt : std::optional<int>(missedBeats);
    QCOMPARE(Reminders::summary(Reminders::at(ms(moment), text)), summary);
    QCOMPARE(Reminders::body(u"20:00"_s, u"Berlin"_s, missed), body);
}

void TestReminders::bodyWithoutASavedCityIsTheTimeAlone()
{
    QCOMPARE(Reminders::body(u"20:00"_s, QString(), std::nullopt), u"20:00"_s);
    QCOMPARE(Reminders::body(u"20:00"_s, QString(), 2), u"20:00, missed by 2 beats"_s);
}

void TestReminders::shownReminderIsKeptByItsNotificationUntilTaken()
{
    const Reminder standup = Reminders::at(ms(u"2027-03-28T18:00:00Z"_s), u"Standup"_s);
    const Reminder review = Reminders::at(ms(u"2027-03-28T19:00:00Z"_s), u"Review"_s);
    // The first argument is the notification's id, by which a later action finds its reminder
    // again.
    QVERIFY(Reminders::keepShown(7, standup));
    QVERIFY(Reminders::keepShown(8, review));
    // Kept apart from the pending ones: a shown reminder fires no more.
    QCOMPARE(Reminders::read(), QList<Stored>());
    QCOMPARE(Reminders::takeShown(7), std::optional<Reminder>(standup));
    // Taking a reminder also removes it, so a second action on the same notification finds
    // nothing.
    QCOMPARE(Reminders::takeShown(7), std::nullopt);
    QCOMPARE(Reminders::takeShown(9), std::nullopt);
    QCOMPARE(Reminders::takeShown(8), std::optional<Reminder>(review));
}

void TestReminders::onlyTheNewestShownRemindersAreKept()
{
    const Reminder standup = Reminders::at(ms(u"2027-03-28T18:00:00Z"_s), u"Standup"_s);
    // Keeps one more than the limit. The ids rise in the order of keeping, so 1 is the oldest and
    // the one to be dropped, while 2 and the last must still be there.
    for (quint32 notification = 1; notification <= Reminders::shownKept + 1; ++notification)
        QVERIFY(Reminders::keepShown(notification, standup));
    QCOMPARE(Reminders::takeShown(1), std::nullopt);
    QCOMPARE(Reminders::takeShown(2), std::optional<Reminder>(standup));
    QCOMPARE(Reminders::takeShown(Reminders::shownKept + 1), std::optional<Reminder>(standup));
}

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
