// The program's item in a panel's tray on the session bus: a
// StatusNotifierItem whose icon, tooltip and menu (com.canonical.dbusmenu)
// the panel reads. The panel reads them again after each change it is told
// of; those reads are answered from copies on a thread of the item's own,
// so that the window's thread wakes once at a change of the count and not
// a second time for the panel.
#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>

class MenuExport;
class QIcon;
class QMenu;

class StatusNotifierItem : public QObject
{
    Q_OBJECT

public:
    // Whether a panel on the session bus shows such items now.
    static bool hostRegistered();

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

Q_SIGNALS:
    // A click on the item.
    void activated();
    // The panel's watcher has taken the item, or said why it would not.
    void registered();
    void refused(const QString &why);

private:
    class Answers;

    void registerWithWatcher();

    QMenu &m_menu;
    QString m_serviceName;
    QThread m_busThread;
    std::unique_ptr<Answers> m_answers;
    std::unique_ptr<MenuExport> m_menuExport;
    QDBusServiceWatcher m_watcherWatch;
    // What of the item is on the bus, so that only that is taken off.
    bool m_itemPathTaken = false;
    bool m_menuPathTaken = false;
    bool m_onBus = false;
};
