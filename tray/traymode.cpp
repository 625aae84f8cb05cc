#include "traymode.h"

#include "currentlocation.h"
#include "instanceguard.h"
#include "showntext.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The name the running one holds on the session bus: the bus gives it to
// one program at a time, so two starting at once cannot both take it.
const QString serviceName = u"org.brennaforge.tempelo"_s;
const QString objectPath = u"/org/brennaforge/tempelo"_s;
const QString interfaceName = u"org.brennaforge.tempelo.Tray"_s;
// How long the running one may take to answer on a loaded desktop.
constexpr int answerMilliseconds = 10000;

// What a second start asks of the running one over the bus.
class TrayService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brennaforge.tempelo.Tray")

public:
    explicit TrayService(TrayItem &item) : m_item(item) {}

public Q_SLOTS:
    Q_SCRIPTABLE void Show() { m_item.showWindow(); }

private:
    TrayItem &m_item;
};

// Asks the running one to show its window; the exit status of this start.
int showRunningOne(const QDBusConnection &bus)
{
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, u"Show"_s),
                 QDBus::Block, answerMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return EXIT_SUCCESS;
    // The other one's words are shown as words: never as the terminal's
    // commands.
    std::fprintf(stderr,
                 "tempelo: another tempelo --tray holds the panel but does not answer: %s\n",
                 ShownText::forTerminal(reply.errorMessage()).toLocal8Bit().constData());
    return EXIT_FAILURE;
}

} // namespace

namespace TrayMode {

int run(const TrayItem::Parts &parts)
{
    // The hidden main window is no reason to end when the setup window
    // closes; the program ends by Exit alone.
    QApplication::setQuitOnLastWindowClosed(false);
    TrayItem item(parts);
    TrayService service(item);
    // The running one holds the bus's name where there is a session bus,
    // and the lock in the runtime folder with a bus or without one: a start
    // without a bus (an X11 panel's tray still takes the item) then finds a
    // running one that has a bus, by the lock, and the other way round.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.registerObject(objectPath, &service, QDBusConnection::ExportScriptableSlots);
        if (!bus.registerService(serviceName))
            return showRunningOne(bus);
    }
    std::unique_ptr<InstanceGuard> guard;
    if (const QString folder = InstanceGuard::runtimeFolder(); !folder.isEmpty()) {
        guard = std::make_unique<InstanceGuard>(folder);
        InstanceGuard::Claim claim = guard->claim();
        if (claim == InstanceGuard::Claim::HeldElsewhere) {
            if (guard->askHolderToShow())
                return EXIT_SUCCESS;
            // One that is ending lets its lock go a moment after it stops
            // answering: then this one takes its place.
            claim = guard->claim();
            if (claim == InstanceGuard::Claim::HeldElsewhere) {
                std::fputs("tempelo: another tempelo --tray holds the panel but does not answer\n",
                           stderr);
                return EXIT_FAILURE;
            }
        }
        if (claim == InstanceGuard::Claim::Taken)
            QObject::connect(guard.get(), &InstanceGuard::asked, &item, &TrayItem::showWindow);
    }
    item.startInTray();
    return QApplication::exec();
}

} // namespace TrayMode

#include "traymode.moc"
