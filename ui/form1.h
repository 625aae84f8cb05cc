// The main window: the current beat count in large digits and in the title,
// renewed every three seconds, with buttons to set the location and to exit.
#pragma once

#include "clock.h"
#include "zoneholder.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class Form2;

class Form1 : public QWidget
{
    Q_OBJECT

public:
    // The window takes the time of day from the clock given; tests give
    // their own.
    explicit Form1(Clock::Source clock = &Clock::now, QWidget *parent = nullptr);

    // The zone offset the whole program works with, as the zone holder
    // holds it.
    QString zoneText() const;

    // The setup dialog, created hidden when it does not exist yet.
    Form2 &setupDialog();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onForm1Load();
    void onTimer1Timer();
    void onCommand1Click();
    void onCommand2Click();

    void displayStep();
    void showCount(const QString &countText);
    void onZoneWritten(const QString &zone);

    Clock::Source m_clock;
    Clock::ZoneWatcher m_zoneWatcher;
    ZoneHolder m_zone;
    QLabel *m_beatDisplay;      // Label1
    QPushButton *m_setupButton; // Command1
    QPushButton *m_exitButton;  // Command2
    QLabel *m_zoneLabel;        // Label2, shows the zone holder
    QTimer *m_tick;             // Timer1
    QPointer<Form2> m_setupDialog;
    // Until a location is known the display stays blank; from then on it
    // shows the count for every offset, UTC's 0 included.
    bool m_locationKnown = false;
};
