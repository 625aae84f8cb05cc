#include "menuexport.h"

#include "menuexportadaptor.h"

#include <QAction>
#include <QActionEvent>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QMenu>
#include <QMutexLocker>
#include <QSemaphore>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

// The id of the menu itself; its entries count from 1 in their order.
constexpr int rootId = 0;
// How long the panel's call to open the menu waits for the window's thread
// to renew its entries.
constexpr int renewMilliseconds = 2000;

// A panel draws an underscore's next letter as the mnemonic, and a double
// one as an underscore; the toolkit marks them with ampersands.
QString panelLabel(const QString &text)
{
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_') {
            label += u"__"_s;
        } else if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&')
                label += u'_';
            label += text[i];
        } else {
            label += text[i];
        }
    }
    return label;
}

QVariantMap entryProperties(const QAction &action)
{
    if (action.isSeparator())
        return {{u"type"_s, u"separator"_s}};
    QVariantMap properties{{u"label"_s, panelLabel(action.text())}};
    // The protocol's defaults, enabled and visible, are left unsaid.
    if (!action.isEnabled())
        properties.insert(u"enabled"_s, false);
    if (!action.isVisible())
        properties.insert(u"visible"_s, false);
    if (action.isCheckable()) {
        properties.insert(u"toggle-type"_s, u"checkmark"_s);
        properties.insert(u"toggle-state"_s, action.isChecked() ? 1 : 0);
    }
    return properties;
}

// The menu's own properties: it opens as a menu of the entries.
QVariantMap rootProperties()
{
    return {{u"children-display"_s, u"submenu"_s}};
}

// Only the properties asked for, where any are named.
QVariantMap chosen(const QVariantMap &properties, const QStringList &names)
{
    if (names.isEmpty())
        return properties;
    QVariantMap kept;
    for (const QString &name : names)
        if (properties.contains(name))
            kept.insert(name, properties.value(name));
    return kept;
}

} // namespace

// Hears, on the window's thread, each entry added to the menu or a submenu,
// removed or changed, and says so once for all that change together: a
// list of entries made anew tells the panel of one new layout, not of one
// for each entry.
class MenuWatch : public QObject
{
    Q_OBJECT

public:
    explicit MenuWatch(QMenu &menu) : QObject(&menu) { watch(menu); }

    void watch(QMenu &menu)
    {
        menu.installEventFilter(this);
        const QList<QAction *> actions = menu.actions();
        for (QAction *action : actions)
            if (auto *submenu = action->menu<QMenu *>())
                watch(*submenu);
    }

