#include "statusnotifieritem.h"

#include "busproperties.h"
#include "menuexport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMutex>
#include <QMutexLocker>
#include <QPoint>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

const QString itemInterface = u"org.kde.StatusNotifierItem"_s;
const QString itemPath = u"/StatusNotifierItem"_s;
const QString watcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString watcherPath = u"/StatusNotifierWatcher"_s;
// How long a panel's watcher may take to say whether it shows items.
constexpr int watcherAnswerMilliseconds = 5000;

// The sizes a panel picks from: a panel scales the nearest, or the largest,
// to the size it draws.
constexpr int iconSides[] = {16, 22, 24, 32, 48, 64};

// One picture of the icon: (iiay), its pixels ARGB in the bus's byte
// order, four bytes each, row by row.
struct IconPixmap
{
    int width = 0;
    int height = 0;
    QByteArray argb;
};

// (sa(iiay)ss): an icon's name, its pictures, a title and a text.
struct ToolTip
{
    QString iconName;
    QList<IconPixmap> pixmaps;
    QString title;
    QString text;
};

} // namespace

Q_DECLARE_METATYPE(IconPixmap)
Q_DECLARE_METATYPE(ToolTip)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const IconPixmap &pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, IconPixmap &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const ToolTip &toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ToolTip &toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

IconPixmap iconPixmap(const QIcon &icon, int side)
{
    // At one device pixel to the pixel: the panel scales it for its screen.
    QImage image =
        icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(side, side))
        image = image.scaled(side, side);
    IconPixmap pixmap{side, side, QByteArray(qsizetype(side) * side * 4, Qt::Uninitialized)};
    auto *pixel = reinterpret_cast<quint32 *>(pixmap.argb.data());
    for (int y = 0; y < side; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < side; ++x)
            qToBigEndian(quint32(line[x]), pixel++);
    }
    return pixmap;
}

void announce(const char *signal)
{
    QDBusConnection::sessionBus().send(
        QDBusMessage::createSignal(itemPath, itemInterface, QString::fromLatin1(signal)));
}

} // namespace

// What the panel reads of the item, kept for it to read on the bus's
// thread; a click or a call for the menu is passed to the window's thread.
class StatusNotifierItem::Answers : public QDBusVirtualObject
{
public:
    explicit Answers(StatusNotifierItem &item)
        : m_item(item), m_name(QCoreApplication::applicationName())
    {
    }

    void setIcon(QList<IconPixmap> pixmaps)
    {
        const QMutexLocker locker(&m_mutex);
        m_pixmaps = std::move(pixmaps);
    }

    void setToolTip(const QString &title, const QString &text)
    {
        const QMutexLocker locker(&m_mutex);
        m_toolTip = {{}, {}, title, text};
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        if (BusProperties::isRead(message)) {
            connection.send(BusProperties::answer(message, itemInterface, properties()));
            return true;
        }
        if (!message.interface().isEmpty() && message.interface() != itemInterface)
            return false;
        StatusNotifierItem *item = &m_item;
        if (member == u"Activate"_s && message.signature() == u"ii"_s) {
            QMetaObject::invokeMethod(item, &StatusNotifierItem::activated, Qt::QueuedConnection);
        } else if (member == u"ContextMenu"_s && message.signature() == u"ii"_s) {
            // For a panel that draws no menu of its own.
            const QPoint at(arguments.at(0).toInt(), arguments.at(1).toInt());
            QMetaObject::invokeMethod(
                item, [item, at] { item->m_menu.popup(at); }, Qt::QueuedConnection);
        } else if (member == u"ProvideXdgActivationToken"_s && message.signature() == u"s"_s) {
            // The panel's leave, on Wayland, for the window that the click
            // coming next shows to take the focus.
            const QByteArray token = arguments.at(0).toString().toUtf8();
            QMetaObject::invokeMethod(
                item, [token] { qputenv("XDG_ACTIVATION_TOKEN", token); }, Qt::QueuedConnection);
        } else if (!((member == u"SecondaryActivate"_s && message.signature() == u"ii"_s) ||
                     (member == u"Scroll"_s && message.signature() == u"is"_s))) {
            return false;
        }
        connection.send(message.createReply());
        return true;
    }

    QString introspect(const QString &) const override
    {
        return uR"xml(  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <method name="ProvideXdgActivationToken">
      <arg name="token" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
)xml"_s;
    }

