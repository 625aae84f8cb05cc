// The reminders in a running Tempelo without a notification service: the
// main window comes to the front with the reminder in a small box beside
// it, and one line on standard error says why. A session bus that cannot
// be reached stands in for a desktop without a service; the settings and
// the runtime folder are the test's own.
#include "clockevents.h"
#include "currentbasis.h"
#include "currentchime.h"
#include "currentlocation.h"
#include "desktopnotifications.h"
#include "desktopreminders.h"
#include "reminders.h"
#include "runningtempelo.h"
#include "tempstore.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

// Runs DesktopReminders on a real window and a stored reminder that fell due a second ago, then
// looks for the message box it should hang on that window. Before each test, init() sets up a new
// settings store and a new runtime folder, so no reminder or running instance carries over. The
// reminder is either stored before DesktopReminders is built, and found at its start, or stored
// later, and found after a change notice or a takeover. The expected warning is announced with
// ignoreMessage() before the reminder can fire, because a warning that does not come fails the
// test.
class TestDesktopReminders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void withoutAServiceTheWindowShowsTheReminderBesideIt();
    void theBoxShowsTheTextAsPlainText();
    void inTenBeatsOnTheBoxSetsItAgain();
    void aSecondTempeloLeavesTheRemindersToTheFirst();
    void aSecondTempeloTakesOverWhenTheFirstEnds();

private:
    // Wall clock in milliseconds, the unit of a reminder's moment, so now() - 1000 is due one
    // second ago.
    std::int64_t now() const { return Clock::millisecondsOf(std::chrono::system_clock::now()); }
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void TestDesktopReminders::init()
{
    m_store = std::make_unique<TempStore>();
    // location.restore() in the tests reads this back, and the box's "in Berlin" comes from it.
    m_store->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    // The XDG base directory rules ask for a runtime folder that its owner alone can enter, mode
    // 0700.
    QVERIFY(QFile::setPermissions(m_runtime->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The variable holds for the whole process, so it has to be set before a test builds the
    // objects that look for the runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
}

void TestDesktopReminders::withoutAServiceTheWindowShowsTheReminderBesideIt()
{
    QVERIFY(Reminders::add(Reminders::at(now() - 1000, u"Standup"_s)));
    CurrentLocation location;
    location.restore();
    const CurrentBasis basis;
    CurrentChime chime;
    const ClockEvents clockEvents;
    QWidget window;
    // The test itself does not show the window, so finding it visible later proves that the
    // reminder brought it up. Unless it is moved or framed, its right edge is 100 + 300 - 1 = 399,
    // and the box must begin there or further right.
    window.setGeometry(100, 100, 300, 200);
    // The \S+ stands for the beat, which depends on when the test runs. The pattern has no end
    // anchor, so the reason that follows the text is left open.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^tempelo: no notification service "
                                                          u"took the reminder @\\S+ Standup "_s));
    DesktopNotifications notifications;
    const DesktopReminders reminders(location, basis, chime, clockEvents, window, notifications);
    // The box appears from the event loop, hence the retry. On failure the macro leaves the test,
    // so the pointer fetched next is not null.
    QTRY_VERIFY(window.findChild<QMessageBox *>(u"reminderBox"_s));
    const auto *box = window.findChild<QMessageBox *>(u"reminderBox"_s);
    QVERIFY(window.isVisible());
    QTRY_VERIFY(box->isVisible());
    QVERIFY(box->text().startsWith(u'@'));
    QVERIFY(box->text().endsWith(u" Standup"_s));
    QVERIFY(box->informativeText().endsWith(u" in Berlin"_s));
    // Beside the window, not over it.
    QVERIFY(box->geometry().left() >= window.frameGeometry().right());
    // Fired once: it has left the store.
    QCOMPARE(Reminders::read(), QList<Reminders::Stored>());
}