    // Says at once what has changed, before the panel draws the menu.
    void tellPending()
    {
        if (!m_pending)
            return;
        m_pending = false;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ActionAdded || type == QEvent::ActionChanged ||
            type == QEvent::ActionRemoved) {
            if (type != QEvent::ActionRemoved)
                if (auto *submenu = static_cast<QActionEvent *>(event)->action()->menu<QMenu *>())
                    watch(*submenu);
            if (!m_pending) {
                m_pending = true;
                QMetaObject::invokeMethod(this, &MenuWatch::tellPending, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_pending = false;
};

QDBusArgument &operator<<(QDBusArgument &argument, const LayoutNode &node)
{
    argument.beginStructure();
    argument << node.id << node.properties;
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const LayoutNode &child : node.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, LayoutNode &node)
{
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    node.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.append(qdbus_cast<LayoutNode>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const EntryProperties &entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, EntryProperties &entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const EntryPropertyNames &entry)
{
    argument.beginStructure();
    argument << entry.id << entry.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, EntryPropertyNames &entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.names;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const MenuEvent &event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, MenuEvent &event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

const QString MenuExport::path = u"/MenuBar"_s;

MenuExport::MenuExport(QMenu &menu) : m_menu(menu)
{
    qDBusRegisterMetaType<LayoutNode>();
    qDBusRegisterMetaType<EntryProperties>();
    qDBusRegisterMetaType<QList<EntryProperties>>();
    qDBusRegisterMetaType<EntryPropertyNames>();
    qDBusRegisterMetaType<QList<EntryPropertyNames>>();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<QList<MenuEvent>>();
    new DBusMenuAdaptor(this);
    // One watch a menu, however often its item is put on the bus again.
    m_watch = m_menu.findChild<MenuWatch *>(QString(), Qt::FindDirectChildrenOnly);
    if (!m_watch)
        m_watch = new MenuWatch(m_menu);
    m_connections.append(connect(m_watch, &MenuWatch::changed, &m_menu, [this] { renew(); }));
    renew();
}

MenuExport::~MenuExport()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
}

uint MenuExport::version() const
{
    return 3;
}

QString MenuExport::textDirection() const
{
    return u"ltr"_s;
}

QString MenuExport::status() const
{
    return u"normal"_s;
}

QStringList MenuExport::iconThemePath() const
{
    return {};
}

void MenuExport::renew()
{
    std::vector<Entry> entries;
    QList<int> topEntries;
    // Menu by menu, the menu's own first: its entries keep their ids when
    // a submenu's change.
    struct Submenu
    {
        const QMenu *menu;
        std::optional<std::size_t> entry;
        QList<qsizetype> place;
    };
    std::deque<Submenu> menus{{&m_menu, std::nullopt, {}}};
    while (!menus.empty()) {
        const Submenu submenu = menus.front();
        menus.pop_front();
        const QList<QAction *> actions = submenu.menu->actions();
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const int id = int(entries.size()) + 1;
            entries.push_back({id, entryProperties(*actions[i]), {}, submenu.place + QList{i}});
            (submenu.entry ? entries[*submenu.entry].children : topEntries).append(id);
            if (const auto *below = actions[i]->menu<QMenu *>()) {
                entries.back().properties.insert(u"children-display"_s, u"submenu"_s);
                menus.push_back({below, entries.size() - 1, entries.back().place});
            }
        }
    }
    uint revision = 0;
    {
        const QMutexLocker locker(&m_mutex);
        m_entries = std::move(entries);
        m_topEntries = std::move(topEntries);
        revision = ++m_revision;
    }
    // Before the first renewal the menu is not on the bus yet, and no panel
    // has read it. The bus passes on only the signals of the item's thread.
    if (revision > 1)
        QMetaObject::invokeMethod(
            this, [this, revision] { Q_EMIT LayoutUpdated(revision, rootId); },
            Qt::QueuedConnection);
}

uint MenuExport::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                           LayoutNode &layout)
{
    const QMutexLocker locker(&m_mutex);
    if (isEntry(parentId))
        layout = layoutBelow(parentId, recursionDepth, propertyNames);
    else
        refuseNoEntry(parentId);
    return m_revision;
}

LayoutNode MenuExport::layoutBelow(int id, int recursionDepth,
                                   const QStringList &propertyNames) const
{
    const bool root = id == rootId;
    const Entry *entry = root ? nullptr : &m_entries[std::size_t(id) - 1];
    LayoutNode node{id, chosen(root ? rootProperties() : entry->properties, propertyNames), {}};
    // A depth below 0 asks for every level.
    if (recursionDepth != 0)
        for (const int child : root ? m_topEntries : entry->children)
            node.children.append(
                layoutBelow(child, std::max(recursionDepth - 1, -1), propertyNames));
    return node;
}

bool MenuExport::isEntry(int id) const
{
    return id >= rootId && std::size_t(id) <= m_entries.size();
}

QList<EntryProperties> MenuExport::GetGroupProperties(const QList<int> &ids,
                                                      const QStringList &propertyNames)
{
    const QMutexLocker locker(&m_mutex);
    QList<EntryProperties> found;
    if (ids.isEmpty() || ids.contains(rootId))
        found.append({rootId, chosen(rootProperties(), propertyNames)});
    for (const Entry &entry : m_entries)
        if (ids.isEmpty() || ids.contains(entry.id))
            found.append({entry.id, chosen(entry.properties, propertyNames)});
    return found;
}

QDBusVariant MenuExport::GetProperty(int id, const QString &name)
{
    const QMutexLocker locker(&m_mutex);
    if (!isEntry(id)) {
        refuseNoEntry(id);
        return {};
    }
    const QVariantMap properties =
        id == rootId ? rootProperties() : m_entries[std::size_t(id) - 1].properties;
    if (!properties.contains(name))
        sendErrorReply(QDBusError::InvalidArgs,
                       u"the entry %1 has no property %2"_s.arg(id).arg(name));
    return QDBusVariant(properties.value(name));
}

void MenuExport::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    if (!passOn(id, eventId))
        refuseNoEntry(id);
}

QList<int> MenuExport::EventGroup(const QList<MenuEvent> &events)
{
    QList<int> unknown;
    for (const MenuEvent &event : events)
        if (!passOn(event.id, event.eventId))
            unknown.append(event.id);
    if (!unknown.isEmpty() && unknown.size() == events.size())
        sendErrorReply(QDBusError::InvalidArgs, u"the menu has none of the entries"_s);
    return unknown;
}

bool MenuExport::AboutToShow(int id)
{
    if (id == rootId)
        return renewedBeforeShowing();
    if (!passOn(id, u"opened"_s))
        refuseNoEntry(id);
    return false;
}

QList<int> MenuExport::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    // However long the panel's list, each entry is opened, or named as no
    // entry, once: the window's thread gets no more calls than the menu
    // has entries.
    idErrors.clear();
    std::unordered_set<int> answered;
    for (const int id : ids) {
        if (answered.insert(id).second && !passOn(id, u"opened"_s))
            idErrors.append(id);
    }
    return {};
}

