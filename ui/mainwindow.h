// The main window: the current beat count in large digits and in the title,
// renewed every three seconds, with buttons to set the location and to exit,
// and a context menu of the actions the entry hands it (the program's window
// actions, which the tray's menu lists too).
#pragma once

#include "clock.h"

#include <QPointer>
#include <QWidget>

class ClockEvents;
class CurrentBasis;
class CurrentLocation;
class QLabel;
class QPushButton;
class QTimer;
class SetupWindow;

// The object names of the window and its controls, each beside the name the
// same control has in the classic form, for anyone who looks for that one:
//   mainWindow   Form1      setupButton  Command1   offsetLabel  Label2
//   countLabel   Label1     exitButton   Command2   tickTimer    Timer1
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // The window restores the location at once, shows its count, and keeps
    // showing the count for whatever location the setup window confirms,
    // at once after each of the clock's events and each change of the
    // basis. Its context menu lists the actions added to it (QWidget's
    // addActions), so that the menu key opens it too. It takes the time of
    // day from the clock given; tests give their own.
    MainWindow(CurrentLocation &location, CurrentBasis &basis, const ClockEvents &clockEvents,
               Clock::Source clock = &Clock::now, QWidget *parent = nullptr);

    // The setup window, created hidden when it does not exist yet.
    SetupWindow &setupWindow();

    // Shows the setup window in front, as the Setup button does.
    void openSetup();

    // Hidden by the program (in the tray, say) the window stops its tick,
    // also where it was never shown, as the panel's item leaves it at the
    // start, which no hide event tells of; minimized, it ticks on, since
    // the task bar shows its title.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Takes the count afresh, and ticks again, when the window shows after
    // the program hid it.
    void showEvent(QShowEvent *event) override;

private:
    void restoreLocation();
    void showCount();
    void exitProgram();
    void showOffset();
    void reloadTimeZone();
    void showZoneNote();

    void displayCount(const QString &countText);

    CurrentLocation &m_location;
    CurrentBasis &m_basis;
    Clock::Source m_clock;
    QLabel *m_beatDisplay;
    QPushButton *m_setupButton;
    QPushButton *m_exitButton;
    QLabel *m_offsetLabel; // hidden, shows the offset text; nothing reads it
    QTimer *m_tick;
    QPointer<SetupWindow> m_setupWindow;
};
