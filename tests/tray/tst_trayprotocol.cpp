// The item's protocol as a panel reads it, on a session bus of the test's
// own: the item's properties, its menu's layout and properties, and the
// clicks and openings a panel passes on. The real panels stay in tray.py.
#include "clockevents.h"
#include "counticon.h"
#include "currentbasis.h"
#include "currentchime.h"
#include "currentlocation.h"
#include "menuexport.h"
#include "privatebus.h"
#include "reminders.h"
#include "statusnotifieritem.h"
#include "tempstore.h"
#include "trayitem.h"
#include "traymode.h"
#include "trayparts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QXmlStreamReader>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Drives a tray item and its menu over a D-Bus session bus of its own, in the place of a panel,
// and checks the replies and signals. initTestCase starts the bus, registers the fake watcher and
// then the item; the tests reach the item through the separate m_panel connection, at the service
// name in m_itemService. Tests that build a TrayItem take the shared item off the bus first and
// put it back through a scope guard. QtTest runs the slots in the order declared, on one menu, so
// a changed check mark or enabled state carries over to later tests.
const QString itemInterface = u"org.kde.StatusNotifierItem"_s;
const QString itemPath = u"/StatusNotifierItem"_s;
const QString menuInterface = u"com.canonical.dbusmenu"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;
const QString invalidArgs = u"org.freedesktop.DBus.Error.InvalidArgs"_s;
const QString watcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString watcherPath = u"/StatusNotifierWatcher"_s;
// Bounds one call to the item and the wait for its registration. A call that gets no answer in
// this time comes back as an error message, so a test fails instead of hanging.
constexpr int callMilliseconds = 5000;

// An entry without a label property, such as a separator, gives an empty string here, so the list
// keeps one place for each node and its indexes match those of the nodes.
QStringList labelsOf(const QList<LayoutNode> &nodes)
{
    QStringList labels;
    for (const LayoutNode &node : nodes)
        labels.append(node.properties.value(u"label"_s).toString());
    return labels;
}

// The types of an interface's properties ("Name") and of its methods'
// arguments ("Method.argument"), as the bus describes them.
QMap<QString, QString> describedTypes(const QString &xml, const QString &interface)
{
    // A single pass that remembers the last interface and method it entered, since an arg element
    // carries neither name itself. With the method GetLayout and the argument layout, the key is
    // "GetLayout.layout". An interface that isn't described gives an empty map, and the lookup in
    // it an empty type, which no expected type equals.
    QMap<QString, QString> types;
    QXmlStreamReader reader(xml);
    QString inInterface;
    QString method;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString kind = reader.name().toString();
        const QString elementName = reader.attributes().value(u"name"_s).toString();
        const QString elementType = reader.attributes().value(u"type"_s).toString();
        if (kind == u"interface"_s)
            inInterface = elementName;
        else if (kind == u"method"_s)
            method = elementName;
        else if (inInterface == interface && kind == u"property"_s)
            types.insert(elementName, elementType);
        else if (inInterface == interface && kind == u"arg"_s)
            types.insert(method + u'.' + elementName, elementType);
    }
    return types;
}

QList<int> idsOf(const QList<EntryProperties> &entries)
{
    QList<int> ids;
    for (const EntryProperties &entry : entries)
        ids.append(entry.id);
    return ids;
}

} // namespace

// The panel's watcher, as far as an item needs it: it takes every item, and
// says whether a panel shows them.
class FakeWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered MEMBER hostRegistered)

public:
    // The service names in the order the watcher took them. A refused registration adds nothing,
    // so tests compare the size before and after, and the last one is the newest item.
    QStringList items;
    // Read over the bus as IsStatusNotifierHostRegistered, by way of the MEMBER property. Setting
    // it changes the answer to the next read; no change signal goes with it.
    bool hostRegistered = true;
    // The watcher's words where it will not take an item.
    QString refusal;

public Q_SLOTS:
    // QtDBus exports the slot under its C++ name and the class info gives the interface, so
    // neither can be renamed without the item's call missing it. An empty refusal means the item
    // is taken; otherwise the caller gets AccessDenied with the refusal as its text.
    void RegisterStatusNotifierItem(const QString &service)
    {
        if (refusal.isEmpty())
            items.append(service);
        else
            sendErrorReply(QDBusError::AccessDenied, refusal);
    }
};

// Another tempelo --tray that holds the program's name on the bus but
// answers a second start with an error of its own words.
class RefusingRunningOne : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brennaforge.tempelo.Tray")

public:
    explicit RefusingRunningOne(QString words) : m_words(std::move(words)) {}

public Q_SLOTS:
    // Scriptable because the object is registered with ExportScriptableSlots, which leaves out
    // slots without the mark. The error reply takes the place of the empty success that a slot
    // returning nothing would otherwise send.
    Q_SCRIPTABLE void Show() { sendErrorReply(QDBusError::Failed, m_words); }

private:
    QString m_words;
};

