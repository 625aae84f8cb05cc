#include "embeddeditem.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// Gnome's size, which a tray changes to its own as it embeds the window.
constexpr int firstSide = 22;

// The screen the program's display names (":0.1" the second), whose tray
// selection names it too.
int screenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.lastIndexOf('.');
    return colon >= 0 && dot > colon ? display.mid(dot + 1).toInt() : 0;
}

xcb_connection_t *x11Connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const QByteArray &name, bool onlyIfExists)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, onlyIfExists, std::uint16_t(name.size()), name.constData()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The window of the tray that holds the screen's tray selection, or none.
xcb_window_t trayWindow(xcb_connection_t *connection)
{
    const xcb_atom_t selection =
        atomNamed(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber()), true);
    if (selection == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const xcb_window_t window = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(owner);
    return window;
}

} // namespace

bool EmbeddedItem::trayAvailable()
{
    xcb_connection_t *connection = x11Connection();
    return connection && trayWindow(connection) != XCB_WINDOW_NONE;
}

EmbeddedItem::EmbeddedItem(QMenu &menu)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint),
      m_menu(menu)
{
    // The platform plugin's window is named for the widget: this name makes
    // it a tray's icon there.
    setObjectName(u"QSystemTrayIconSys"_s);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(firstSide, firstSide);
    resize(firstSide, firstSide);
}

void EmbeddedItem::dock()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const xcb_window_t tray = trayWindow(connection);
    if (tray == XCB_WINDOW_NONE)
        return;
    // The tray's request to dock, as the system tray protocol has it; the
    // platform plugin maps the window once the tray says it is embedded.
    constexpr quint32 requestDock = 0;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = tray;
    request.type = atomNamed(connection, "_NET_SYSTEM_TRAY_OPCODE", false);
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = requestDock;
    request.data.data32[2] = quint32(winId());
    xcb_send_event(connection, 0, tray, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(connection);
}

void EmbeddedItem::setIcon(const QIcon &icon)
{
    m_icon = icon;
    update();
}

void EmbeddedItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT activated();
    else if (event->button() == Qt::RightButton)
        m_menu.popup(event->globalPosition().toPoint());
}

void EmbeddedItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_icon.paint(&painter, rect());
}