void MenuExport::refuseNoEntry(int id)
{
    sendErrorReply(QDBusError::InvalidArgs, u"the menu has no entry %1"_s.arg(id));
}

bool MenuExport::renewedBeforeShowing()
{
    uint before = 0;
    {
        const QMutexLocker locker(&m_mutex);
        before = m_revision;
    }
    // The window's thread renews the entries that may have changed
    // elsewhere (an autostart entry removed by hand, say) while the panel
    // waits to draw them; a window that does not answer in time (one that
    // is ending) leaves the panel the entries it has.
    const auto renewed = std::make_shared<QSemaphore>();
    QMenu *menu = &m_menu;
    MenuWatch *watch = m_watch;
    QMetaObject::invokeMethod(
        menu,
        [menu, watch, renewed] {
            Q_EMIT menu->aboutToShow();
            watch->tellPending();
            renewed->release();
        },
        Qt::QueuedConnection);
    renewed->tryAcquire(1, renewMilliseconds);
    const QMutexLocker locker(&m_mutex);
    return m_revision != before;
}

bool MenuExport::passOn(int id, const QString &eventId)
{
    QList<qsizetype> place;
    {
        const QMutexLocker locker(&m_mutex);
        if (!isEntry(id))
            return false;
        if (id != rootId)
            place = m_entries[std::size_t(id) - 1].place;
    }
    QMenu *menu = &m_menu;
    if (id == rootId && eventId == u"opened"_s) {
        QMetaObject::invokeMethod(
            menu, [menu] { Q_EMIT menu->aboutToShow(); }, Qt::QueuedConnection);
    } else if (id != rootId && eventId == u"clicked"_s) {
        QMetaObject::invokeMethod(
            menu,
            [menu, place] {
                // The entries may have changed since the panel read them:
                // a place no longer there is clicked on nothing.
                const QMenu *at = menu;
                for (qsizetype i = 0; at && i < place.size(); ++i) {
                    const QList<QAction *> actions = at->actions();
                    if (place[i] >= actions.size())
                        return;
                    if (i + 1 == place.size())
                        actions[place[i]]->trigger();
                    else
                        at = actions[place[i]]->menu<QMenu *>();
                }
            },
            Qt::QueuedConnection);
    }
    return true;
}

#include "menuexport.moc"
