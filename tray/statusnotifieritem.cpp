#include "statusnotifieritem.h"

#include "menuexport.h"
#include "statusnotifieritemadaptor.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMutexLocker>
#include <QtEndian>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString itemPath = u"/StatusNotifierItem"_s;
const QString watcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString watcherPath = u"/StatusNotifierWatcher"_s;
// How long a panel's watcher may take to say whether it shows items.
constexpr int watcherAnswerMilliseconds = 5000;
// The longest activation token kept for the window: the compositors' own
// are a few dozen bytes.
constexpr qsizetype activationTokenBytes = 1024;

// The sizes a panel picks from: a panel scales the nearest, or the largest,
// to the size it draws.
constexpr int iconSides[] = {16, 22, 24, 32, 48, 64};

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

} // namespace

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

ItemOnBus::ItemOnBus(const QString &menuPath)
    : m_name(QCoreApplication::applicationName()), m_menuPath(menuPath)
{
    qDBusRegisterMetaType<IconPixmap>();
    qDBusRegisterMetaType<IconPixmapList>();
    qDBusRegisterMetaType<ToolTip>();
    new StatusNotifierItemAdaptor(this);
}

void ItemOnBus::setIcon(IconPixmapList pixmaps)
{
    {
        const QMutexLocker locker(&m_mutex);
        m_pixmaps = std::move(pixmaps);
    }
    QMetaObject::invokeMethod(this, &ItemOnBus::NewIcon, Qt::QueuedConnection);
}

void ItemOnBus::setToolTip(const QString &title, const QString &text)
{
    {
        const QMutexLocker locker(&m_mutex);
        m_toolTip = {{}, {}, title, text};
    }
    QMetaObject::invokeMethod(this, &ItemOnBus::NewToolTip, Qt::QueuedConnection);
}

QString ItemOnBus::category() const
{
    return u"ApplicationStatus"_s;
}

QString ItemOnBus::name() const
{
    return m_name;
}

QString ItemOnBus::title() const
{
    return u"Tempelo"_s;
}

QString ItemOnBus::status() const
{
    return u"Active"_s;
}

int ItemOnBus::windowId() const
{
    return 0;
}

QDBusObjectPath ItemOnBus::menu() const
{
    return m_menuPath;
}

bool ItemOnBus::itemIsMenu() const
{
    return false;
}

IconPixmapList ItemOnBus::iconPixmap() const
{
    const QMutexLocker locker(&m_mutex);
    return m_pixmaps;
}

ToolTip ItemOnBus::toolTip() const
{
    const QMutexLocker locker(&m_mutex);
    return m_toolTip;
}

QString ItemOnBus::noName() const
{
    return {};
}

IconPixmapList ItemOnBus::noPixmaps() const
{
    return {};
}

void ItemOnBus::Activate(int, int)
{
    Q_EMIT activated();
}

void ItemOnBus::ContextMenu(int x, int y)
{
    Q_EMIT menuAsked(QPoint(x, y));
}

// A panel's other click and its wheel do nothing to the count.
void ItemOnBus::SecondaryActivate(int, int) {}

void ItemOnBus::Scroll(int, const QString &) {}

void ItemOnBus::ProvideXdgActivationToken(const QString &token)
{
    // The window's thread is not woken for a token: a panel may give many
    // before a click, and only the last one is of use.
    QByteArray bytes = token.toUtf8();
    if (bytes.size() > activationTokenBytes)
        return;
    const QMutexLocker locker(&m_mutex);
    m_activationToken = std::move(bytes);
}

QByteArray ItemOnBus::takeActivationToken()
{
    const QMutexLocker locker(&m_mutex);
    return std::exchange(m_activationToken, QByteArray());
}

void StatusNotifierItem::askHostRegistered(QObject *context,
                                           std::function<void(HostAnswer)> answered)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        answered(HostAnswer::NotRegistered);
        return;
    }
    // One call for the one property: a proxy of the watcher's interface
    // would first read its whole description, and keep it. Where no panel
    // holds the watcher's name the bus itself says so at once.
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << watcherService << u"IsStatusNotifierHostRegistered"_s;
    get.setAutoStartService(false);
    auto *answer =
        new QDBusPendingCallWatcher(bus.asyncCall(get, watcherAnswerMilliseconds), context);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, context,
                     [answered = std::move(answered)](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         const QDBusMessage reply = finished->reply();
                         if (reply.type() == QDBusMessage::ReplyMessage) {
                             answered(
                                 reply.arguments().value(0).value<QDBusVariant>().variant().toBool()
                                     ? HostAnswer::Registered
                                     : HostAnswer::NotRegistered);
                             return;
                         }
                         // The bus's own words where the call went out and nothing came
                         // back in time; any other error is an answer of the watcher or
                         // of the bus.
                         const QDBusError::ErrorType error = finished->error().type();
                         answered(error == QDBusError::NoReply || error == QDBusError::Timeout ||
                                          error == QDBusError::TimedOut
                                      ? HostAnswer::NoAnswer
                                      : HostAnswer::NotRegistered);
                     });
}

StatusNotifierItem::StatusNotifierItem(QMenu &menu, QObject *parent)
    : QObject(parent), m_menu(menu),
      m_serviceName(u"org.kde.StatusNotifierItem-%1-1"_s.arg(QCoreApplication::applicationPid())),
      m_itemOnBus(std::make_unique<ItemOnBus>(MenuExport::path)),
      m_menuExport(std::make_unique<MenuExport>(menu)),
      m_watcherWatch(watcherService, QDBusConnection::sessionBus(),
                     QDBusServiceWatcher::WatchForOwnerChange)
{
    // Emitted on the item's thread, and so queued to this one.
    connect(m_itemOnBus.get(), &ItemOnBus::activated, this, &StatusNotifierItem::activated);
    connect(m_itemOnBus.get(), &ItemOnBus::menuAsked, this,
            [this](QPoint at) { m_menu.popup(at); });
    m_busThread.setObjectName(u"tray item"_s);
    m_itemOnBus->moveToThread(&m_busThread);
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
    // Each ends on the item's thread, as the bus expects of an object whose
    // signals it passes on; this thread waits, so no change of the menu
    // reaches one as it goes.
    m_itemOnBus.release()->deleteLater();
    m_menuExport.release()->deleteLater();
    m_busThread.quit();
    m_busThread.wait();
}

bool StatusNotifierItem::show()
{
    // The adaptors' objects live on the item's thread, and the bus calls
    // them there: the panel's reads never reach this thread.
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_itemPathTaken = bus.registerObject(itemPath, m_itemOnBus.get());
    m_menuPathTaken = m_itemPathTaken && bus.registerObject(MenuExport::path, m_menuExport.get());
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
    IconPixmapList pixmaps;
    for (const int side : iconSides)
        pixmaps.append(iconPixmap(icon, side));
    m_itemOnBus->setIcon(std::move(pixmaps));
}

void StatusNotifierItem::setToolTip(const QString &title, const QString &text)
{
    m_itemOnBus->setToolTip(title, text);
}

void StatusNotifierItem::passActivationTokenOn()
{
    // Set only here: the C library keeps every value the variable ever had.
    if (const QByteArray token = m_itemOnBus->takeActivationToken(); !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token);
}
