// The wall clock's moment on the event loop: it fires once at the moment
// set, at once for one that has passed, and not at all once cancelled or
// set for another moment.
#include "clock.h"
#include "wallclocktimer.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;
using std::chrono::system_clock;

namespace {

constexpr int waitMilliseconds = 10'000;

std::int64_t millisecondsAt(system_clock::time_point moment)
{
    return Clock::millisecondsOf(moment);
}

} // namespace

class TestWallClockTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firesOnceAtTheMoment_data()
    {
        QTest::addColumn<std::chrono::milliseconds>("ahead");
        QTest::addColumn<bool>("asTimePoint");
        QTest::newRow("a moment that has passed: at once")
            << std::chrono::milliseconds(-1000) << false;
        QTest::newRow("a moment just ahead") << std::chrono::milliseconds(100) << false;
        QTest::newRow("a moment just ahead, in the clock's own type")
            << std::chrono::milliseconds(100) << true;
    }

    void firesOnceAtTheMoment()
    {
        QFETCH(std::chrono::milliseconds, ahead);
        QFETCH(bool, asTimePoint);
        WallClockTimer timer;
        QVERIFY(timer.isValid());
        QSignalSpy fired(&timer, &WallClockTimer::fired);
        const system_clock::time_point now = system_clock::now();
        const std::int64_t moment = millisecondsAt(now + ahead);
        if (asTimePoint)
            timer.setFor(now + ahead, now);
        else
            timer.setFor(moment, now);
        QVERIFY(fired.wait(waitMilliseconds));
        QVERIFY(millisecondsAt(system_clock::now()) >= moment);
        // Its expiry was taken: a second timer's later moment comes, and
        // this one stays quiet all along.
        WallClockTimer later;
        QSignalSpy laterFired(&later, &WallClockTimer::fired);
        later.setFor(millisecondsAt(system_clock::now() + 100ms), system_clock::now());
        QVERIFY(laterFired.wait(waitMilliseconds));
        QCOMPARE(fired.size(), 1);
    }

    void cancelledOrSetAgainItFiresNoMore_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("cancelled") << true;
        QTest::newRow("set for a moment after the other's") << false;
    }

    void cancelledOrSetAgainItFiresNoMore()
    {
        QFETCH(bool, cancelled);
        WallClockTimer timer;
        QSignalSpy fired(&timer, &WallClockTimer::fired);
        const system_clock::time_point now = system_clock::now();
        timer.setFor(millisecondsAt(now + 50ms), now);
        if (cancelled)
            timer.cancel();
        else
            timer.setFor(millisecondsAt(now + 1h), now);
        // Long past the first moment, by a second timer's.
        WallClockTimer witness;
        QSignalSpy witnessFired(&witness, &WallClockTimer::fired);
        witness.setFor(millisecondsAt(now + 300ms), now);
        QVERIFY(witnessFired.wait(waitMilliseconds));
        QCOMPARE(fired.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWallClockTimer)
#include "tst_wallclocktimer.moc"
