// The calculator on its own, without the windows around it: a location
// restored from a settings store in a temporary folder of the test's own, a
// clock the test sets, and ways to reach the fields and buttons.
#pragma once

#include "calculateframe.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "tempstore.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

class CalculatorFixture
{
public:
    // A calculator on the screen, active, at the offset given, as the start
    // restores it from the settings.
    CalculateFrame &start(const QString &offset)
    {
        m_calculator.reset();
        m_store.storeLocation(QString(), QString(), offset);
        m_location = std::make_unique<CurrentLocation>();
        m_location->restore();
        m_calculator = std::make_unique<CalculateFrame>(*m_location, basis,
                                                        clock ? clock : Clock::Source([this] {
                                                            return Clock::Reading{now, summerShift};
                                                        }),
                                                        nullptr);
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
        return {field("hoursField")->text(), field("minutesField")->text(),
                field("secondsField")->text(), field("beatsField")->text()};
    }
    void setTime(const QString &hours, const QString &minutes, const QString &seconds) const
    {
        field("hoursField")->setText(hours);
        field("minutesField")->setText(minutes);
        field("secondsField")->setText(seconds);
    }

    QTime now{14, 0, 0};
    // How far the clock stands ahead of standard time: an hour in summer.
    int summerShift = 0;
    // A clock of the test's own, read in place of the two above.
    Clock::Source clock;
    // The basis the calculator counts on.
    CurrentBasis basis;

private:
    TempStore m_store;
    std::unique_ptr<CurrentLocation> m_location;
    std::unique_ptr<CalculateFrame> m_calculator;
};