void TestDesktopReminders::theBoxShowsTheTextAsPlainText()
{
    // Markup, an address in angle brackets and a picture from a file: all
    // shown as typed.
    const QString text = u"Call <b>the desk</b> <desk@example.com> if x<y <img src=\"/path\">"_s;
    QVERIFY(Reminders::add(Reminders::at(now() - 1000, text)));
    CurrentLocation location;
    location.restore();
    const CurrentBasis basis;
    CurrentChime chime;
    const ClockEvents clockEvents;
    QWidget window;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^tempelo: no notification service"_s));
    DesktopNotifications notifications;
    const DesktopReminders reminders(location, basis, chime, clockEvents, window, notifications);
    QTRY_VERIFY(window.findChild<QMessageBox *>(u"reminderBox"_s));
    const auto *box = window.findChild<QMessageBox *>(u"reminderBox"_s);
    // An escaped copy, with &lt; in place of <, would fail here: the text has to be handed over
    // unchanged and made harmless by the label's format instead.
    QVERIFY(box->text().endsWith(u' ' + text));
    const QList<QLabel *> labels = box->findChildren<QLabel *>();
    // QMessageBox draws its text in a child label. Finding the one that carries it makes sure that
    // the loop below checks the label that matters.
    const auto shown = std::find_if(labels.cbegin(), labels.cend(), [&](const QLabel *label) {
        return label->text() == box->text();
    });
    QVERIFY(shown != labels.cend());
    // A QLabel starts out with Qt::AutoText, which turns to rich text when the content looks like
    // markup. Labels without text are passed over, as they have nothing to interpret.
    for (const QLabel *label : labels) {
        if (!label->text().isEmpty())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void TestDesktopReminders::inTenBeatsOnTheBoxSetsItAgain()
{
    QVERIFY(Reminders::add(Reminders::at(now() - 1000, u"Standup"_s)));
    CurrentLocation location;
    location.restore();
    const CurrentBasis basis;
    CurrentChime chime;
    const ClockEvents clockEvents;
    QWidget window;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^tempelo: no notification service"_s));
    DesktopNotifications notifications;
    const DesktopReminders reminders(location, basis, chime, clockEvents, window, notifications);
    QTRY_VERIFY(window.findChild<QMessageBox *>(u"reminderBox"_s));
    auto *box = window.findChild<QMessageBox *>(u"reminderBox"_s);
    auto *snooze = box->findChild<QPushButton *>(u"snoozeButton"_s);
    QVERIFY(snooze);
    QCOMPARE(snooze->text(), u"In 10 beats"_s);
    // Taken before the click, so the distance measured below cannot come out short because of time
    // spent in the click.
    const std::int64_t clicked = now();
    QTest::mouseClick(snooze, Qt::LeftButton);
    // mouseClick() delivers its events before it returns, and nothing is retried here: the new
    // reminder must be in the store by the time the click has been handled.
    const QList<Reminders::Stored> again = Reminders::read();
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.constFirst().reminder.text, u"Standup"_s);
    const std::int64_t ahead = again.constFirst().reminder.moment - clicked;
    // Ten beats are wanted, with a beat of leeway on either side. At 1000 beats to the day, a beat
    // is 86.4 s, so the range runs from 777.6 s to 950.4 s around 864 s.
    QVERIFY2(ahead > 9 * Reminders::beatMilliseconds && ahead <= 11 * Reminders::beatMilliseconds,
             qPrintable(QString::number(ahead)));
}

void TestDesktopReminders::aSecondTempeloLeavesTheRemindersToTheFirst()
{
    CurrentLocation location;
    location.restore();
    const CurrentBasis basis;
    CurrentChime chime;
    const ClockEvents clockEvents;
    // With a window for each instance, the parent of the box tells which of the two fired the
    // reminder.
    QWidget firstWindow;
    QWidget secondWindow;
    // Each Tempelo with its own proxy, as each runs in a process of its own.
    DesktopNotifications firstNotifications;
    DesktopNotifications secondNotifications;
    // The order matters: the instance built first takes charge of the reminders, and the second
    // finds that place taken.
    const DesktopReminders first(location, basis, chime, clockEvents, firstWindow,
                                 firstNotifications);
    const DesktopReminders second(location, basis, chime, clockEvents, secondWindow,
                                  secondNotifications);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^tempelo: no notification service"_s));
    QVERIFY(Reminders::add(Reminders::at(now() - 1000, u"Standup"_s)));
    // The reminder was stored after both had started, so the one in charge has to be told to read
    // the store again.
    QVERIFY(RunningTempelo::tellRemindersChanged());
    QTRY_VERIFY(firstWindow.findChild<QMessageBox *>(u"reminderBox"_s));
    QVERIFY(!secondWindow.findChild<QMessageBox *>(u"reminderBox"_s));
    QVERIFY(!secondWindow.isVisible());
}

void TestDesktopReminders::aSecondTempeloTakesOverWhenTheFirstEnds()
{
    CurrentLocation location;
    location.restore();
    const CurrentBasis basis;
    CurrentChime chime;
    const ClockEvents clockEvents;
    QWidget firstWindow;
    QWidget secondWindow;
    DesktopNotifications firstNotifications;
    DesktopNotifications secondNotifications;
    // Held by pointer so that the test can end the first instance while the second lives on.
    auto first = std::make_unique<DesktopReminders>(location, basis, chime, clockEvents,
                                                    firstWindow, firstNotifications);
    const DesktopReminders second(location, basis, chime, clockEvents, secondWindow,
                                  secondNotifications);
    // The first is gone before the reminder is stored, so it cannot be the one that fires it. No
    // change notice follows either: the second has to notice the free place and read the store by
    // itself.
    first.reset();
    // Due while none fired them: the one that takes over fires it at once,
    // as a start does.
    QVERIFY(Reminders::add(Reminders::at(now() - 1000, u"Standup"_s)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^tempelo: no notification service"_s));
    QTRY_VERIFY(secondWindow.findChild<QMessageBox *>(u"reminderBox"_s));
    QVERIFY(!firstWindow.findChild<QMessageBox *>(u"reminderBox"_s));
    // Empty again, so the reminder was taken out when it fired and would not fire a second time.
    QCOMPARE(Reminders::read(), QList<Reminders::Stored>());
}

// Windows and message boxes need a QApplication, which this macro creates when the test is built
// with Qt Widgets.
QTEST_MAIN(TestDesktopReminders)
#include "tst_desktopreminders.moc"
