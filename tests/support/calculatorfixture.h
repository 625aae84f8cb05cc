// The calculator on its own, without the windows around it: a zone holder
// and a clock the test sets, and ways to reach the fields and buttons.
#pragma once

#include "calculator.h"
#include "zoneholder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class CalculatorFixture
{
public:
    // A calculator on the screen, active, at the zone given.
    Calculator &start(const QString &zone)
    {
        m_zone.setText(zone);
        Clock::Source fixed = [this] { return Clock::Reading{now, summerShift}; };
        m_calculator = std::make_unique<Calculator>(m_zone, clock ? clock : fixed, nullptr);
        m_calculator->show();
        QApplication::setActiveWindow(m_calculator.get());
        if (!QTest::qWaitForWindowActive(m_calculator.get()))
            qFatal("the calculator did not become active");
        return *m_calculator;
    }

    QLineEdit *field(const char *name) const
    {
        return m_calculator->findChild<QLineEdit *>(QLatin1StringView(name));
    }
    QPushButton *button(const char *name) const
    {
        return m_calculator->findChild<QPushButton *>(QLatin1StringView(name));
    }
    // The hours, minutes, seconds and beats fields' texts.
    QStringList texts() const
    {
        return {field("Text1")->text(), field("Text2")->text(), field("Text3")->text(),
                field("Text4")->text()};
    }
    void setTime(const QString &hours, const QString &minutes, const QString &seconds) const
    {
        field("Text1")->setText(hours);
        field("Text2")->setText(minutes);
        field("Text3")->setText(seconds);
    }

    QTime now{14, 0, 0};
    // How far the clock stands ahead of standard time: an hour in summer.
    int summerShift = 0;
    // A clock of the test's own, read in place of the two above.
    Clock::Source clock;

private:
    ZoneHolder m_zone;
    std::unique_ptr<Calculator> m_calculator;
};
