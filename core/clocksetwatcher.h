// Tells a window's event loop when the computer's clock was set, or the
// machine woke from sleep: a wait for the next change of the count, which
// runs on a clock that stands still in sleep and knows nothing of a clock
// set, is then to be worked out afresh.
#pragma once

#include "filedescriptor.h"

#include <QObject>
#include <QSocketNotifier>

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
