/*
 * Puts reminders into a settings store of the test's own, runs a ReminderWatch over it and
 * compares what the watch signals with what stays stored. init() gives every test a new store, a
 * new ClockEvents and the clock offset m_ahead, which m_now adds to the real time. A test connects
 * its QSignalSpy before it calls reload(), because reminders already due are signalled inside that
 * call. Later ones are awaited in the event loop, or brought on by moving m_ahead and emitting
 * changed().
 */
#include "clockevents.h"
#include "readonlyfolder.h"
#include "reminders.h"
#include "reminderwatch.h"
#include "settingsstore.h"
#include "tempstore.h"

#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using std::chrono::system_clock;

namespace {

// The longest a test waits for a signal. QSignalSpy::wait returns at the first one, so a passing
// test takes about as long as its reminder, 200 or 300 ms, and a failing one the whole five
// seconds.
constexpr int waitMilliseconds = 5000;

// Takes the first argument of the emission numbered index, counted from 0. The index must be below
// spy.size(), so a size check or a successful wait() has to come first.
Reminders::Firing firingOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).constFirst().value<Reminders::Firing>();
}

QStringList textsOf(const QList<Reminders::Stored> &stored)
{
    QStringList texts;
    for (const Reminders::Stored &one : stored)
        texts.append(one.reminder.text);
    return texts;
}

} // namespace

// The running program's wait for its reminders on a clock of the test's
// own: the real one, put ahead by as much as the test says, so that the
// boot-time alarm under it runs in real milliseconds while the test moves
// the wall clock as a clock set or a sleep would.
class TestReminderWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void reminderFiresAtItsMomentAndLeavesTheStore();
    void severalAtOneMomentFireTogetherInTheirOrder();
    void oneMissedWhileNothingRanFiresAtTheStartOnce();
    void aClockSetPastTheMomentFiresItAtOnce();
    void oneAddedLaterIsWaitedForAfterAReload();
    void aHandBrokenEntryIsNamedOnceARun();
    void manyDueAtOnceFireAFewEachAndTheRestTogetherInOneWrite();
    void aStoreThatCannotBeWrittenFiresEachOnceARun();

private:
    std::int64_t nowMilliseconds() const { return Clock::millisecondsOf(m_now()); }
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<ClockEvents> m_clockEvents;
    system_clock::duration m_ahead{};
    // Reads m_ahead at every call through the captured this, so a change to m_ahead also moves the
    // clock of a watch that already exists.
    Clock::Now m_now = [this] { return system_clock::now() + m_ahead; };
};

void TestReminderWatch::init()
{
    m_store = std::make_unique<TempStore>();
    m_clockEvents = std::make_unique<ClockEvents>();
    // A thousand hours set the test's clock far apart from the real one: a watch that asked the
    // real clock would take a moment 300 ms ahead for one 1000 hours away, and the five-second
    // wait would run out.
    m_ahead = 1000h;
}

void TestReminderWatch::reminderFiresAtItsMomentAndLeavesTheStore()
{
    const std::int64_t moment = nowMilliseconds() + 300;
    QVERIFY(Reminders::add(Reminders::at(moment, u"Standup"_s)));
    ReminderWatch watch(*m_clockEvents, m_now);
    QSignalSpy fired(&watch, &ReminderWatch::fired);
    watch.reload();
    // The moment is still some 300 ms away, so reload() must not signal it yet.
    QCOMPARE(fired.size(), 0);
    QVERIFY(fired.wait(waitMilliseconds));
    QCOMPARE(fired.size(), 1);
    const Reminders::Firing firing = firingOf(fired, 0);
    QCOMPARE(firing.stored.reminder.text, u"Standup"_s);
    QCOMPARE(firing.missedBeats, std::nullopt);
    // Not before its moment, and on time however loaded the machine.
    const std::int64_t late = nowMilliseconds() - moment;
    QVERIFY2(late >= 0 && late <= Reminders::onTimeMargin, qPrintable(QString::number(late)));
    QCOMPARE(Reminders::read(), QList<Reminders::Stored>());
}

