// A panel that holds the tray watcher's name on the session bus but has
// stopped answering: every call to it is taken and never answered. It
// prints one line once it holds the name, and runs until it is ended.
//
//     tempelo-test-silent-watcher
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

class SilentWatcher : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    SilentWatcher silent;
    if (!bus.registerVirtualObject(u"/StatusNotifierWatcher"_s, &silent,
                                   QDBusConnection::SubPath) ||
        !bus.registerService(u"org.kde.StatusNotifierWatcher"_s)) {
        std::fputs("tempelo-test-silent-watcher: cannot hold the watcher's name\n", stderr);
        return EXIT_FAILURE;
    }
    std::puts("holding org.kde.StatusNotifierWatcher");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
