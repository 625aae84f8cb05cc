/*
 * Tests when the next chime is due, what its summary says and which stored setting turns it on.
 * Chimes come at the whole hundreds of beats, 2 hours 24 minutes apart, counted from midnight on
 * the chosen basis. Moments go in as ISO text, become milliseconds since the epoch, and the one
 * Chime::nextMoment finds is checked as text, by its summary and by the shared count.
 */
#include "chime.h"

#include <QDateTime>
#include <QTest>

using namespace Qt::StringLiterals;

using CountBasis::Basis;

namespace {

std::int64_t milliseconds(const QString &isoUtc)
{
    // The Z at the end of each text makes Qt read it as UTC; without it the moment would depend on
    // the computer's zone.
    const QDateTime moment = QDateTime::fromString(isoUtc, Qt::ISODate);
    Q_ASSERT(moment.isValid());
    return moment.toMSecsSinceEpoch();
}

} // namespace

class TestChime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextChimeOnTheBasis_data();
    void nextChimeOnTheBasis();
    void onOnlyWhenStoredSo_data();
    void onOnlyWhenStoredSo();
};

void TestChime::nextChimeOnTheBasis_data()
{
    QTest::addColumn<QString>("nowUtc");
    QTest::addColumn<Basis>("basis");
    QTest::addColumn<QString>("chimeUtc");
    QTest::addColumn<QString>("summary");
    QTest::newRow("just past @500 on UTC: @600 at 14:24 UTC")
        << u"2027-01-10T12:00:00.001Z"_s << Basis::Utc << u"2027-01-10T14:24:00.000Z"_s
        << u"@600"_s;
    // The chime has to lie after now, or one just reached would be found again at once.
    QTest::newRow("at a hundred itself: the one after")
        << u"2027-01-10T14:24:00.000Z"_s << Basis::Utc << u"2027-01-10T16:48:00.000Z"_s
        << u"@700"_s;
    QTest::newRow("a millisecond before a hundred: that one")
        << u"2027-01-10T14:23:59.999Z"_s << Basis::Utc << u"2027-01-10T14:24:00.000Z"_s
        << u"@600"_s;
    QTest::newRow("late on UTC: @000 at UTC's midnight")
        << u"2027-01-10T23:00:00.000Z"_s << Basis::Utc << u"2027-01-11T00:00:00.000Z"_s
        << u"@000"_s;
    QTest::newRow("on Biel Mean Time the hundreds come an hour before UTC's")
        << u"2027-01-10T12:00:00.000Z"_s << Basis::BielMeanTime << u"2027-01-10T13:24:00.000Z"_s
        << u"@600"_s;
    // 20:00 UTC is 21:00 in Biel, 875 beats; 900 is 21:36 there, an hour earlier by UTC.
    QTest::newRow("@900 on Biel Mean Time") << u"2027-01-10T20:00:00.000Z"_s << Basis::BielMeanTime
                                            << u"2027-01-10T20:36:00.000Z"_s << u"@900"_s;
    QTest::newRow("Biel's midnight at 23:00 UTC: @000")
        << u"2027-01-10T22:30:00.000Z"_s << Basis::BielMeanTime << u"2027-01-10T23:00:00.000Z"_s
        << u"@000"_s;
    // The milliseconds are negative here. Cutting -3600000 / 8640000 toward zero and going one
    // hundred on would give 02:24, not midnight.
    QTest::newRow("before the epoch too") << u"1969-12-31T23:00:00.000Z"_s << Basis::Utc
                                          << u"1970-01-01T00:00:00.000Z"_s << u"@000"_s;
}

void TestChime::nextChimeOnTheBasis()
{
    QFETCH(QString, nowUtc);
    QFETCH(Basis, basis);
    QFETCH(QString, chimeUtc);
    QFETCH(QString, summary);
    const std::int64_t chime = Chime::nextMoment(milliseconds(nowUtc), basis);
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(chime, Qt::UTC).toString(Qt::ISODateWithMs), chimeUtc);
    QCOMPARE(Chime::summary(chime, basis), summary);
    // The count the world shares there, on that basis, is the whole hundred.
    QCOMPARE(CountBasis::sharedCentibeats(chime, basis), summary.mid(1).toInt() * 100);
}

void TestChime::onOnlyWhenStoredSo_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("on");
    QTest::newRow("checked") << u"on"_s << true;
    QTest::newRow("unchecked") << u"off"_s << false;
    // A null string, a setting with no value yet, counts as off.
    QTest::newRow("never chosen") << QString() << false;
    QTest::newRow("edited by hand into something else") << u"yes"_s << false;
}

void TestChime::onOnlyWhenStoredSo()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    QCOMPARE(Chime::isOn(stored), on);
}

QTEST_GUILESS_MAIN(TestChime)
#include "tst_chime.moc"