void TestReminderWatch::severalAtOneMomentFireTogetherInTheirOrder()
{
    const std::int64_t moment = nowMilliseconds() + 200;
    for (const QString &text : {u"Standup"_s, u"Review"_s})
        QVERIFY(Reminders::add(Reminders::at(moment, text)));
    // An hour after the other two: it must neither fire with them nor leave the store when they
    // do.
    QVERIFY(Reminders::add(Reminders::at(moment + 3'600'000, u"Later"_s)));
    ReminderWatch watch(*m_clockEvents, m_now);
    QSignalSpy fired(&watch, &ReminderWatch::fired);
    watch.reload();
    QVERIFY(fired.wait(waitMilliseconds));
    // wait() ends at the first signal, so finding two here shows that both went out in one go and
    // not by two alarms in turn.
    QCOMPARE(fired.size(), 2);
    QCOMPARE(firingOf(fired, 0).stored.reminder.text, u"Standup"_s);
    QCOMPARE(firingOf(fired, 1).stored.reminder.text, u"Review"_s);
    QCOMPARE(textsOf(Reminders::read()), QStringList{u"Later"_s});
}

void TestReminderWatch::oneMissedWhileNothingRanFiresAtTheStartOnce()
{
    // Passed five beats ago, less a second, while no Tempelo ran.
    QVERIFY(Reminders::add(
        Reminders::at(nowMilliseconds() - 5 * Reminders::beatMilliseconds + 1000, u"Standup"_s)));
    ReminderWatch watch(*m_clockEvents, m_now);
    QSignalSpy fired(&watch, &ReminderWatch::fired);
    watch.reload();
    QCOMPARE(fired.size(), 1);
    // The reminder is 1000 ms short of five beats late, so cutting down to whole beats would give
    // less than 5: the beat that has begun counts too.
    QCOMPARE(firingOf(fired, 0).missedBeats, std::optional<int>(5));
    watch.reload();
    QCOMPARE(fired.size(), 1);
}

void TestReminderWatch::aClockSetPastTheMomentFiresItAtOnce()
{
    QVERIFY(Reminders::add(Reminders::at(nowMilliseconds() + 3'600'000, u"Standup"_s)));
    ReminderWatch watch(*m_clockEvents, m_now);
    QSignalSpy fired(&watch, &ReminderWatch::fired);
    watch.reload();
    // The wall clock set an hour ahead: the alarm, on the boot-time clock,
    // would still wait the hour.
    m_ahead += 1h;
    // No event loop runs after this, so the signal must come while changed() is being emitted. The
    // clock then stands at the moment or barely past it, which is on time, so missedBeats stays
    // empty.
    Q_EMIT m_clockEvents->changed();
    QCOMPARE(fired.size(), 1);
    QCOMPARE(firingOf(fired, 0).missedBeats, std::nullopt);
}

void TestReminderWatch::oneAddedLaterIsWaitedForAfterAReload()
{
    ReminderWatch watch(*m_clockEvents, m_now);
    QSignalSpy fired(&watch, &ReminderWatch::fired);
    watch.reload();
    // The watch has already read an empty store, so it is the second reload() that has to start
    // the wait for this one.
    QVERIFY(Reminders::add(Reminders::at(nowMilliseconds() + 200, u"Standup"_s)));
    watch.reload();
    QVERIFY(fired.wait(waitMilliseconds));
    QCOMPARE(firingOf(fired, 0).stored.reminder.text, u"Standup"_s);
}

