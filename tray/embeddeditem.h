// The item in an X11 panel's XEmbed tray (trayer, stalonetray, an older
// panel's notification area): a small window that the tray embeds, drawing
// the count's icon, a click on it and its menu as the StatusNotifierItem's.
//
// Made in place of the toolkit's own (QSystemTrayIcon): making that one,
// and its look for a tray, first asks a StatusNotifierItem watcher on the
// session bus and waits, up to 25 s on the window's thread, for a watcher
// that holds its name but does not answer. This one asks the X server
// alone; the X11 platform plugin embeds a window of its name in the tray
// when the window is made, in the tray's visual, as it does the toolkit's
// own (its window's name is the plugin's sign of a tray's icon).
#pragma once

#include <QIcon>
#include <QWidget>

class QMenu;

class EmbeddedItem : public QWidget
{
    Q_OBJECT

public:
    // Whether an XEmbed tray holds the screen's tray selection now; false
    // off X11.
    static bool trayAvailable();

    explicit EmbeddedItem(QMenu &menu);

    // Asks the tray to embed the window, once it is shown: the tray maps
    // it as it takes it.
    void dock();

    // Shown at once, at the size the tray gives the window.
    void setIcon(const QIcon &icon);

Q_SIGNALS:
    // A click on the item.
    void activated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QMenu &m_menu;
    QIcon m_icon;
};
