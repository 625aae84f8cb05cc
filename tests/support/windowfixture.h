// What the window tests share: a settings store in a temporary folder of
// the test's own, a clock the test sets, and ways to reach the controls.
#pragma once

#include "clockevents.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "mainwindow.h"
#include "settingsstore.h"
#include "setupwindow.h"
#include "tempstore.h"
#include "windowactions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <memory>

class WindowFixture
{
public:
    // Writes the keys given, as a user's earlier OK (or a hand edit) would
    // have left them; an empty text leaves its key out.
    void storeLocation(const QString &continent, const QString &city, const QString &offset)
    {
        m_store.storeLocation(continent, city, offset);
    }

    // The store file's bytes; empty when there is no file.
    QByteArray storeBytes() const
    {
        QFile file(SettingsStore::fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool storeIsEmpty() const { return QDir(folder()).isEmpty(); }
    // The folder the settings live in, its settings file, and every name in
    // the folder, hidden ones included.
    QString folder() const { return m_store.folder(); }
    QString storeFile() const { return SettingsStore::fileName(); }
    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
    }

    QString stored(const QString &key) const { return m_store.stored(key); }

    // The clock's events the window is handed, for a test to send one.
    ClockEvents &clockEvents() { return m_clockEvents; }

    MainWindow &start()
    {
        // As the entry does, the basis is restored before the window is made.
        m_basis.restore();
        m_mainWindow = std::make_unique<MainWindow>(m_location, m_basis, m_clockEvents, [this] {
            return Clock::Reading{now, summerShift};
        });
        // The window's actions, made and handed over as the entry does.
        m_actions = std::make_unique<WindowActions>(
            m_basis, [this] { ++meetOpened; }, [this] { m_mainWindow->openSetup(); },
            [this] { m_mainWindow->close(); });
        m_mainWindow->addActions(m_actions->inMenuOrder());
        return *m_mainWindow;
    }
    MainWindow &mainWindow() { return *m_mainWindow; }
    // The location the windows share, and its offset as saved.
    const CurrentLocation &location() const { return m_location; }
    // The basis the windows share, for a test to change elsewhere.
    CurrentBasis &basis() { return m_basis; }
    QString offsetText() const { return m_location.offsetText(); }
    // Starts at a saved offset and a time of day, and gives the beat display.
    QLabel *startShowing(const QString &offset, QTime time)
    {
        storeLocation(QString(), QString(), offset);
        now = time;
        start();
        return mainControl<QLabel>("countLabel");
    }

    // The setup window, or null when it does not exist.
    SetupWindow *dialog() const
    {
        return m_mainWindow->findChild<SetupWindow *>(QStringLiteral("setupWindow"));
    }

    template <typename Control> Control *mainControl(const char *name) const
    {
        return m_mainWindow->findChild<Control *>(QLatin1StringView(name));
    }
    template <typename Control> Control *dialogControl(const char *name) const
    {
        return dialog() ? dialog()->findChild<Control *>(QLatin1StringView(name)) : nullptr;
    }

    QString beatDisplay() const { return mainControl<QLabel>("countLabel")->text(); }

    // Delivers one tick of the window's own timer, now.
    void tick() const
    {
        QTimer *timer = mainControl<QTimer>("tickTimer");
        QTimerEvent event(timer->timerId());
        QCoreApplication::sendEvent(timer, &event);
    }

    // Lets a closed dialog finish destroying itself.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QTime now{14, 0, 0};
    // How far the clock stands ahead of standard time: an hour in summer.
    int summerShift = 0;
    // How often the window's Meet... was chosen.
    int meetOpened = 0;

private:
    TempStore m_store;
    CurrentLocation m_location;
    CurrentBasis m_basis;
    ClockEvents m_clockEvents;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<WindowActions> m_actions;
};
