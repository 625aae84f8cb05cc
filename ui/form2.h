// The setup dialog: choose a continent, then a city, and confirm with OK.
// It also holds the time and beat calculator.
#pragma once

#include "clock.h"

#include <QWidget>

class QComboBox;
class ClassicFrame;
class QLabel;
class QPushButton;
class Calculator;
class ZoneHolder;

class Form2 : public QWidget
{
    Q_OBJECT

public:
    // A hidden tool window of the given main window; OK, Cancel and the
    // close box destroy it, so every opening starts from fresh controls.
    // OK confirms the chosen city's zone in the zone holder and saves the
    // location; the calculator reads the holder and the clock.
    Form2(ZoneHolder &zone, Clock::Source clock, QWidget *mainWindow);

    // Select an item by its exact text; false, changing nothing, when the
    // list has no such item. Selecting a continent refills the city list
    // before it returns.
    bool selectContinent(const QString &continent);
    bool selectCity(const QString &city);

    // The texts of the selected items, empty when nothing is selected.
    QString continentText() const;
    QString cityText() const;

private:
    void onCombo1Click();
    void onCommand1Click();
    void onCommand2Click();

    ZoneHolder &m_zone;
    ClassicFrame *m_locationFrame; // Frame1
    QComboBox *m_cityList;         // Combo2
    QComboBox *m_continentList;    // Combo1
    QLabel *m_instruction;         // Label1
    QPushButton *m_okButton;       // Command1
    QPushButton *m_cancelButton;   // Command2
    Calculator *m_calculator;      // Frame2
};
