#include "wallclockwait.h"

#include "clock.h"

#include <QDateTime>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <limits>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/timerfd.h>
#include <unistd.h>

using namespace std::chrono_literals;
using std::chrono::system_clock;

// The terminal modes' one wait, as far as a test without root can drive
// it: the moment passing, an end signal, a reader that goes. A clock set
// and a change of the computer's time zone need root; the terminal's and
// the meeting's process tests make them under libfaketime.
class TestWallClockWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void endsWhenTheMomentComes_data();
    void endsWhenTheMomentComes();
    void endSignalEndsTheWait();
    void readerGoneEndsTheWait();
    void alarmForAPassedMomentFiresAtOnce();
    void alarmTakesEveryYearsMoments_data();
    void alarmTakesEveryYearsMoments();
    void waitForAFarMomentLastsUntilTheEnd_data();
    void waitForAFarMomentLastsUntilTheEnd();

private:
    // SIGUSR1 stands in for the end signals, blocked as the terminal modes
    // block theirs, so that the test's own end is not at stake.
    sigset_t m_endSignals;
};

void TestWallClockWait::initTestCase()
{
    sigemptyset(&m_endSignals);
    sigaddset(&m_endSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &m_endSignals, nullptr);
}

void TestWallClockWait::cleanupTestCase()
{
    pthread_sigmask(SIG_UNBLOCK, &m_endSignals, nullptr);
}

void TestWallClockWait::endsWhenTheMomentComes_data()
{
    QTest::addColumn<int>("milliseconds");

    QTest::newRow("a moment that has passed") << -1000;
    QTest::newRow("the moment now") << 0;
    QTest::newRow("a moment a fifth of a second ahead") << 200;
    QTest::newRow("a moment a second and a half ahead") << 1500;
}

void TestWallClockWait::endsWhenTheMomentComes()
{
    QFETCH(int, milliseconds);

    WallClockWait wait(m_endSignals);
    QVERIFY(!wait.setUpFailure());
    const system_clock::time_point moment =
        system_clock::now() + std::chrono::milliseconds(milliseconds);
    QCOMPARE(wait.wait(moment), WallClockWait::Woke::MomentCame);
    QVERIFY(system_clock::now() >= moment);
}

void TestWallClockWait::endSignalEndsTheWait()
{
    WallClockWait wait(m_endSignals);
    // Sent before the wait, as one that comes while the line is written:
    // it waits, blocked, for the wait to take it.
    pthread_kill(pthread_self(), SIGUSR1);
    QCOMPARE(wait.wait(system_clock::now() + 1h), WallClockWait::Woke::EndSignal);
    const timespec noTime{};
    QCOMPARE(sigtimedwait(&m_endSignals, nullptr, &noTime), SIGUSR1);
}

void TestWallClockWait::readerGoneEndsTheWait()
{
    int ends[2];
    QCOMPARE(pipe2(ends, O_CLOEXEC), 0);
    const auto [readEnd, writeEnd] = ends;
    WallClockWait wait(m_endSignals, {.timeZone = false, .reader = writeEnd});
    const system_clock::time_point soon = system_clock::now() + 100ms;
    QCOMPARE(wait.wait(soon), WallClockWait::Woke::MomentCame);
    ::close(readEnd);
    QCOMPARE(wait.wait(system_clock::now() + 1h), WallClockWait::Woke::ReaderGone);
    ::close(writeEnd);
}

void TestWallClockWait::alarmForAPassedMomentFiresAtOnce()
{
    // A timer set to nothing would never fire: the tray's item would then
    // stand still after a renewal that came late.
    WallClockAlarm alarm;
    QVERIFY(alarm.isValid());
    const system_clock::time_point now = system_clock::now();
    alarm.setFor(now - 1s, now);
    pollfd fired{alarm.descriptor(), POLLIN, 0};
    QCOMPARE(::poll(&fired, 1, 10'000), 1);
    alarm.take();
    QCOMPARE(::poll(&fired, 1, 0), 0);
}

namespace {

std::int64_t utcMoment(const char *isoUtc)
{
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();
}

} // namespace

void TestWallClockWait::alarmTakesEveryYearsMoments_data()
{
    QTest::addColumn<std::int64_t>("moment");
    QTest::addColumn<std::int64_t>("longest");

    const auto soon = Clock::millisecondsOf(system_clock::now()) + 5000;
    const std::int64_t day = WallClockAlarm::longestAlarm.count();
    QTest::newRow("five seconds ahead: that long") << soon << std::int64_t(5001);
    QTest::newRow("the last moment nanoseconds since 1970 reach")
        << utcMoment("2262-04-11T23:47:16.854Z") << day;
    QTest::newRow("the day after it") << utcMoment("2262-04-12T00:00:00.000Z") << day;
    QTest::newRow("2263") << utcMoment("2263-01-01T12:00:00.000Z") << day;
    QTest::newRow("2400") << utcMoment("2400-01-01T00:00:00.000Z") << day;
    QTest::newRow("the last moment of 9999") << utcMoment("9999-12-31T23:59:59.999Z") << day;
    QTest::newRow("the end of a 64-bit count of milliseconds")
        << std::numeric_limits<std::int64_t>::max() << day;
}

void TestWallClockWait::alarmTakesEveryYearsMoments()
{
    QFETCH(std::int64_t, moment);
    QFETCH(std::int64_t, longest);

    // A moment past what the clock's type holds must wait, not fire at once
    // (or never): the alarm's time left lies within the wait asked for.
    WallClockAlarm alarm;
    QVERIFY(alarm.isValid());
    alarm.setFor(moment, system_clock::now());
    itimerspec left{};
    QCOMPARE(timerfd_gettime(alarm.descriptor(), &left), 0);
    const std::int64_t leftMilliseconds =
        std::int64_t(left.it_value.tv_sec) * 1000 + left.it_value.tv_nsec / 1'000'000;
    QVERIFY2(leftMilliseconds > longest - 1000 && leftMilliseconds <= longest,
             qPrintable(QString::number(leftMilliseconds)));
}

void TestWallClockWait::waitForAFarMomentLastsUntilTheEnd_data()
{
    QTest::addColumn<std::int64_t>("moment");

    QTest::newRow("2263") << utcMoment("2263-01-01T12:00:00.000Z");
    QTest::newRow("2400") << utcMoment("2400-01-01T00:00:00.000Z");
    QTest::newRow("the last moment of 9999") << utcMoment("9999-12-31T23:59:59.999Z");
}

void TestWallClockWait::waitForAFarMomentLastsUntilTheEnd()
{
    QFETCH(std::int64_t, moment);

    WallClockWait wait(m_endSignals);
    QVERIFY(!wait.setUpFailure());
    pthread_kill(pthread_self(), SIGUSR1);
    QCOMPARE(wait.wait(moment), WallClockWait::Woke::EndSignal);
    const timespec noTime{};
    QCOMPARE(sigtimedwait(&m_endSignals, nullptr, &noTime), SIGUSR1);
}

QTEST_GUILESS_MAIN(TestWallClockWait)
#include "tst_wallclockwait.moc"
