// A menu's entries as a panel draws them for a tray item: the
// com.canonical.dbusmenu interface on the session bus
// (com.canonical.dbusmenu.xml), read from a copy of the entries kept apart
// from the menu, so that the panel's reads are answered on the thread that
// serves the bus, and the window's thread sleeps through them. A click on
// an entry, or the menu opening, is passed to the window's thread, where
// the menu's actions live. A submenu's entries are exported below its
// entry, and renewed as the submenu's entries are added, removed or
// changed.
#pragma once

#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class QDBusArgument;
class MenuWatch;
class QMenu;

// The lists of these are written out as QList<...>, here and in the
// interface's description alike: the bus finds a slot by its arguments'
// names as written, and knows no other name for such a list.

// One entry and, for the menu itself, its entries: (ia{sv}av), each entry
// inside a variant.
struct LayoutNode
{
    int id = 0;
    QVariantMap properties;
    QList<LayoutNode> children;
};

// One entry's properties: (ia{sv}).
struct EntryProperties
{
    int id = 0;
    QVariantMap properties;
};

// The names of the properties an entry no longer has: (ias).
struct EntryPropertyNames
{
    int id = 0;
    QStringList names;
};

// A click on an entry, or its opening, among several: (isvu).
struct MenuEvent
{
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

Q_DECLARE_METATYPE(LayoutNode)
Q_DECLARE_METATYPE(EntryProperties)
Q_DECLARE_METATYPE(EntryPropertyNames)
Q_DECLARE_METATYPE(MenuEvent)

QDBusArgument &operator<<(QDBusArgument &argument, const LayoutNode &node);
const QDBusArgument &operator>>(const QDBusArgument &argument, LayoutNode &node);
QDBusArgument &operator<<(QDBusArgument &argument, const EntryProperties &entry);
const QDBusArgument &operator>>(const QDBusArgument &argument, EntryProperties &entry);
QDBusArgument &operator<<(QDBusArgument &argument, const EntryPropertyNames &entry);
const QDBusArgument &operator>>(const QDBusArgument &argument, EntryPropertyNames &entry);
QDBusArgument &operator<<(QDBusArgument &argument, const MenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &argument, MenuEvent &event);

class MenuExport : public QObject, protected QDBusContext
{
    Q_OBJECT
    // The menu's own, which never change.
    Q_PROPERTY(uint Version READ version CONSTANT)
    Q_PROPERTY(QString TextDirection READ textDirection CONSTANT)
    Q_PROPERTY(QString Status READ status CONSTANT)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath CONSTANT)

public:
    // The object path the panel is told to read the menu at.
    static const QString path;

    // Takes the menu's entries now and each time one of them changes. Made
    // on the window's thread, and then moved to the bus's.
    explicit MenuExport(QMenu &menu);
    ~MenuExport() override;

    uint version() const;
    QString textDirection() const;
    QString status() const;
    QStringList iconThemePath() const;

public Q_SLOTS:
    // Run on the bus's thread: what the panel asks for, answered. An id
    // that names no entry is answered with an error.
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                   LayoutNode &layout);
    QList<EntryProperties> GetGroupProperties(const QList<int> &ids,
                                              const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const QList<MenuEvent> &events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

Q_SIGNALS:
    // On the bus's thread, at each renewal of the entries after the first.
    void LayoutUpdated(uint revision, int parent);

private:
    // The menu's own entries have the ids 1 to their number, in their
    // order, whatever their submenus hold; a submenu's entries follow.
    struct Entry
    {
        int id;
        QVariantMap properties;
        // The ids of a submenu's entries.
        QList<int> children;
        // Where the entry's action is: its index in the menu, then in each
        // submenu on the way to it.
        QList<qsizetype> place;
    };

    // On the window's thread: copies the entries and tells the panel.
    void renew();
    // Lets the window's thread renew the entries before the menu opens:
    // whether they changed.
    bool renewedBeforeShowing();
    // Passes a click on an entry, or the menu's opening, to the window's
    // thread; false where the id names no entry.
    bool passOn(int id, const QString &eventId);
    void refuseNoEntry(int id);
    // The entry and, as deep as asked, those below it: under the lock.
    LayoutNode layoutBelow(int id, int recursionDepth, const QStringList &propertyNames) const;
    bool isEntry(int id) const;

    QMenu &m_menu;
    // On the window's thread, as the menu.
    MenuWatch *m_watch = nullptr;
    QList<QMetaObject::Connection> m_connections;
    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
    QList<int> m_topEntries;
    uint m_revision = 0;
};
