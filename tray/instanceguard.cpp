#include "instanceguard.h"

#include "runningtempelo.h"

#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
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
    if (m_reader.isValid())
        ::unlink(encoded(m_fifoPath).constData());
}

InstanceGuard::Claim InstanceGuard::claim()
{
    m_lock.reset(
        ::open(encoded(m_lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!m_lock.isValid())
        return Claim::Unavailable;
    if (::flock(m_lock.get(), LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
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
        m_lock.reset(-1);
        return Claim::Unavailable;
    }
    m_notifier = new QSocketNotifier(m_reader.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceGuard::readAsks);
    return Claim::Taken;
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
