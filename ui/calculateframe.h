// The Calculate frame of the setup window: a time of day at the user's
// location to a beat count, and a beat count back to a time of day, at the
// offset the program holds, on its count's basis, and on the clock's
// summer time of today.
#pragma once

#include "calculation.h"
#include "classicframe.h"
#include "clock.h"

#include <QList>

#include <optional>

class CalculatorField;
class CurrentBasis;
class CurrentLocation;
class QLabel;
class QPushButton;

// The object names of the frame and its controls, each beside the name the
// same control has in the classic form, for anyone who looks for that one:
//   calculateFrame  Frame2     minutesField      Text2    toBeatsButton  Command3
//   fieldCaption    Label4     minutesSeparator  Label3   toTimeButton   Command5
//   hoursField      Text1      secondsField      Text3
//   hoursSeparator  Label2     beatsField        Text4
class CalculateFrame : public ClassicFrame
{
    Q_OBJECT

public:
    CalculateFrame(const CurrentLocation &location, const CurrentBasis &basis, Clock::Source clock,
                   QWidget *parent);

    // The fields and buttons in the order the tab key visits them.
    QList<QWidget *> tabOrder() const;

private:
    void convertTimeToBeats();
    void convertBeatsToTime();

    Calculation::Fields fields() const;
    void showResult(const std::optional<Calculation::Fields> &result);

    const CurrentLocation &m_location;
    const CurrentBasis &m_basis;
    Clock::Source m_clock;
    QLabel *m_fieldCaption;
    CalculatorField *m_hours;
    QLabel *m_hoursSeparator;
    CalculatorField *m_minutes;
    QLabel *m_minutesSeparator;
    CalculatorField *m_seconds;
    CalculatorField *m_beats;
    QPushButton *m_toBeatsButton;
    QPushButton *m_toTimeButton;
};