private:
    QVariantMap properties() const
    {
        const QMutexLocker locker(&m_mutex);
        return {{u"Category"_s, u"ApplicationStatus"_s},
                {u"Id"_s, m_name},
                {u"Title"_s, m_name},
                {u"Status"_s, u"Active"_s},
                {u"WindowId"_s, 0},
                {u"IconThemePath"_s, QString()},
                {u"Menu"_s, QVariant::fromValue(QDBusObjectPath(MenuExport::path))},
                {u"ItemIsMenu"_s, false},
                {u"IconName"_s, QString()},
                {u"IconPixmap"_s, QVariant::fromValue(m_pixmaps)},
                {u"OverlayIconName"_s, QString()},
                {u"OverlayIconPixmap"_s, QVariant::fromValue(QList<IconPixmap>())},
                {u"AttentionIconName"_s, QString()},
                {u"AttentionIconPixmap"_s, QVariant::fromValue(QList<IconPixmap>())},
                {u"AttentionMovieName"_s, QString()},
                {u"ToolTip"_s, QVariant::fromValue(m_toolTip)}};
    }

    StatusNotifierItem &m_item;
    const QString m_name;
    mutable QMutex m_mutex;
    QList<IconPixmap> m_pixmaps;
    ToolTip m_toolTip;
};

bool StatusNotifierItem::hostRegistered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcherService))
        return false;
    // One call for the one property: a proxy of the watcher's interface
    // would first read its whole description, and keep it.
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      BusProperties::interfaceName, u"Get"_s);
    get << watcherService << u"IsStatusNotifierHostRegistered"_s;
    const QDBusMessage reply = bus.call(get, QDBus::Block, watcherAnswerMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

StatusNotifierItem::StatusNotifierItem(QMenu &menu, QObject *parent)
    : QObject(parent), m_menu(menu),
      m_serviceName(u"org.kde.StatusNotifierItem-%1-1"_s.arg(QCoreApplication::applicationPid())),
      m_answers(std::make_unique<Answers>(*this)), m_menuExport(std::make_unique<MenuExport>(menu)),
      m_watcherWatch(watcherService, QDBusConnection::sessionBus(),
                     QDBusServiceWatcher::WatchForOwnerChange)
{
    qDBusRegisterMetaType<IconPixmap>();
    qDBusRegisterMetaType<QList<IconPixmap>>();
    qDBusRegisterMetaType<ToolTip>();
    m_busThread.setObjectName(u"tray item"_s);
    m_answers->moveToThread(&m_busThread);
    m_menuExport->moveToThread(&m_busThread);
    m_busThread.start();
    // A panel that starts again, or another that takes the watcher's name
    // over, holds no items until each tells it of itself again.
    connect(&m_watcherWatch, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (m_onBus && !newOwner.isEmpty())
                    registerWithWatcher();
            });
}

StatusNotifierItem::~StatusNotifierItem()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_onBus)
        bus.unregisterService(m_serviceName);
    if (m_itemPathTaken)
        bus.unregisterObject(itemPath);
    if (m_menuPathTaken)
        bus.unregisterObject(MenuExport::path);
    m_busThread.quit();
    m_busThread.wait();
}

bool StatusNotifierItem::show()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_itemPathTaken = bus.registerVirtualObject(itemPath, m_answers.get());
    m_menuPathTaken =
        m_itemPathTaken && bus.registerVirtualObject(MenuExport::path, m_menuExport.get());
    m_onBus = m_menuPathTaken && bus.registerService(m_serviceName);
    if (m_onBus)
        registerWithWatcher();
    return m_onBus;
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                       u"RegisterStatusNotifierItem"_s);
    call << m_serviceName;
    auto *answer = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                if (finished->isError())
                    Q_EMIT refused(finished->error().message());
                else
                    Q_EMIT registered();
            });
}

void StatusNotifierItem::setIcon(const QIcon &icon)
{
    QList<IconPixmap> pixmaps;
    for (const int side : iconSides)
        pixmaps.append(iconPixmap(icon, side));
    m_answers->setIcon(std::move(pixmaps));
    announce("NewIcon");
}

void StatusNotifierItem::setToolTip(const QString &title, const QString &text)
{
    m_answers->setToolTip(title, text);
    announce("NewToolTip");
}
