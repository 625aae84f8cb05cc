// What the window tests share: a settings store in a temporary folder of
// the test's own, a clock the test sets, and ways to reach the controls.
#pragma once

#include "currentlocation.h"
#include "mainwindow.h"
#include "settingsstore.h"
#include "setupwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <memory>

class WindowFixture
{
public:
    WindowFixture()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }

    // Writes the keys given, as a user's earlier OK (or a hand edit) would
    // have left them; an empty text leaves its key out.
    void storeLocation(const QString &continent, const QString &city, const QString &offset)
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organization);
        const QLatin1StringView keys[] = {SettingsStore::continentKey, SettingsStore::cityKey,
                                          SettingsStore::offsetKey};
        const QString values[] = {continent, city, offset};
        for (int i = 0; i < 3; ++i) {
            if (!values[i].isEmpty())
                store.setValue(SettingsStore::section + u'/' + keys[i], values[i]);
        }
    }

    // The store file's bytes; empty when there is no file.
    QByteArray storeBytes() const
    {
        QFile file(SettingsStore::fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool storeIsEmpty() const { return QDir(m_folder.path()).isEmpty(); }
    // The folder the settings live in, its settings file, and every name in
    // the folder, hidden ones included.
    QString folder() const { return m_folder.path(); }
    QString storeFile() const { return SettingsStore::fileName(); }
    QStringList folderEntries() const
    {
        return QDir(m_folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QString stored(const QString &key) const
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organization);
        return store.value(SettingsStore::section + u'/' + key).toString();
    }

    MainWindow &start()
    {
        m_mainWindow = std::make_unique<MainWindow>(m_location, [this] {
            return Clock::Reading{now, summerShift};
        });
        return *m_mainWindow;
    }
    MainWindow &mainWindow() { return *m_mainWindow; }
    // The location the windows share, and its offset as saved.
    const CurrentLocation &location() const { return m_location; }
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

private:
    QTemporaryDir m_folder;
    CurrentLocation m_location;
    std::unique_ptr<MainWindow> m_mainWindow;
};
