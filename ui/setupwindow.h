// The setup window: choose a continent, then a city, and confirm with OK.
// It also holds the time and beat calculator.
#pragma once

#include "clock.h"
#include "currentlocation.h"

#include <QWidget>

class CalculateFrame;
class ClassicFrame;
class QComboBox;
class QLabel;
class QPushButton;

class SetupWindow : public QWidget
{
    Q_OBJECT

public:
    // A hidden tool window of the given main window; OK, Cancel and the
    // close box destroy it, so every opening starts from fresh controls.
    // OK confirms the chosen city with the location; the calculator reads
    // the location's zone and the clock.
    SetupWindow(CurrentLocation &location, Clock::Source clock, QWidget *mainWindow);

    // Select an item by its exact text; false, changing nothing, when the
    // list has no such item. Selecting a continent refills the city list
    // before it returns.
    bool selectContinent(const QString &continent);
    bool selectCity(const QString &city);
    // Selects the continent, then the city, each unless its name is empty.
    void preselect(const CurrentLocation::Selection &names);

    // The texts of the selected items, empty when nothing is selected.
    QString continentText() const;
    QString cityText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refillCities();
    void confirmLocation();
    void discardChoice();

    CurrentLocation &m_location;
    ClassicFrame *m_locationFrame; // Frame1
    QComboBox *m_cityList;         // Combo2
    QComboBox *m_continentList;    // Combo1
    QLabel *m_instruction;         // Label1
    QPushButton *m_okButton;       // Command1
    QPushButton *m_cancelButton;   // Command2
    CalculateFrame *m_calculator;  // Frame2
};
