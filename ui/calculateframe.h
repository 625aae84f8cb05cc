// The Calculate frame of the setup window: a time of day at the user's
// location to a beat count, and a beat count back to a time of day, at the
// zone offset the program holds and on the clock's summer time of today.
#pragma once

#include "calculation.h"
#include "classicframe.h"
#include "clock.h"

#include <QList>

#include <optional>

class CalculatorField;
class CurrentLocation;
class QLabel;
class QPushButton;

class CalculateFrame : public ClassicFrame
{
    Q_OBJECT

public:
    CalculateFrame(const CurrentLocation &location, Clock::Source clock, QWidget *parent);

    // The fields and buttons in the order the tab key visits them.
    QList<QWidget *> tabOrder() const;

private:
    void convertTimeToBeats();
    void convertBeatsToTime();

    Calculation::Fields fields() const;
    void showResult(const std::optional<Calculation::Fields> &result);

    const CurrentLocation &m_location;
    Clock::Source m_clock;
    QLabel *m_fieldCaption;       // Label4
    CalculatorField *m_hours;     // Text1
    QLabel *m_hoursSeparator;     // Label2
    CalculatorField *m_minutes;   // Text2
    QLabel *m_minutesSeparator;   // Label3
    CalculatorField *m_seconds;   // Text3
    CalculatorField *m_beats;     // Text4
    QPushButton *m_toBeatsButton; // Command3
    QPushButton *m_toTimeButton;  // Command5
};
