// One tempelo --tray for each user, with a session bus or without one: a
// lock in the user's runtime folder, held by the running one for as long as
// it runs, and beside it a FIFO through which a second start asks it to
// show its window. Where both have a bus, the bus's name tells the second
// start first.
#pragma once

#include "filedescriptor.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

class InstanceGuard : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        // This one is the running one now.
        Taken,
        // Another holds the lock: ask it to show its window.
        HeldElsewhere,
        // No place for a lock (no runtime folder of the user's, say), or
        // none for the FIFO beside it: each start runs on its own.
        Unavailable,
    };

    // The runtime folder named by XDG_RUNTIME_DIR, where it is the user's
    // own and no one else may write in it; empty otherwise.
    static QString runtimeFolder();

    // The tray's lock and FIFO in the folder given.
    explicit InstanceGuard(const QString &folder, QObject *parent = nullptr);
    // Another job's lock and FIFO (RunningTempelo names them).
    InstanceGuard(const QString &lockPath, const QString &fifoPath, QObject *parent = nullptr);
    ~InstanceGuard() override;

    Claim claim();

    // After HeldElsewhere: takes the lock as soon as the one that holds it
    // lets it go (exits, is killed), and says so with taken(). The kernel
    // tells of each close of the lock file, so nothing wakes in between;
    // false where it cannot be watched.
    bool claimWhenFree();

    // Asks the one that holds the lock to show its window (for the tray's
    // guard): whether it could be asked. A second start that comes while the running one is still
    // making its FIFO waits a moment for it.
    bool askHolderToShow() const;

Q_SIGNALS:
    // Another start has asked: the tray's to show its window, the
    // reminders' to read them afresh.
    void asked();
    // claimWhenFree() has taken the lock: this one is the running one now.
    void taken();

private:
    Claim lockAndOpenFifo();
    void readAsks();
    void retryClaim();

    QString m_lockPath;
    QString m_fifoPath;
    FileDescriptor m_lock{-1};
    FileDescriptor m_reader{-1};
    // Keeps the FIFO open for writing, so that the reader never sees its
    // end when a second start closes its side.
    FileDescriptor m_keeper{-1};
    QSocketNotifier *m_notifier = nullptr;
    // The kernel's notices of the lock file's closes, while waiting for it.
    FileDescriptor m_closes{-1};
    QSocketNotifier *m_closeNotifier = nullptr;
};