// What the program writes on standard error while this lives, kept in a
// file of the test's own.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture(const QString &path) : m_path(path)
    {
        // Text still in the stdio buffer belongs to the time before the capture, so it is flushed
        // to the old target first. By this point m_saved already holds a copy of the old
        // descriptor, since member initializers run before the constructor's body.
        std::fflush(stderr);
        // The file is emptied if it was there. After dup2 the standard error descriptor refers to
        // it too, so this first descriptor can be closed at once.
        const int file =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~StandardErrorCapture()
    {
        // The other way round: what is still buffered goes into the file, then the saved
        // descriptor takes its old place. Without the flush, the last words of the captured part
        // would turn up on the real standard error.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    // A copy would own the same saved descriptor, and the second destructor would restore from and
    // close a descriptor that the first had already closed.
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    QByteArray written() const
    {
        // Opened anew at each call, so reading doesn't move the position at which the program
        // writes. Tests can poll this while output is still coming; a file that can't be opened
        // reads as empty.
        std::fflush(stderr);
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_path;
    // Has to be filled before the constructor's body redirects standard error, or the old target
    // would be lost. As a default member initializer it is.
    int m_saved = ::dup(STDERR_FILENO);
};

// A panel that holds the watcher's name but has stopped answering: every
// call to it is taken and never answered.
class SilentWatcher : public QDBusVirtualObject
{
    Q_OBJECT

public:
    QString introspect(const QString &) const override { return {}; }
    // True tells QtDBus that the message is dealt with, so it sends no "unknown object" error in
    // the object's place. With no reply sent either, the caller is left to its own timeout.
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

// A window that ends the program at its close, as the main window does.
class EndingWindow : public QWidget
{
    Q_OBJECT

public:
    bool ended = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Set only when the close event gets as far as the window itself. An event filter that
        // takes the event first leaves this false, and that is how the close box test tells a
        // window put away from one that ended.
        ended = true;
        event->accept();
    }
};

// The signals a panel hears from the item.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    // Member names such as "NewIcon", in the order they came. A signal sent twice stands here
    // twice, so comparing with a list of one name also checks that it came once.
    QStringList heard;

public Q_SLOTS:
    void hear(const QDBusMessage &message) { heard.append(message.member()); }
};

// One bus, one item and one menu for every test: a panel's reads change
// none of them.
class TestTrayProtocol : public QObject
{
    Q_OBJECT

private:
    // Stands for the panel: the message leaves on m_panel and goes to whichever item m_itemService
    // names at the time. Tests that build a TrayItem therefore set m_itemService to its name
    // before they call. Failure comes back as a message of type ErrorMessage, which the callers
    // check through type() or errorName().
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(m_itemService, path, interface, method);
        message.setArguments(arguments);
        // With the test's events going on, for the calls that the item
        // passes to this thread.
        return m_panel->call(message, QDBus::BlockWithGui, callMilliseconds);
    }

    QVariant itemProperty(const QString &name)
    {
        const QDBusMessage reply =
            call(itemPath, propertiesInterface, u"Get"_s, {itemInterface, name});
        // Get answers with a variant inside the message, so the value is unwrapped twice. An error
        // reply holds no such variant and gives an invalid QVariant. Structures such as the icon's
        // pixmaps still need qdbus_cast at the caller.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    // Looks the action up by its object name, not its label, so the mnemonics in the labels don't
    // matter. A name set on no entry gives null.
    QAction *entry(const QString &name) const { return m_menu->findChild<QAction *>(name); }

    void putItemOnBus()
    {
        // Built on the same m_menu again and again, so its entries have to come out with the same
        // ids after a rebuild: 1 Show, 2 the separator, 3 the autostart entry, 4 Exit. The layout
        // and event tests further down count on these numbers.
        m_item = std::make_unique<StatusNotifierItem>(*m_menu);
        // Set up before show(), so that a registration that finishes early is not missed.
        QSignalSpy registered(m_item.get(), &StatusNotifierItem::registered);
        m_item->setIcon(countIcon(u"657"_s, Qt::black));
        m_item->setToolTip(u"657 beats in Berlin, 16:46"_s, u"Berlin, Europe: 16:46"_s);
        QVERIFY(m_item->show());
        // Waited for without the test's own loop, which a failed test
        // leaves at once: the item is put back after one too.
        const QDeadlineTimer deadline(callMilliseconds);
        while (registered.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCOMPARE(registered.count(), 1);
        // Taken from what the watcher heard, as a panel would learn it. The next line then checks
        // that this is a name with an owner on the bus. A failed check here returns from this
        // helper alone, not from the test that called it.
        m_itemService = m_watcher.items.constLast();
        QVERIFY(m_panel->interface()->isServiceRegistered(m_itemService));
    }

    // Members are destroyed from the last to the first, so the item goes before the menu it holds
    // a reference to, the connections before the watcher registered on one of them, and the bus
    // before the folder it was started in. cleanupTestCase takes most of this down earlier, in a
    // like order.
    QTemporaryDir m_folder;
    QString m_address;
    PrivateBus m_bus;
    FakeWatcher m_watcher;
    std::unique_ptr<QDBusConnection> m_watcherBus;
    std::unique_ptr<QDBusConnection> m_panel;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<StatusNotifierItem> m_item;
    QString m_itemService;

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so a machine without the daemon reports no
        // failures.
        if (!PrivateBus::available())
            QSKIP("no dbus-daemon to run a bus of the test's own");
        QVERIFY(m_folder.isValid());
        const QString address = m_bus.start(m_folder.path());
        QVERIFY2(!address.isEmpty(), "the test's own bus starts and gives its address");
        // Before the item's first use of the session bus, which keeps the
        // address it first connects to.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        m_address = address;
        // The tray's menu reads the autostart folder: the test's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.filePath(u"config"_s)));
        // A reminder removed in the menu tells the Tempelo that fires them:
        // none of the user's.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));

        // The watcher has a connection of its own and is on the bus, name and all, before the item
        // shows itself. putItemOnBus then finds something to register with, and the calls between
        // the two really pass over the bus.
        m_watcherBus =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, u"watcher"_s));
        QVERIFY(m_watcherBus->registerObject(watcherPath, &m_watcher,
                                             QDBusConnection::ExportAllSlots |
                                                 QDBusConnection::ExportAllProperties));
        QVERIFY(m_watcherBus->registerService(watcherService));
        m_panel =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, u"panel"_s));
        QVERIFY(m_panel->isConnected());

        // The fixed menu that the later rows describe. Nothing is connected to its entries, so a
        // click on Exit triggers the action and ends nothing. It holds one entry of each kind the
        // protocol tells apart: plain, separator and checkable.
        m_menu = std::make_unique<QMenu>();
        m_menu->addAction(u"&Show Tempelo"_s)->setObjectName(u"showAction"_s);
        m_menu->addSeparator();
        QAction *autostart = m_menu->addAction(u"Start at login"_s);
        autostart->setObjectName(u"autostartAction"_s);
        autostart->setCheckable(true);
        m_menu->addAction(u"E&xit"_s)->setObjectName(u"exitAction"_s);

        putItemOnBus();
        // QVERIFY inside putItemOnBus returns from that helper only, so its failure has to be
        // asked for here before going on.
        if (QTest::currentTestFailed())
            return;
        // Heard by the watcher, which is on the test's bus alone: the item
        // is on that bus, and on no other.
        QCOMPARE(m_watcher.items.size(), 1);
    }

    void cleanupTestCase()
    {
        // The item leaves while its bus is still there. QtDBus closes a named connection only once
        // the last QDBusConnection object for it is gone, so the two pointers are cleared before
        // disconnectFromBus, and the daemon is stopped last.
        m_item.reset();
        m_panel.reset();
        m_watcherBus.reset();
        QDBusConnection::disconnectFromBus(u"panel"_s);
        QDBusConnection::disconnectFromBus(u"watcher"_s);
        QVERIFY(m_bus.stop());
    }

    void itemPropertyAsThePanelReadsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("the title is the program's name as the user reads it")
            << u"Title"_s << QVariant(u"Tempelo"_s);
        QTest::newRow("the id is the program's name")
            << u"Id"_s << QVariant(QCoreApplication::applicationName());
        QTest::newRow("always active") << u"Status"_s << QVariant(u"Active"_s);
        QTest::newRow("a program's status") << u"Category"_s << QVariant(u"ApplicationStatus"_s);
        // Of the bus type for object paths. A plain string of the same text would not compare
        // equal to it.
        QTest::newRow("the menu at its path")
            << u"Menu"_s << QVariant::fromValue(QDBusObjectPath(MenuExport::path));
        QTest::newRow("a menu of its own beside the click") << u"ItemIsMenu"_s << QVariant(false);
        QTest::newRow("no window named") << u"WindowId"_s << QVariant(0);
        QTest::newRow("no icon from a theme") << u"IconName"_s << QVariant(QString());
    }

    void itemPropertyAsThePanelReadsIt()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        QCOMPARE(itemProperty(name), expected);
    }

    void iconPixmapAtEachSize_data()
    {
        QTest::addColumn<int>("side");
        for (const int side : {16, 22, 24, 32, 48, 64})
            QTest::addRow("%d pixels", side) << side;
    }

    void iconPixmapAtEachSize()
    {
        QFETCH(int, side);
        // The property arrives still packed as a bus argument; the cast unpacks it into width,
        // height and bytes for each size. The list is searched by width, so the order in which the
        // item offers its sizes is free.
        const auto pixmaps = qdbus_cast<IconPixmapList>(itemProperty(u"IconPixmap"_s));
        const auto found =
            std::find_if(pixmaps.cbegin(), pixmaps.cend(),
                         [side](const IconPixmap &one) { return one.width == side; });
        QVERIFY(found != pixmaps.cend());
        QCOMPARE(found->height, side);
        // ARGB, four bytes to each pixel.
        QCOMPARE(found->argb.size(), qsizetype(4) * side * side);
    }

    void toolTipHoldsTitleAndText()
    {
        const auto toolTip = qdbus_cast<ToolTip>(itemProperty(u"ToolTip"_s));
        QCOMPARE(toolTip.title, u"657 beats in Berlin, 16:46"_s);
        QCOMPARE(toolTip.text, u"Berlin, Europe: 16:46"_s);
        QVERIFY(toolTip.iconName.isEmpty());
    }

    void everyPropertyReadAtOnce()
    {
        const QDBusMessage reply =
            call(itemPath, propertiesInterface, u"GetAll"_s, {itemInterface});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const auto properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        // A sample, not the full set: the names a panel needs for drawing the item have to be in
        // the one answer, whatever else is.
        for (const QString &name : {u"Title"_s, u"Status"_s, u"IconPixmap"_s, u"ToolTip"_s,
                                    u"Menu"_s, u"AttentionIconPixmap"_s})
            QVERIFY2(properties.contains(name), qPrintable(name));
    }

    void readRefused_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("a property the item has not")
            << itemInterface << u"Colour"_s << u"org.freedesktop.DBus.Error.UnknownProperty"_s;
        // The menu's interface is at MenuExport::path, not at the item's path, so asking for it
        // here must be told apart from asking for a property that doesn't exist.
        QTest::newRow("another interface's property")
            << menuInterface << u"Version"_s << u"org.freedesktop.DBus.Error.UnknownInterface"_s;
    }

    void readRefused()
    {
        QFETCH(QString, interface);
        QFETCH(QString, name);
        QFETCH(QString, error);
        const QDBusMessage reply = call(itemPath, propertiesInterface, u"Get"_s, {interface, name});
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), error);
    }

    void clickOnTheItemActivatesIt()
    {
        QSignalSpy activated(m_item.get(), &StatusNotifierItem::activated);
        const QDBusMessage reply = call(itemPath, itemInterface, u"Activate"_s, {0, 0});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // Tried repeatedly because the reply may reach the test before the signal does: the item
        // may answer first and pass the click to this thread after.
        QTRY_COMPARE(activated.count(), 1);
    }

    void otherCallAnswered_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("a second click") << u"SecondaryActivate"_s << QVariantList{0, 0};
        QTest::newRow("the wheel") << u"Scroll"_s << QVariantList{1, u"vertical"_s};
    }

    void otherCallAnswered()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QSignalSpy activated(m_item.get(), &StatusNotifierItem::activated);
        QCOMPARE(call(itemPath, itemInterface, method, arguments).type(),
                 QDBusMessage::ReplyMessage);
        // These calls must succeed, so that a panel sees no error, but must not count as a click
        // that opens the window.
        QCOMPARE(activated.count(), 0);
    }

    void activationTokenKeptForTheWindow_data()
    {
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<QByteArray>("passedOn");
        QTest::newRow("a panel's token") << QStringList{u"token-1"_s} << QByteArray("token-1");
        QTest::newRow("the last of several tokens")
            << QStringList{u"token-1"_s, u"token-2"_s, u"token-3"_s} << QByteArray("token-3");
        // The token of 4096 characters is still answered without an error, yet not kept, and it
        // doesn't push out the earlier one: token-1 is what gets passed on.
        QTest::newRow("one longer than any compositor's dropped")
            << QStringList{u"token-1"_s, QString(4096, u'x')} << QByteArray("token-1");
    }

    void activationTokenKeptForTheWindow()
    {
        QFETCH(QStringList, tokens);
        QFETCH(QByteArray, passedOn);
        // Clears what the test's own surroundings may have set, or the check that the call itself
        // sets nothing would fail for the wrong reason.
        qunsetenv("XDG_ACTIVATION_TOKEN");
        for (const QString &token : std::as_const(tokens))
            QCOMPARE(call(itemPath, itemInterface, u"ProvideXdgActivationToken"_s, {token}).type(),
                     QDBusMessage::ReplyMessage);
        // Not set at the panel's call, where each would be kept for ever,
        // but as the window shows; and once only.
        QCoreApplication::sendPostedEvents();
        // The posted events are delivered first, so a token set late through the event queue would
        // show up here as well.
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
        m_item->passActivationTokenOn();
        QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), passedOn);
        qunsetenv("XDG_ACTIVATION_TOKEN");
        // A second handing on with no new token in between must leave the variable unset. Here
        // that shows the first one used the token up.
        m_item->passActivationTokenOn();
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    }

    void trayLookedForWithoutWaitingOnASilentPanel()
    {
        // Declared before its connection, so that it outlives it; registering a virtual object
        // doesn't hand over its ownership. The real watcher has to give the name up first, since a
        // bus name has one owner at a time.
        SilentWatcher silent;
        QDBusConnection silentBus = QDBusConnection::connectToBus(m_address, u"silent"_s);
        QVERIFY(silentBus.registerVirtualObject(watcherPath, &silent));
        QVERIFY(m_watcherBus->unregisterService(watcherService));
        QVERIFY(silentBus.registerService(watcherService));

        QObject context;
        // Empty until the callback runs, which tells "not answered yet" apart from the answer
        // NoAnswer.
        std::optional<StatusNotifierItem::HostAnswer> answer;
        StatusNotifierItem::askHostRegistered(
            &context, [&answer](StatusNotifierItem::HostAnswer host) { answer = host; });
        // The question is asked and this thread goes on: its timer keeps
        // firing while the panel says nothing.
        QVERIFY(!answer);
        // Five ticks at 20 ms need about 100 ms of running event loop. They show that the question
        // doesn't block the thread, and the empty answer after them shows that the wait is still
        // going on.
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, &context, [&ticks] { ++ticks; });
        timer.start();
        QTRY_VERIFY(ticks >= 5);
        QVERIFY(!answer);
        // A panel that never answers is told from one that shows no items.
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 3 * callMilliseconds);
        QCOMPARE(*answer, StatusNotifierItem::HostAnswer::NoAnswer);

        // Undone in the reverse order, so that the name is free again when the fake watcher asks
        // for it.
        silentBus.unregisterService(watcherService);
        QDBusConnection::disconnectFromBus(u"silent"_s);
        QVERIFY(m_watcherBus->registerService(watcherService));
        // The item tells the watcher of itself again.
        QTRY_VERIFY(m_watcher.items.size() >= 2);
    }

    void closeBoxOfTheWindowInTray_data()
    {
        QTest::addColumn<bool>("panelShowsItems");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("endedAtTheCloseBox");
        // The window may be hidden only if the user can get it back from the panel. The rows cover
        // the ways that can stand: a host that shows the item, no host at all, and a host that is
        // there but has refused the item, where the host's presence alone would mislead.
        QTest::newRow("the item in the panel: the window is put away")
            << true << QString() << false;
        QTest::newRow("no panel yet: the program ends") << false << QString() << true;
        QTest::newRow("a panel that refused the item: the program ends")
            << true << u"no room"_s << true;
    }

    void closeBoxOfTheWindowInTray()
    {
        QFETCH(bool, panelShowsItems);
        QFETCH(QString, refusal);
        QFETCH(bool, endedAtTheCloseBox);
        // A program has one item on the bus: the tray's takes the test's place.
        m_item.reset();
        // Made before the tray and its store, so it runs after they are gone and the bus is free
        // for the shared item. The watcher's settings go back first, or putItemOnBus would be
        // refused in its turn. It runs after a failed check too.
        const auto restore = qScopeGuard([this] {
            m_watcher.hostRegistered = true;
            m_watcher.refusal.clear();
            putItemOnBus();
        });
        m_watcher.hostRegistered = panelShowsItems;
        m_watcher.refusal = refusal;
        const qsizetype itemsBefore = m_watcher.items.size();
        TempStore store;
        store.storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
        CurrentLocation location;
        location.restore();
        CurrentBasis basis;
        ClockEvents clockEvents;
        {
            EndingWindow window;
            CurrentChime chime;
            TrayItem tray({.location = location,
                           .basis = basis,
                           .chime = chime,
                           .window = window,
                           .actions = sharedActions(windowActionsOf(window, basis)),
                           .clockEvents = clockEvents});
            const StandardErrorCapture standardError(m_folder.filePath(u"closed.txt"_s));
            tray.startInTray();
            // The close box must not be clicked before the tray knows how it stands with the
            // panel. A refusal shows up as words on standard error, an accepted item as one more
            // name at the watcher. Without a host there is nothing to wait for.
            if (!refusal.isEmpty())
                QTRY_VERIFY(standardError.written().contains("refused"));
            else if (panelShowsItems)
                QTRY_COMPARE(m_watcher.items.size(), itemsBefore + 1);
            tray.showWindow();
            QTRY_VERIFY(window.isVisible());
            // As the window system sends it at a click on the close box.
            QCloseEvent closeBox;
            // A close event from the window system is marked spontaneous, unlike one from
            // QWidget::close(). sendEvent() would clear the mark again, so the event goes straight
            // to notify(), which still runs the event filters on the window.
            QSpontaneKeyEvent::setSpontaneous(&closeBox);
            QCoreApplication::instance()->notify(&window, &closeBox);
            QCOMPARE(window.ended, endedAtTheCloseBox);
            QCOMPARE(closeBox.isAccepted(), endedAtTheCloseBox);
            if (!endedAtTheCloseBox)
                QVERIFY(!window.isVisible());
            // The menu's Exit ends it all the same.
            auto *menu = window.findChild<QMenu *>(u"trayMenu"_s);
            QVERIFY(menu);
            // Exit is the last entry of the tray's menu. In the row where the window was only put
            // away, this is the point at which ended turns true; in the other rows the close box
            // has already set it.
            menu->actions().constLast()->trigger();
            QVERIFY(window.ended);
        }
    }

    void basisCheckEntryAsThePanelReadsAndClicksIt()
    {
        // A program has one item on the bus: the tray's takes the test's place.
        m_item.reset();
        const QString testItem = m_itemService;
        // Locals are destroyed from the last to the first, so the tray below is off the bus before
        // this puts the shared item back. putItemOnBus also sets m_itemService to the new item's
        // name.
        const auto restore = qScopeGuard([this] { putItemOnBus(); });
        TempStore store;
        store.storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
        CurrentLocation location;
        location.restore();
        CurrentBasis basis;
        basis.restore();
        ClockEvents clockEvents;
        QWidget window;
        const qsizetype itemsBefore = m_watcher.items.size();
        CurrentChime chime;
        TrayItem tray({.location = location,
                       .basis = basis,
                       .chime = chime,
                       .window = window,
                       .actions = sharedActions(windowActionsOf(window, basis)),
                       .clockEvents = clockEvents});
        tray.startInTray();
        QTRY_COMPARE(m_watcher.items.size(), itemsBefore + 1);
        // From here on call() talks to the tray's item instead of the shared one.
        m_itemService = m_watcher.items.constLast();

        const QDBusMessage reply =
            call(MenuExport::path, menuInterface, u"GetLayout"_s, {0, -1, QStringList()});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const auto layout = qdbus_cast<LayoutNode>(reply.arguments().value(1));
        const QStringList labels = labelsOf(layout.children);
        // Found by its label, not by a fixed position, so entries added to the tray's menu don't
        // break the test. The failure message lists the labels that were there.
        const qsizetype at = labels.indexOf(u"Count from _Biel Mean Time"_s);
        QVERIFY2(at >= 0, qPrintable(labels.join(u" | "_s)));
        const LayoutNode &entry = layout.children.at(at);
        QCOMPARE(entry.properties.value(u"toggle-type"_s), QVariant(u"checkmark"_s));
        QCOMPARE(entry.properties.value(u"toggle-state"_s), QVariant(0));

        // Asks the item afresh each time. The layout read above is a copy and would go on saying
        // 0.
        const auto toggleState = [&] {
            const QDBusMessage state = call(MenuExport::path, menuInterface, u"GetProperty"_s,
                                            {entry.id, u"toggle-state"_s});
            return state.arguments().value(0).value<QDBusVariant>().variant();
        };
        // The panel's click chooses Biel Mean Time, saves it, and the entry
        // shows its check mark.
        const QDBusMessage clicked =
            call(MenuExport::path, menuInterface, u"Event"_s,
                 {entry.id, u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
        QCOMPARE(clicked.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(basis.basis(), CountBasis::Basis::BielMeanTime);
        // Looked for in the store as well, since a click that changed only the running program
        // would be forgotten at the next start.
        QCOMPARE(store.stored(SettingsStore::basisKey), u"BMT"_s);
        QTRY_COMPARE(toggleState(), QVariant(1));
        // The tooltip now gives the count on UTC beside Biel Mean Time's.
        QVERIFY2(tray.toolTipText().startsWith(u"UTC @"_s), qPrintable(tray.toolTipText()));
        // A basis chosen elsewhere, in the window's menu, shows here too.
        basis.choose(CountBasis::Basis::Utc);
        QTRY_COMPARE(toggleState(), QVariant(0));
        m_itemService = testItem;
    }

    void remindersSubmenuAsThePanelReadsAndWorksIt_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("click");
        QTest::newRow("none pending: one entry that says so, and Add... opens the Meet window")
            << QStringList() << u"Add..."_s;
        QTest::newRow("two pending: Remove on the first takes it out of the store and the menu")
            << QStringList{u"Standup"_s, u"Review"_s} << u"Remove"_s;
    }

    void remindersSubmenuAsThePanelReadsAndWorksIt()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, click);
        m_item.reset();
        const QString testItem = m_itemService;
        const auto restore = qScopeGuard([this] { putItemOnBus(); });
        TempStore store;
        store.storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        QList<Reminders::Reminder> set;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // One hour ahead for the first and two for the second, so neither falls due while the
            // test runs and their order is certain. They are stored before the tray is built.
            set.append(Reminders::at(now + (i + 1) * 3'600'000, texts[i]));
            QVERIFY(Reminders::add(set.constLast()));
        }
        CurrentLocation location;
        location.restore();
        CurrentBasis basis;
        basis.restore();
        ClockEvents clockEvents;
        QWidget window;
        int meetOpened = 0;
        const qsizetype itemsBefore = m_watcher.items.size();
        CurrentChime chime;
        TrayItem tray({.location = location,
                       .basis = basis,
                       .chime = chime,
                       .window = window,
                       .actions = sharedActions(
                           windowActionsOf(window, basis, [&meetOpened] { ++meetOpened; })),
                       .clockEvents = clockEvents});
        tray.startInTray();
        QTRY_COMPARE(m_watcher.items.size(), itemsBefore + 1);
        m_itemService = m_watcher.items.constLast();

        // Reads the whole layout anew at each call, so that it shows a removal. If the entry is
        // missing it returns an empty node, and the check for a submenu then fails.
        const auto remindersEntry = [this] {
            const QDBusMessage reply =
                call(MenuExport::path, menuInterface, u"GetLayout"_s, {0, -1, QStringList()});
            const auto layout = qdbus_cast<LayoutNode>(reply.arguments().value(1));
            for (const LayoutNode &entry : layout.children)
                if (entry.properties.value(u"label"_s) == u"Reminders"_s)
                    return entry;
            return LayoutNode{};
        };
        const LayoutNode reminders = remindersEntry();
        QCOMPARE(reminders.properties.value(u"children-display"_s), QVariant(u"submenu"_s));
        const QStringList labels = labelsOf(reminders.children);
        // The reminders, or one line in their place, then a separator and Add... With none pending
        // that is 1 + 2 = 3, with two pending 2 + 2 = 4. The separator shows as the empty label
        // that the next line expects second to last.
        QCOMPARE(labels.size(), qMax(texts.size(), qsizetype(1)) + 2);
        QCOMPARE(labels.mid(labels.size() - 2), (QStringList{QString(), u"Add..."_s}));
        if (texts.isEmpty()) {
            QCOMPARE(labels.constFirst(), u"No reminders"_s);
            QCOMPARE(reminders.children.constFirst().properties.value(u"enabled"_s),
                     QVariant(false));
        }
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Compared by its beginning: after the summary and a comma comes more text, which this
            // test leaves open.
            QVERIFY2(labels[i].startsWith(Reminders::summary(set[i]) + u", "_s),
                     qPrintable(labels[i]));
            QCOMPARE(labelsOf(reminders.children[i].children), QStringList{u"Remove"_s});
        }

        // A reference into reminders, which is a copy and stays alive to the end, so it holds
        // although the menu changes after the click. In the second row it is the Remove below the
        // first reminder.
        const LayoutNode &clicked = click == u"Add..."_s
                                        ? reminders.children.constLast()
                                        : reminders.children.constFirst().children.constFirst();
        const QDBusMessage reply =
            call(MenuExport::path, menuInterface, u"Event"_s,
                 {clicked.id, u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        if (click == u"Add..."_s) {
            QTRY_COMPARE(meetOpened, 1);
        } else {
            QTRY_COMPARE(Reminders::read().size(), texts.size() - 1);
            // The second reminder is the one left, so the click reached the entry it was meant for
            // and not merely one of the two.
            QCOMPARE(Reminders::read().constFirst().reminder, set[1]);
            // One reminder, the separator and Add... are left: 2 + 1 = 3 labels. Retried, because
            // the menu may follow the store a little later.
            QTRY_COMPARE(labelsOf(remindersEntry().children).size(), texts.size() + 1);
            QVERIFY(labelsOf(remindersEntry().children)
                        .constFirst()
                        .startsWith(Reminders::summary(set[1])));
        }
        m_itemService = testItem;
    }

    void watcherRefusalShownAsWords()
    {
        m_item.reset();
        // The refusal is cleared before the shared item is put back, since the watcher would
        // refuse that one too.
        const auto restore = qScopeGuard([this] {
            m_watcher.refusal.clear();
            putItemOnBus();
        });
        // Holds a terminal's sequences for clearing the screen and for setting the window's title.
        // Sent on as raw bytes, the terminal would act on them instead of showing them.
        m_watcher.refusal = u"no room\x1b[2J\x1b]0;owned\x07"_s;
        TempStore store;
        store.storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
        CurrentLocation location;
        location.restore();
        CurrentBasis basis;
        ClockEvents clockEvents;
        QWidget window;
        CurrentChime chime;
        TrayItem tray({.location = location,
                       .basis = basis,
                       .chime = chime,
                       .window = window,
                       .actions = sharedActions(windowActionsOf(window, basis)),
                       .clockEvents = clockEvents});
        const StandardErrorCapture standardError(m_folder.filePath(u"refused.txt"_s));
        tray.startInTray();
        QTRY_VERIFY(standardError.written().contains("refused"));
        // The doubled backslashes stand for visible text: the escape byte must appear as the four
        // characters \x1b and the bell as \x07. The check after this one makes sure that no raw
        // escape byte came through beside them.
        QVERIFY2(standardError.written().contains(
                     "refused the item: no room\\x1b[2J\\x1b]0;owned\\x07\n"),
                 standardError.written().constData());
        QVERIFY(!standardError.written().contains('\x1b'));
    }

    void runningOneAnswerShownAsWords()
    {
        RefusingRunningOne runningOne(u"busy\x1b[2J\nsecond line"_s);
        QThread runningOneThread;
        // QtDBus runs an object's slots in the thread the object lives in. In a thread of its own,
        // this one can answer Show while TrayMode::run holds the test's thread.
        runningOne.moveToThread(&runningOneThread);
        runningOneThread.start();
        // The connection is closed first, so no new call comes in. An object can be moved only
        // from the thread it lives in, so the move back is run there and waited for. The thread
        // must have finished before its QThread is destroyed, which the wait sees to.
        const auto stop = qScopeGuard([&runningOne, &runningOneThread] {
            QDBusConnection::disconnectFromBus(u"running one"_s);
            QMetaObject::invokeMethod(
                &runningOne,
                [&runningOne] { runningOne.moveToThread(QCoreApplication::instance()->thread()); },
                Qt::BlockingQueuedConnection);
            runningOneThread.quit();
            runningOneThread.wait();
        });
        QDBusConnection runningOneBus = QDBusConnection::connectToBus(m_address, u"running one"_s);
        QVERIFY(runningOneBus.registerObject(u"/org/brennaforge/tempelo"_s, &runningOne,
                                             QDBusConnection::ExportScriptableSlots));
        // The name is taken last, when the object behind it can already answer.
        QVERIFY(runningOneBus.registerService(u"org.brennaforge.tempelo"_s));

        TempStore store;
        store.storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
        CurrentLocation location;
        location.restore();
        CurrentBasis basis;
        ClockEvents clockEvents;
        QWidget window;
        // Redirected before run(), which writes its message and returns within the same call.
        const StandardErrorCapture standardError(m_folder.filePath(u"running.txt"_s));
        CurrentChime chime;
        QCOMPARE(TrayMode::run({.location = location,
                                .basis = basis,
                                .chime = chime,
                                .window = window,
                                .actions = sharedActions(windowActionsOf(window, basis)),
                                .clockEvents = clockEvents}),
                 EXIT_FAILURE);
        // This setting belongs to the whole application. Putting it to Qt's default of true keeps
        // later tests free of whatever run() left there.
        QApplication::setQuitOnLastWindowClosed(true);
        // The newline within the answer has to be shown as \x0a, so that foreign words can't begin
        // a line of their own in the output. endsWith also makes sure that nothing follows the
        // message.
        QVERIFY2(
            standardError.written().endsWith("does not answer: busy\\x1b[2J\\x0asecond line\n"),
            standardError.written().constData());
    }

    void describedAsItsInterfaceFileHasIt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The signature reads as a string for the icon's name, an array of width, height and
        // bytes, then the title and the text: the same fields that toolTipHoldsTitleAndText reads.
        QTest::newRow("the item's tooltip")
            << itemPath << itemInterface << u"ToolTip"_s << u"(sa(iiay)ss)"_s;
        QTest::newRow("the item's icon")
            << itemPath << itemInterface << u"IconPixmap"_s << u"a(iiay)"_s;
        QTest::newRow("the menu's layout")
            << MenuExport::path << menuInterface << u"GetLayout.layout"_s << u"(ia{sv}av)"_s;
        QTest::newRow("the entries' properties")
            << MenuExport::path << menuInterface << u"GetGroupProperties.properties"_s
            << u"a(ia{sv})"_s;
        QTest::newRow("several clicks")
            << MenuExport::path << menuInterface << u"EventGroup.events"_s << u"a(isvu)"_s;
    }

    void describedAsItsInterfaceFileHasIt()
    {
        QFETCH(QString, path);
        QFETCH(QString, interface);
        QFETCH(QString, name);
        QFETCH(QString, type);
        const QDBusMessage reply =
            call(path, u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s, {});
        QCOMPARE(describedTypes(reply.arguments().value(0).toString(), interface).value(name),
                 type);
    }

    void menuVersionAsThePanelReadsIt()
    {
        const QDBusMessage reply =
            call(MenuExport::path, propertiesInterface, u"Get"_s, {menuInterface, u"Version"_s});
        QCOMPARE(reply.arguments().value(0).value<QDBusVariant>().variant(), QVariant(3u));
    }

    void layoutAsThePanelReadsIt_data()
    {
        QTest::addColumn<int>("parentId");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("keys");
        // The menu marks its mnemonics with an ampersand, the protocol with an underscore: "E&xit"
        // becomes "E_xit". The empty label is the separator.
        const QStringList entryLabels{u"_Show Tempelo"_s, QString(), u"Start at login"_s,
                                      u"E_xit"_s};
        QTest::newRow("the whole menu, underscores for mnemonics")
            << 0 << -1 << QStringList() << entryLabels << QStringList{u"children-display"_s};
        // Depth 0 leaves the children out, yet children-display stays, so a panel can still tell
        // that there is a submenu to ask for.
        QTest::newRow("the menu without its entries")
            << 0 << 0 << QStringList() << QStringList() << QStringList{u"children-display"_s};
        // The menu itself has no label, so with only labels asked for its own keys come out empty.
        QTest::newRow("only the labels asked for")
            << 0 << -1 << QStringList{u"label"_s} << entryLabels << QStringList();
        QTest::newRow("one entry with a check mark")
            << 3 << -1 << QStringList() << QStringList()
            << QStringList{u"label"_s, u"toggle-state"_s, u"toggle-type"_s};
        QTest::newRow("the separator")
            << 2 << -1 << QStringList() << QStringList() << QStringList{u"type"_s};
    }

    void layoutAsThePanelReadsIt()
    {
        QFETCH(int, parentId);
        QFETCH(int, depth);
        QFETCH(QStringList, names);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, keys);
        const QDBusMessage reply =
            call(MenuExport::path, menuInterface, u"GetLayout"_s, {parentId, depth, names});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The revision that goes with this layout; it has to be at least 1.
        QVERIFY(reply.arguments().value(0).toUInt() >= 1);
        const auto layout = qdbus_cast<LayoutNode>(reply.arguments().value(1));
        QCOMPARE(layout.id, parentId);
        QCOMPARE(layout.properties.keys(), keys);
        QCOMPARE(labelsOf(layout.children), labels);
        // With one name asked for, an entry holds that one property, or none, as the separator
        // does.
        if (!names.isEmpty())
            for (const LayoutNode &child : layout.children)
                QVERIFY(child.properties.keys().size() <= 1);
    }

    void groupPropertiesAsThePanelReadsThem_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("no ids for every entry and the menu")
            << QList<int>() << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("id 0 for the menu itself") << QList<int>{0} << QList<int>{0};
        QTest::newRow("two entries") << QList<int>{1, 4} << QList<int>{1, 4};
        // A missing id is passed over here and the rest still answered, unlike GetProperty and
        // GetLayout, which refuse the call for it in callForNoEntryRefused.
        QTest::newRow("an id of no entry left out") << QList<int>{3, 9} << QList<int>{3};
    }

    void groupPropertiesAsThePanelReadsThem()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, found);
        const QDBusMessage reply = call(MenuExport::path, menuInterface, u"GetGroupProperties"_s,
                                        {QVariant::fromValue(ids), QStringList()});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const auto entries = qdbus_cast<QList<EntryProperties>>(reply.arguments().value(0));
        QCOMPARE(idsOf(entries), found);
        // Each row expects at least one id, so looking at the first is in order. Where it is 0, it
        // is the menu itself, which must say that it has a submenu.
        if (found.constFirst() == 0)
            QCOMPARE(entries.constFirst().properties.value(u"children-display"_s),
                     QVariant(u"submenu"_s));
    }

    void eventReachesTheEntry_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("action");
        QTest::newRow("a click on Show") << 1 << u"showAction"_s;
        // The click also flips the entry's check mark, and it stays so for later tests. They look
        // at which properties an entry has, not at this state.
        QTest::newRow("a click on the check mark") << 3 << u"autostartAction"_s;
        QTest::newRow("a click on Exit") << 4 << u"exitAction"_s;
    }

    void eventReachesTheEntry()
    {
        QFETCH(int, id);
        QFETCH(QString, action);
        QSignalSpy triggered(entry(action), &QAction::triggered);
        const QDBusMessage reply =
            call(MenuExport::path, menuInterface, u"Event"_s,
                 {id, u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(triggered.count(), 1);
    }

    void openingReachesTheMenu_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("an opened event")
            << u"Event"_s << QVariantList{0, u"opened"_s, QVariant::fromValue(QDBusVariant(0)), 0u};
        // Panels tell of an opening in either way, and each alone has to bring exactly one
        // aboutToShow, since that is the menu's cue to renew its entries.
        QTest::newRow("about to show") << u"AboutToShow"_s << QVariantList{0};
    }

    void openingReachesTheMenu()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QSignalSpy opening(m_menu.get(), &QMenu::aboutToShow);
        const QDBusMessage reply = call(MenuExport::path, menuInterface, method, arguments);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(opening.count(), 1);
    }

    void eventsToSeveralEntries_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("unknown");
        QTest::newRow("Show and Exit") << QList<int>{1, 4} << QList<int>();
        QTest::newRow("Exit and an id of no entry") << QList<int>{4, 9} << QList<int>{9};
    }

    void eventsToSeveralEntries()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, unknown);
        // Both rows hold id 4, so Exit must be triggered once whether the other id is an entry or
        // not. An unknown id is named in the answer and doesn't stop the rest.
        QSignalSpy exitTriggered(entry(u"exitAction"_s), &QAction::triggered);
        QList<MenuEvent> events;
        for (const int id : std::as_const(ids))
            events.append({id, u"clicked"_s, QDBusVariant(0), 0});
        const QDBusMessage reply =
            call(MenuExport::path, menuInterface, u"EventGroup"_s, {QVariant::fromValue(events)});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(qdbus_cast<QList<int>>(reply.arguments().value(0)), unknown);
        QTRY_COMPARE(exitTriggered.count(), 1);
    }

    void eventsToNoEntryRefused()
    {
        // With no known id in the group there is nothing to pass on, so the whole call is refused,
        // where one known id would have been enough for an answer.
        const QList<MenuEvent> events{{9, u"clicked"_s, QDBusVariant(0), 0}};
        const QDBusMessage reply =
            call(MenuExport::path, menuInterface, u"EventGroup"_s, {QVariant::fromValue(events)});
        QCOMPARE(reply.errorName(), invalidArgs);
    }

    void openingSeveralEntries()
    {
        const QDBusMessage reply = call(MenuExport::path, menuInterface, u"AboutToShowGroup"_s,
                                        {QVariant::fromValue(QList<int>{1, 9})});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The first list names the entries whose contents changed at the opening, here none; the
        // second names the ids that belong to no entry.
        QCOMPARE(qdbus_cast<QList<int>>(reply.arguments().value(0)), QList<int>());
        QCOMPARE(qdbus_cast<QList<int>>(reply.arguments().value(1)), QList<int>{9});
    }

    void openingAGroupOpensEachEntryOnce()
    {
        // A panel's list of the menu itself and of no entry, many times over.
        QList<int> ids;
        // 20000 ids in all, half of them the menu and half of no entry. The answer must still name
        // 9 once, and the menu must open once.
        for (int i = 0; i < 10000; ++i)
            ids << 0 << 9;
        QSignalSpy opening(m_menu.get(), &QMenu::aboutToShow);
        const QDBusMessage reply = call(MenuExport::path, menuInterface, u"AboutToShowGroup"_s,
                                        {QVariant::fromValue(ids)});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(qdbus_cast<QList<int>>(reply.arguments().value(1)), QList<int>{9});
        // Every opening passed on is on its way by the time of the answer.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(opening.count(), 1);
    }

    void aboutToShowSaysWhetherTheEntriesChanged_data()
    {
        QTest::addColumn<bool>("changedAsItOpens");
        QTest::newRow("entries as they were") << false;
        QTest::newRow("an entry renewed as the menu opens") << true;
    }

    void aboutToShowSaysWhetherTheEntriesChanged()
    {
        QFETCH(bool, changedAsItOpens);
        QAction *autostart = entry(u"autostartAction"_s);
        // Changes an entry while the menu's aboutToShow is being handled. The answer can tell of
        // it only if it is given after the handlers have run, and that is what the second row
        // checks.
        const QMetaObject::Connection renewal =
            connect(m_menu.get(), &QMenu::aboutToShow, autostart, [autostart, changedAsItOpens] {
                if (changedAsItOpens)
                    autostart->setChecked(!autostart->isChecked());
            });
        const QDBusMessage reply = call(MenuExport::path, menuInterface, u"AboutToShow"_s, {0});
        // Taken off before the checks, because a failed QCOMPARE returns at once and the handler
        // would go on flipping the entry at later openings.
        disconnect(renewal);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(reply.arguments().value(0), QVariant(changedAsItOpens));
    }

    void changeToldToThePanel_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("signal");
        QTest::newRow("a new icon") << u"icon"_s << itemInterface << itemPath << u"NewIcon"_s;
        QTest::newRow("a new tooltip")
            << u"tooltip"_s << itemInterface << itemPath << u"NewToolTip"_s;
        QTest::newRow("an entry changed")
            << u"entry"_s << menuInterface << MenuExport::path << u"LayoutUpdated"_s;
    }

    void changeToldToThePanel()
    {
        QFETCH(QString, change);
        QFETCH(QString, interface);
        QFETCH(QString, path);
        QFETCH(QString, signal);
        SignalLog log;
        // QtDBus takes a slot for a bus's signal by its name only.
        QVERIFY(m_panel->connect(m_itemService, path, interface, signal, &log,
                                 SLOT(hear(QDBusMessage))));
        // The bus takes the panel's calls in order: once it answers this
        // one, it passes the signal on.
        QVERIFY(m_panel->interface()->isServiceRegistered(m_itemService));
        // Each new value differs from the one putItemOnBus or the menu had before, so there is a
        // change to tell of. An item may keep quiet when the same value is set again.
        if (change == u"icon"_s) {
            m_item->setIcon(countIcon(u"658"_s, Qt::black));
        } else if (change == u"tooltip"_s) {
            m_item->setToolTip(u"658 beats"_s, u"Berlin, Europe: 16:47:30"_s);
        } else {
            QAction *exit = entry(u"exitAction"_s);
            // Flips the state and leaves it flipped. QAction ignores a trigger while it is
            // disabled, so a test that clicks on Exit has to come before this one or enable it
            // first.
            exit->setEnabled(!exit->isEnabled());
        }
        // Exactly one signal, so a change told twice fails as well if the second is there by then.
        QTRY_COMPARE(log.heard, QStringList{signal});
        m_panel->disconnect(m_itemService, path, interface, signal, &log, SLOT(hear(QDBusMessage)));
    }

    void callForNoEntryRefused_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        const QVariant noData = QVariant::fromValue(QDBusVariant(0));
        // The ids run from 0 to 4, so 9 lies above them and -1 below. Both sides are tried, as a
        // check of the upper end alone would let a negative id through.
        QTest::newRow("the layout below no entry")
            << u"GetLayout"_s << QVariantList{9, -1, QStringList()};
        QTest::newRow("a property of no entry") << u"GetProperty"_s << QVariantList{9, u"label"_s};
        QTest::newRow("a property the entry has not")
            << u"GetProperty"_s << QVariantList{1, u"colour"_s};
        QTest::newRow("a click on no entry")
            << u"Event"_s << QVariantList{9, u"clicked"_s, noData, 0u};
        QTest::newRow("an entry below the menu")
            << u"Event"_s << QVariantList{-1, u"clicked"_s, noData, 0u};
        QTest::newRow("opening no entry") << u"AboutToShow"_s << QVariantList{9};
    }

    void callForNoEntryRefused()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        const QDBusMessage reply = call(MenuExport::path, menuInterface, method, arguments);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), invalidArgs);
    }
};

// Makes a QApplication, which the menu and the windows need, and runs the private slots in their
// order. The generated code is included below because the classes with Q_OBJECT are declared in
// this source file and not in a header.
QTEST_MAIN(TestTrayProtocol)
#include "tst_trayprotocol.moc"
