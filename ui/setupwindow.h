// The setup window: choose a continent, then a city, and confirm with OK.
// It also holds the time and beat calculator.
#pragma once

#include "clock.h"
#include "currentlocation.h"

#include <QWidget>

class CalculateFrame;
class CurrentBasis;
class ClassicFrame;
class QComboBox;
class QLabel;
class QPushButton;

// The object names of the window and its controls, each beside the name the
// same control has in the classic form, for anyone who looks for that one:
//   setupWindow    Form2      cityList          Combo2   okButton      Command1
//   locationFrame  Frame1     instructionLabel  Label1   cancelButton  Command2
//   continentList  Combo1     calculateFrame    Frame2 (see calculateframe.h)
class SetupWindow : public QWidget
{
    Q_OBJECT

public:
    // A hidden tool window of the given main window; OK, Cancel and the
    // close box destroy it, so every opening starts from fresh controls.
    // OK confirms the chosen city with the location; the calculator reads
    // the location's offset and the clock.
    SetupWindow(CurrentLocation &location, const CurrentBasis &basis, Clock::Source clock,
                QWidget *mainWindow);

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

    // Says afresh whether the chosen city's zone is this computer's, which
    // may have changed since the city was chosen: a warning sign beside the
    // city and the sentence as the list's tooltip where it is not.
    void showZoneNote();

    // Shown, on X the window no longer asks to be kept above the main
    // window: a click on the main window brings that above it, and the
    // Setup button shows this one above again.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refillCities();
    void confirmLocation();
    void discardChoice();

    CurrentLocation &m_location;
    ClassicFrame *m_locationFrame;
    QComboBox *m_cityList;
    QComboBox *m_continentList;
    QLabel *m_instruction;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    CalculateFrame *m_calculator;
};
