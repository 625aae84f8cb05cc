// Tells a window's event loop when the computer's clock was set, or the
// machine woke from sleep: a wait for the next change of the count, which
// runs on a clock that stands still in sleep and knows nothing of a clock
// set, is then to be worked out afresh.
#pragma once

#include "filedescriptor.h"

#include <QObject>
#include <QSocketNotifier>

// Sets a timer of the real-time clock (a timerfd) far ahead, so that it
// never fires on its own and the kernel cancels it, turning its descriptor
// readable, when that clock is set or the machine wakes. Set it anew after
// each cancel. The window's watcher below and the terminal's waits share it.
void armClockSetTimer(int timer);

class ClockSetWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ClockSetWatcher(QObject *parent = nullptr);

Q_SIGNALS:
    void clockSet();

private:
    void watch();
    void takeCancel();

    // A timer on the real-time clock set far ahead, which never fires on
    // its own: the kernel cancels it when that clock is set and on waking,
    // and its descriptor turns readable.
    FileDescriptor m_timer;
    QSocketNotifier m_notifier;
};
