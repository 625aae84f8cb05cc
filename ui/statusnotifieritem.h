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

    // Puts the item on the bus and in the panel; a panel that starts again
    // gets it again. False where the bus refuses it.
    bool show();

    // The icon at each size a panel asks for, drawn here once.
    void setIcon(const QIcon &icon);
    void setToolTip(const QString &text);

Q_SIGNALS:
    // A click on the item.
    void activated();

private:
    class Answers;

    void registerWithWatcher();

    QMenu &m_menu;
    QString m_serviceName;
    QThread m_busThread;
    std::unique_ptr<Answers> m_answers;
    std::unique_ptr<MenuExport> m_menuExport;
    QDBusServiceWatcher m_watcherWatch;
};
