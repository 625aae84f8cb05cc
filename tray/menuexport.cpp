#include "menuexport.h"

#include "menuexportadaptor.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QMenu>
#include <QMutexLocker>
#include <QSemaphore>

#include <memory>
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
    const QList<QAction *> actions = m_menu.actions();
    for (QAction *action : actions)
        m_connections.append(connect(action, &QAction::changed, &m_menu, [this] { renew(); }));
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
    const QList<QAction *> actions = m_menu.actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        entries.push_back({int(i) + 1, entryProperties(*actions[i])});
    uint revision = 0;
    {
        const QMutexLocker locker(&m_mutex);
        m_entries = std::move(entries);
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
    if (parentId == rootId) {
        layout = {rootId, chosen(rootProperties(), propertyNames), {}};
        if (recursionDepth != 0)
            for (const Entry &entry : m_entries)
                layout.children.append({entry.id, chosen(entry.properties, propertyNames), {}});
    } else if (parentId > 0 && std::size_t(parentId) <= m_entries.size()) {
        const Entry &entry = m_entries[std::size_t(parentId) - 1];
        layout = {entry.id, chosen(entry.properties, propertyNames), {}};
    } else {
        refuseNoEntry(parentId);
    }
    return m_revision;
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
    if (id < rootId || std::size_t(id) > m_entries.size()) {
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
    QMetaObject::invokeMethod(
        menu,
        [menu, renewed] {
            Q_EMIT menu->aboutToShow();
            renewed->release();
        },
        Qt::QueuedConnection);
    renewed->tryAcquire(1, renewMilliseconds);
    const QMutexLocker locker(&m_mutex);
    return m_revision != before;
}

bool MenuExport::passOn(int id, const QString &eventId)
{
    {
        const QMutexLocker locker(&m_mutex);
        if (id < rootId || std::size_t(id) > m_entries.size())
            return false;
    }
    QMenu *menu = &m_menu;
    if (id == rootId && eventId == u"opened"_s) {
        QMetaObject::invokeMethod(
            menu, [menu] { Q_EMIT menu->aboutToShow(); }, Qt::QueuedConnection);
    } else if (id != rootId && eventId == u"clicked"_s) {
        QMetaObject::invokeMethod(
            menu,
            [menu, index = id - 1] {
                const QList<QAction *> actions = menu->actions();
                if (index < actions.size())
                    actions[index]->trigger();
            },
            Qt::QueuedConnection);
    }
    return true;
}
