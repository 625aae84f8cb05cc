#include "menuexport.h"

#include "busproperties.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMenu>
#include <QMutexLocker>
#include <QSemaphore>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString menuInterface = u"com.canonical.dbusmenu"_s;
// The id of the menu itself; its entries count from 1 in their order.
constexpr int rootId = 0;
// How long the panel's call to open the menu waits for the window's thread
// to renew its entries.
constexpr int renewMilliseconds = 2000;

// One entry and, for the menu itself, its entries: (ia{sv}av), each entry
// inside a variant.
struct LayoutNode
{
    int id = rootId;
    QVariantMap properties;
    QList<LayoutNode> children;
};

// One entry's properties: (ia{sv}).
struct EntryProperties
{
    int id = rootId;
    QVariantMap properties;
};

} // namespace

Q_DECLARE_METATYPE(LayoutNode)
Q_DECLARE_METATYPE(EntryProperties)

namespace {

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

QDBusMessage noEntry(const QDBusMessage &message, int id)
{
    return message.createErrorReply(u"org.freedesktop.DBus.Error.InvalidArgs"_s,
                                    u"the menu has no entry %1"_s.arg(id));
}

} // namespace

const QString MenuExport::path = u"/MenuBar"_s;

MenuExport::MenuExport(QMenu &menu) : m_menu(menu)
{
    qDBusRegisterMetaType<LayoutNode>();
    qDBusRegisterMetaType<EntryProperties>();
    qDBusRegisterMetaType<QList<EntryProperties>>();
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
    // has read it.
    if (revision > 1) {
        QDBusMessage updated = QDBusMessage::createSignal(path, menuInterface, u"LayoutUpdated"_s);
        updated << revision << rootId;
        QDBusConnection::sessionBus().send(updated);
    }
}

bool MenuExport::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    if (BusProperties::isRead(message)) {
        // The menu's own, which never change.
        const QVariantMap properties{{u"Version"_s, uint(3)},
                                     {u"TextDirection"_s, u"ltr"_s},
                                     {u"Status"_s, u"normal"_s},
                                     {u"IconThemePath"_s, QStringList()}};
        connection.send(BusProperties::answer(message, menuInterface, properties));
        return true;
    }
    if (!message.interface().isEmpty() && message.interface() != menuInterface)
        return false;
    if (member == u"GetLayout"_s && message.signature() == u"iias"_s) {
        connection.send(answerLayout(message));
    } else if (member == u"GetGroupProperties"_s && message.signature() == u"aias"_s) {
        connection.send(answerGroupProperties(message));
    } else if (member == u"GetProperty"_s && message.signature() == u"is"_s) {
        connection.send(answerProperty(message));
    } else if (member == u"Event"_s && message.signature() == u"isvu"_s) {
        const int id = arguments.at(0).toInt();
        connection.send(passOn(id, arguments.at(1).toString()) ? message.createReply()
                                                               : noEntry(message, id));
    } else if (member == u"EventGroup"_s && message.signature() == u"a(isvu)"_s) {
        QList<int> unknown;
        qsizetype count = 0;
        const QDBusArgument events = arguments.at(0).value<QDBusArgument>();
        events.beginArray();
        for (; !events.atEnd(); ++count) {
            int id = 0;
            QString eventId;
            QDBusVariant data;
            uint timestamp = 0;
            events.beginStructure();
            events >> id >> eventId >> data >> timestamp;
            events.endStructure();
            if (!passOn(id, eventId))
                unknown.append(id);
        }
        events.endArray();
        connection.send(!unknown.isEmpty() && unknown.size() == count
                            ? message.createErrorReply(u"org.freedesktop.DBus.Error.InvalidArgs"_s,
                                                       u"the menu has none of the entries"_s)
                            : message.createReply(QVariant::fromValue(unknown)));
    } else if (member == u"AboutToShow"_s && message.signature() == u"i"_s) {
        const int id = arguments.at(0).toInt();
        if (id == rootId) {
            connection.send(message.createReply(renewedBeforeShowing()));
        } else {
            connection.send(passOn(id, u"opened"_s) ? message.createReply(false)
                                                    : noEntry(message, id));
        }
    } else if (member == u"AboutToShowGroup"_s && message.signature() == u"ai"_s) {
        QList<int> unknown;
        for (const int id : qdbus_cast<QList<int>>(arguments.at(0)))
            if (!passOn(id, u"opened"_s))
                unknown.append(id);
        connection.send(
            message.createReply({QVariant::fromValue(QList<int>()), QVariant::fromValue(unknown)}));
    } else {
        return false;
    }
    return true;
}

QDBusMessage MenuExport::answerLayout(const QDBusMessage &message) const
{
    const QVariantList arguments = message.arguments();
    const int parentId = arguments.at(0).toInt();
    const int depth = arguments.at(1).toInt();
    const QStringList names = arguments.at(2).toStringList();
    const QMutexLocker locker(&m_mutex);
    LayoutNode node;
    if (parentId == rootId) {
        node.properties = chosen(rootProperties(), names);
        if (depth != 0)
            for (const Entry &entry : m_entries)
                node.children.append({entry.id, chosen(entry.properties, names), {}});
    } else if (parentId > 0 && std::size_t(parentId) <= m_entries.size()) {
        const Entry &entry = m_entries[std::size_t(parentId) - 1];
        node = {entry.id, chosen(entry.properties, names), {}};
    } else {
        return noEntry(message, parentId);
    }
    return message.createReply({m_revision, QVariant::fromValue(node)});
}

QDBusMessage MenuExport::answerGroupProperties(const QDBusMessage &message) const
{
    const QVariantList arguments = message.arguments();
    const QList<int> ids = qdbus_cast<QList<int>>(arguments.at(0));
    const QStringList names = arguments.at(1).toStringList();
    const QMutexLocker locker(&m_mutex);
    QList<EntryProperties> found;
    if (ids.isEmpty() || ids.contains(rootId))
        found.append({rootId, chosen(rootProperties(), names)});
    for (const Entry &entry : m_entries)
        if (ids.isEmpty() || ids.contains(entry.id))
            found.append({entry.id, chosen(entry.properties, names)});
    return message.createReply(QVariant::fromValue(found));
}

QDBusMessage MenuExport::answerProperty(const QDBusMessage &message) const
{
    const QVariantList arguments = message.arguments();
    const int id = arguments.at(0).toInt();
    const QString name = arguments.at(1).toString();
    const QMutexLocker locker(&m_mutex);
    if (id < rootId || std::size_t(id) > m_entries.size())
        return noEntry(message, id);
    const QVariantMap properties =
        id == rootId ? rootProperties() : m_entries[std::size_t(id) - 1].properties;
    if (!properties.contains(name))
        return message.createErrorReply(u"org.freedesktop.DBus.Error.InvalidArgs"_s,
                                        u"the entry %1 has no property %2"_s.arg(id).arg(name));
    return message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name))));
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

QString MenuExport::introspect(const QString &) const
{
    return uR"xml(  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps" direction="out"/>
      <arg type="a(ias)" name="removedProps" direction="out"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision" direction="out"/>
      <arg type="i" name="parent" direction="out"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id" direction="out"/>
      <arg type="u" name="timestamp" direction="out"/>
    </signal>
  </interface>
)xml"_s;
}
