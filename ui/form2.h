// The setup dialog: choose a continent, then a city, and confirm with OK.
// It also holds the time and beat calculator.
#pragma once

#include <QWidget>

class QComboBox;
class ClassicFrame;
class QLabel;
class QPushButton;
class Calculator;
class Form1;

class Form2 : public QWidget
{
    Q_OBJECT

public:
    // A hidden tool window of the main window; OK, Cancel and the close box
    // destroy it, so every opening starts from fresh controls.
    explicit Form2(Form1 &mainWindow);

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

    Form1 &m_mainWindow;
    ClassicFrame *m_locationFrame; // Frame1
    QComboBox *m_cityList;         // Combo2
    QComboBox *m_continentList;    // Combo1
    QLabel *m_instruction;         // Label1
    QPushButton *m_okButton;       // Command1
    QPushButton *m_cancelButton;   // Command2
    Calculator *m_calculator;      // Frame2
};