void TestReminderWatch::aHandBrokenEntryIsNamedOnceARun()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organization);
    store.setValue(u"TempeloReminders/7/moment"_s, u"tomorrow"_s);
    store.sync();
    // Static, because a message handler is a plain function pointer and its lambda can capture
    // nothing.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler earlier = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings.append(text); });
    // Puts the earlier handler back when the test ends, also when a failed QCOMPARE returns early.
    const auto restore = qScopeGuard([earlier] { qInstallMessageHandler(earlier); });
    ReminderWatch watch(*m_clockEvents, m_now);
    watch.reload();
    Q_EMIT m_clockEvents->changed();
    watch.reload();
    // The handler takes messages of every type, so other output would raise this count as well.
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.constFirst().startsWith(u"tempelo: the reminder 7 in [TempeloReminders]"_s));
    // A second run names it again.
    ReminderWatch nextRun(*m_clockEvents, m_now);
    // What was named already is remembered by the watch and not by the process, so a new watch can
    // stand for a new run.
    nextRun.reload();
    QCOMPARE(warnings.size(), 2);
}

void TestReminderWatch::manyDueAtOnceFireAFewEachAndTheRestTogetherInOneWrite()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organization);
    const QString passed = Reminders::momentText(nowMilliseconds() - 60'000);
    for (int key = 1; key <= 1000; ++key) {
        const QString prefix = u"TempeloReminders/%1/"_s.arg(key);
        store.setValue(prefix + u"moment"_s, passed);
        store.setValue(prefix + u"count"_s, u"500"_s);
        store.setValue(prefix + u"basis"_s, u"UTC"_s);
        store.setValue(prefix + u"text"_s, u"Due %1"_s.arg(key));
    }
    store.sync();
    ReminderWatch watch(*m_clockEvents, m_now);
    QSignalSpy fired(&watch, &ReminderWatch::fired);
    QSignalSpy together(&watch, &ReminderWatch::firedTogether);
    watch.reload();
    QCOMPARE(fired.size(), int(Reminders::shownEachAtOnce));
    // Four are shown singly, 997 to 1000, and the other 996 go out in the one list checked below.
    QCOMPARE(firingOf(fired, 0).stored.reminder.text, u"Due 997"_s);
    QCOMPARE(together.size(), 1);
    QCOMPARE(together.constFirst().constFirst().value<QList<Reminders::Firing>>().size(), 996);
    QCOMPARE(Reminders::read(), QList<Reminders::Stored>());
}

void TestReminderWatch::aStoreThatCannotBeWrittenFiresEachOnceARun()
{
    QVERIFY(Reminders::add(Reminders::at(nowMilliseconds() - 60'000, u"ro1"_s)));
    // Made after the reminder is added, which needs a writable folder, and kept to the end of the
    // test, so that the second run cannot write either.
    const ReadOnlyFolder readOnly(m_store->folder());
    if (!readOnly.isReadOnly())
        QSKIP("the settings folder cannot be made read-only here");
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler earlier = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings.append(text); });
    const auto restore = qScopeGuard([earlier] { qInstallMessageHandler(earlier); });
    ReminderWatch watch(*m_clockEvents, m_now);
    QSignalSpy fired(&watch, &ReminderWatch::fired);
    watch.reload();
    watch.reload();
    Q_EMIT m_clockEvents->changed();
    // The reminder could not be taken out of the store, so it is the watch's own memory that keeps
    // the second reload() and the clock change from firing it again.
    QCOMPARE(fired.size(), 1);
    QCOMPARE(firingOf(fired, 0).stored.reminder.text, u"ro1"_s);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.constFirst().contains(u"cannot be written"_s),
             qPrintable(warnings.constFirst()));
    // The next run fires it again: shown twice is better than lost.
    ReminderWatch nextRun(*m_clockEvents, m_now);
    QSignalSpy firedNext(&nextRun, &ReminderWatch::fired);
    nextRun.reload();
    QCOMPARE(firedNext.size(), 1);
}

// Runs under a QCoreApplication, so no display is needed, while the event loop that
// QSignalSpy::wait spins is still there.
QTEST_GUILESS_MAIN(TestReminderWatch)
#include "tst_reminderwatch.moc"
