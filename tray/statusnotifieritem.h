// The program's item in a panel's tray on the session bus: a
// StatusNotifierItem whose icon, tooltip and menu (com.canonical.dbusmenu)
// the panel reads. The panel reads them again after each change it is told
// of; those reads are answered from copies on a thread of the item's own,
// so that the window's thread wakes once at a change of the count and not
// a second time for the panel.
#pragma once

#include <QByteArray>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class ItemOnBus;
class MenuExport;
class QDBusArgument;
class QIcon;
class QMenu;

class StatusNotifierItem : public QObject
{
    Q_OBJECT

public:
    // What a panel's watcher said of the items it shows.
    enum class HostAnswer {
        // A panel shows such items now.
        Registered,
        // None does: there is no bus, nobody holds the watcher's name, or
        // its holder said so (or answered with an error).
        NotRegistered,
        // The watcher's name is held, but its holder did not answer within
        // a few seconds: a panel that has stopped answering.
        NoAnswer,
    };

    // Asks whether a panel on the session bus shows such items now, and
    // gives the answer to the function given on the thread of the context
    // given. Nothing waits for the answer, so that a panel that holds the
    // watcher's name but has stopped answering never holds up the window's
    // thread; without a bus the answer comes at once.
    static void askHostRegistered(QObject *context, std::function<void(HostAnswer)> answered);

    explicit StatusNotifierItem(QMenu &menu, QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item on the bus and tells the panel's watcher of it; a
    // panel that starts again is told again. False where the bus refuses
    // the item's name; the watcher's answer comes later, as registered()
    // or refused().
    bool show();

    // The icon at each size a panel asks for, drawn here once.
    void setIcon(const QIcon &icon);
    // A title in bold, as most panels draw it, and a line of text below.
    void setToolTip(const QString &title, const QString &text);

    // Hands the window the last activation token the panel gave for it to
    // take the focus (on Wayland), just before it shows; each token serves
    // once.
    void passActivationTokenOn();

Q_SIGNALS:
    // A click on the item.
    void activated();
    // The panel's watcher has taken the item, or said why it would not.
    void registered();
    void refused(const QString &why);

private:
    void registerWithWatcher();

    QMenu &m_menu;
    QString m_serviceName;
    QThread m_busThread;
    std::unique_ptr<ItemOnBus> m_itemOnBus;
    std::unique_ptr<MenuExport> m_menuExport;
    QDBusServiceWatcher m_watcherWatch;
    // What of the item is on the bus, so that only that is taken off.
    bool m_itemPathTaken = false;
    bool m_menuPathTaken = false;
    bool m_onBus = false;
};

// What follows is the item as the bus sees it (org.kde.StatusNotifierItem.xml),
// for the adaptor that Qt's tools make from that file.

// One picture of the icon: (iiay), its pixels ARGB in the bus's byte
// order, four bytes each, row by row.
struct IconPixmap
{
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using IconPixmapList = QList<IconPixmap>;

// (sa(iiay)ss): an icon's name, its pictures, a title and a text.
struct ToolTip
{
    QString iconName;
    IconPixmapList pixmaps;
    QString title;
    QString text;
};

Q_DECLARE_METATYPE(IconPixmap)
Q_DECLARE_METATYPE(ToolTip)

QDBusArgument &operator<<(QDBusArgument &argument, const IconPixmap &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &argument, IconPixmap &pixmap);
QDBusArgument &operator<<(QDBusArgument &argument, const ToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, ToolTip &toolTip);

// What the panel reads of the item, kept for it to read on the item's
// thread, where this lives; a click, or a call for the menu, is passed on
// as a signal to the window's thread.
class ItemOnBus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Category READ category CONSTANT)
    Q_PROPERTY(QString Id READ name CONSTANT)
    Q_PROPERTY(QString Title READ title CONSTANT)
    Q_PROPERTY(QString Status READ status CONSTANT)
    Q_PROPERTY(int WindowId READ windowId CONSTANT)
    Q_PROPERTY(QDBusObjectPath Menu READ menu CONSTANT)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu CONSTANT)
    Q_PROPERTY(IconPixmapList IconPixmap READ iconPixmap NOTIFY NewIcon)
    Q_PROPERTY(ToolTip ToolTip READ toolTip NOTIFY NewToolTip)
    // The icon is drawn here, never taken from a theme, and it has neither
    // an overlay nor a second icon to ask for attention.
    Q_PROPERTY(QString IconThemePath READ noName CONSTANT)
    Q_PROPERTY(QString IconName READ noName CONSTANT)
    Q_PROPERTY(QString OverlayIconName READ noName CONSTANT)
    Q_PROPERTY(IconPixmapList OverlayIconPixmap READ noPixmaps CONSTANT)
    Q_PROPERTY(QString AttentionIconName READ noName CONSTANT)
    Q_PROPERTY(IconPixmapList AttentionIconPixmap READ noPixmaps CONSTANT)
    Q_PROPERTY(QString AttentionMovieName READ noName CONSTANT)

public:
    explicit ItemOnBus(const QString &menuPath);

    // From the window's thread; each tells the panel to read it again, by
    // a signal from the item's thread, the only one whose signals the bus
    // passes on.
    void setIcon(IconPixmapList pixmaps);
    void setToolTip(const QString &title, const QString &text);

    QString category() const;
    QString name() const;
    // The program's name as the user reads it, where a panel lists its
    // items (KDE's, LXQt's settings); the id stays the command's name.
    QString title() const;
    QString status() const;
    int windowId() const;
    QDBusObjectPath menu() const;
    bool itemIsMenu() const;
    IconPixmapList iconPixmap() const;
    ToolTip toolTip() const;
    QString noName() const;
    IconPixmapList noPixmaps() const;
    // The activation token the panel gave last, taken: empty once taken,
    // and where none came.
    QByteArray takeActivationToken();

public Q_SLOTS:
    void Activate(int x, int y);
    // For a panel that draws no menu of its own.
    void ContextMenu(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString &orientation);
    // The panel's activation token, on Wayland, for the window that the
    // click coming next shows to take the focus: kept here, the last one
    // only, until the window shows. One longer than any compositor makes is
    // no token, and is dropped.
    void ProvideXdgActivationToken(const QString &token);

Q_SIGNALS:
    void NewIcon();
    void NewToolTip();
    // To the window's thread.
    void activated();
    void menuAsked(QPoint at);

private:
    const QString m_name;
    const QDBusObjectPath m_menuPath;
    mutable QMutex m_mutex;
    IconPixmapList m_pixmaps;
    ToolTip m_toolTip;
    QByteArray m_activationToken;
};
