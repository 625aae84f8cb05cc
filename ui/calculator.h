// The Calculate frame of the setup dialog: a time of day at the user's
// location to a beat count, and a beat count back to a time of day, at the
// zone offset the program holds and on the clock's summer time of today.
#pragma once

#include "calculation.h"
#include "classicframe.h"
#include "clock.h"

#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class ZoneHolder;

class Calculator : public ClassicFrame
{
    Q_OBJECT

public:
    Calculator(const ZoneHolder &zone, Clock::Source clock, QWidget *parent);

    // The fields and buttons in the order the tab key visits them.
    QList<QWidget *> tabOrder() const;

private:
    void onCommand3Click();
    void onCommand5Click();

    Calculation::Fields fields() const;
    void showResult(const std::optional<Calculation::Fields> &result);

    const ZoneHolder &m_zone;
    Clock::Source m_clock;
    QLabel *m_fieldCaption;       // Label4
    QLineEdit *m_hours;           // Text1
    QLabel *m_hoursSeparator;     // Label2
    QLineEdit *m_minutes;         // Text2
    QLabel *m_minutesSeparator;   // Label3
    QLineEdit *m_seconds;         // Text3
    QLineEdit *m_beats;           // Text4
    QPushButton *m_toBeatsButton; // Command3
    QPushButton *m_toTimeButton;  // Command5
};
