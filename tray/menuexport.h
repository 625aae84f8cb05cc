// A menu's entries as a panel draws them for a tray item: the
// com.canonical.dbusmenu interface on the session bus, read from a copy of
// the entries kept apart from the menu, so that the panel's reads are
// answered on the thread that serves the bus, and the window's thread
// sleeps through them. A click on an entry, or the menu opening, is passed
// to the window's thread, where the menu's actions live.
#pragma once

#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <vector>

class QMenu;

class MenuExport : public QDBusVirtualObject
{
public:
    // The object path the panel is told to read the menu at.
    static const QString path;

    // Takes the menu's entries now and each time one of them changes. Made
    // on the window's thread, and then moved to the bus's.
    explicit MenuExport(QMenu &menu);
    ~MenuExport() override;

    // Runs on the bus's thread.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    QString introspect(const QString &path) const override;

private:
    struct Entry
    {
        int id;
        QVariantMap properties;
    };

    // On the window's thread: copies the entries and tells the panel.
    void renew();
    // On the bus's thread: what the panel asked for, answered.
    QDBusMessage answerLayout(const QDBusMessage &message) const;
    QDBusMessage answerGroupProperties(const QDBusMessage &message) const;
    QDBusMessage answerProperty(const QDBusMessage &message) const;
    // Lets the window's thread renew the entries before the menu opens:
    // whether they changed.
    bool renewedBeforeShowing();
    // Passes a click on an entry, or the menu's opening, to the window's
    // thread; false where the id names no entry.
    bool passOn(int id, const QString &eventId);

    QMenu &m_menu;
    QList<QMetaObject::Connection> m_connections;
    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
    uint m_revision = 0;
};
