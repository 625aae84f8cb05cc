#include "instanceguard.h"

#include "runningtempelo.h"

#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a second start waits for the running one's FIFO, and how often
// it looks.
constexpr int fifoWaitMilliseconds = 2000;
constexpr int fifoLookMilliseconds = 50;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

QString InstanceGuard::runtimeFolder()
{
    return RunningTempelo::runtimeFolder();
}

InstanceGuard::InstanceGuard(const QString &folder, QObject *parent)
    : InstanceGuard(RunningTempelo::lockPath(folder), RunningTempelo::fifoPath(folder), parent)
{
}

InstanceGuard::InstanceGuard(const QString &lockPath, const QString &fifoPath, QObject *parent)
    : QObject(parent), m_lockPath(lockPath), m_fifoPath(fifoPath)
{
}

InstanceGuard::~InstanceGuard()
{
    delete m_notifier;
    delete m_closeNotifier;
    if (m_reader.isValid())
        ::unlink(encoded(m_fifoPath).constData());
}

InstanceGuard::Claim InstanceGuard::claim()
{
    m_lock.reset(
        ::open(encoded(m_lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!m_lock.isValid())
        return Claim::Unavailable;
    return lockAndOpenFifo();
}

InstanceGuard::Claim InstanceGuard::lockAndOpenFifo()
{
    if (::flock(m_lock.get(), LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (!m_closes.isValid())
            m_lock.reset(-1);
        return held ? Claim::HeldElsewhere : Claim::Unavailable;
    }
    // Whatever is in the FIFO's place was left by one that held the lock
    // before, and is gone. Where no FIFO can be made, the lock is let go:
    // a later start that could not ask this one would only fail.
    const QByteArray fifo = encoded(m_fifoPath);
    ::unlink(fifo.constData());
    if (::mkfifo(fifo.constData(), 0600) == 0) {
        m_reader.reset(::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        m_keeper.reset(::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    if (!m_reader.isValid() || !m_keeper.isValid()) {
        ::unlink(fifo.constData());
        m_reader.reset(-1);
        m_keeper.reset(-1);
        ::flock(m_lock.get(), LOCK_UN);
        if (!m_closes.isValid())
            m_lock.reset(-1);
        return Claim::Unavailable;
    }
    m_notifier = new QSocketNotifier(m_reader.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceGuard::readAsks);
    return Claim::Taken;
}

bool InstanceGuard::claimWhenFree()
{
    // The lock file stays open while this one waits, so that its own look
    // at it never counts as the holder's close, and no other file can be
    // put in its place meanwhile.
    m_lock.reset(
        ::open(encoded(m_lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    m_closes.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // Watched before the lock is tried again, so that a holder that lets
    // it go in between is still noticed.
    if (!m_lock.isValid() || !m_closes.isValid() ||
        ::inotify_add_watch(m_closes.get(), encoded(m_lockPath).constData(),
                            IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_DONT_FOLLOW) < 0) {
        m_closes.reset(-1);
        m_lock.reset(-1);
        return false;
    }
    m_closeNotifier = new QSocketNotifier(m_closes.get(), QSocketNotifier::Read, this);
    connect(m_closeNotifier, &QSocketNotifier::activated, this, &InstanceGuard::retryClaim);
    retryClaim();
    return true;
}

void InstanceGuard::retryClaim()
{
    // Another start's look at the lock closes it too: only a claim that
    // succeeds ends the wait.
    alignas(inotify_event) char notices[4096];
    while (::read(m_closes.get(), notices, sizeof notices) > 0) {
    }
    if (lockAndOpenFifo() != Claim::Taken)
        return;
    m_closeNotifier->setEnabled(false);
    m_closeNotifier->deleteLater();
    m_closeNotifier = nullptr;
    m_closes.reset(-1);
    Q_EMIT taken();
}

void InstanceGuard::readAsks()
{
    char asks[64];
    bool anyAsk = false;
    while (::read(m_reader.get(), asks, sizeof asks) > 0)
        anyAsk = true;
    if (anyAsk)
        Q_EMIT asked();
}

bool InstanceGuard::askHolderToShow() const
{
    const QByteArray fifo = encoded(m_fifoPath);
    for (int waited = 0;; waited += fifoLookMilliseconds) {
        // Never a link, and never anything but a FIFO: a write to a file
        // in its place would change the file, and one to nothing would
        // wait for ever.
        const FileDescriptor writer(
            ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat status
        {
        };
        if (writer.isValid() && ::fstat(writer.get(), &status) == 0 && S_ISFIFO(status.st_mode))
            return ::write(writer.get(), "s", 1) == 1;
        if (writer.isValid() || waited >= fifoWaitMilliseconds)
            return false;
        QThread::msleep(fifoLookMilliseconds);
    }
}
