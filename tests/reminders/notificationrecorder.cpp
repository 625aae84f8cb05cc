// A notification service for the process tests, on the session bus it is
// started on: it shows nothing, writes every call it gets as one JSON line
// on standard output, with the moment it came, and plays the user from
// lines on standard input ("action ID KEY", "close ID"). With
// --answer-after MILLISECONDS it takes each notification at once and gives
// its id that much later, as a slow service does.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Plays the desktop's notification service as a process that a test drives through its standard
// streams: D-Bus calls come out as JSON lines, and order lines read from the input go out as
// signals on the bus. Both directions run on one event loop around a single RecordingService. The
// object is registered, the name taken and the ready line written before any input is read, so a
// test can wait for that line before it sends calls. The end of input ends the process.
qint64 millisecondsNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Compact JSON holds no line breaks, so one object is one line; the flush lets a reader on a pipe
// see it at once rather than when the buffer fills.
void writeLine(const QJsonObject &line)
{
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

class RecordingService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout)
    {
        // Ids start at 1, and a new one is given even when replacesId names an older notification.
        const uint id = ++m_lastId;
        if (m_answerAfter > 0) {
            setDelayedReply(true);
            // The reply is built now because message() is valid only during the call. With 300
            // given, the Notify line comes at once and the answered line about 300 ms later; the
            // id returned below is then not sent as well.
            QTimer::singleShot(m_answerAfter, this, [reply = message().createReply(id)] {
                QDBusConnection::sessionBus().send(reply);
                writeLine({{u"call"_s, u"answered"_s},
                           {u"at"_s, millisecondsNow()},
                           {u"id"_s, reply.arguments().value(0).toLongLong()}});
            });
        }
        writeLine({{u"call"_s, u"Notify"_s},
                   {u"at"_s, millisecondsNow()},
                   {u"id"_s, qint64(id)},
                   {u"app_name"_s, appName},
                   {u"replaces_id"_s, qint64(replacesId)},
                   {u"app_icon"_s, appIcon},
                   {u"summary"_s, summary},
                   {u"body"_s, body},
                   {u"actions"_s, QJsonArray::fromStringList(actions)},
                   {u"hints"_s, QJsonObject::fromVariantMap(hints)},
                   {u"expire_timeout"_s, qint64(expireTimeout)},
                   {u"sender"_s, message().service()}});
        return id;
    }
    void CloseNotification(uint id)
    {
        writeLine({{u"call"_s, u"CloseNotification"_s},
                   {u"at"_s, millisecondsNow()},
                   {u"id"_s, qint64(id)}});
    }

public:
    explicit RecordingService(int answerAfter) : m_answerAfter(answerAfter) {}

    void playUser()
    {
        char bytes[512];
        const ssize_t got = ::read(0, bytes, sizeof bytes);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        m_input.append(bytes, got);
        // A read may end in mid-line: from "close 4", a line break and "act", the first order is
        // carried out and "act" waits for the next read.
        for (qsizetype end = m_input.indexOf('\n'); end >= 0; end = m_input.indexOf('\n')) {
            const QStringList words = QString::fromUtf8(m_input.first(end)).split(u' ');
            m_input.remove(0, end + 1);
            if (words.value(0) == u"action")
                Q_EMIT ActionInvoked(words.value(1).toUInt(), words.value(2));
            else if (words.value(0) == u"close")
                Q_EMIT NotificationClosed(words.value(1).toUInt(), 2);
        }
    }

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &actionKey);

private:
    int m_answerAfter = 0;
    uint m_lastId = 0;
    QByteArray m_input;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype after = arguments.indexOf(u"--answer-after"_s);
    // An absent option gives -1, and a missing or unreadable number gives 0; both mean an
    // immediate answer.
    RecordingService service(after > 0 ? arguments.value(after + 1).toInt() : 0);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is in place before the name is taken, so no client finds the name without it;
    // playUser is no slot and stays off the bus.
    if (!bus.registerObject(u"/org/freedesktop/Notifications"_s, &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService(u"org.freedesktop.Notifications"_s)) {
        std::fputs("notificationrecorder: cannot take the service's name\n", stderr);
        return 1;
    }
    writeLine({{u"call"_s, u"ready"_s}});
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &service, &RecordingService::playUser);
    return QCoreApplication::exec();
}

#include "notificationrecorder.moc"
