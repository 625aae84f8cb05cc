// The number rules follow the user's locale, so the suites that test them
// run once with a point and once with a comma as the decimal separator (the
// build gives the separator of each run). This makes sure that a run got
// the locale it was given, and not a silent fallback to the C locale.
#pragma once

#include <QLocale>
#include <QTest>

inline void checkTheGivenLocale()
{
    if (qEnvironmentVariableIsSet("TEMPELO_TEST_DECIMAL_POINT"))
        QCOMPARE(QLocale::system().decimalPoint(),
                 qEnvironmentVariable("TEMPELO_TEST_DECIMAL_POINT"));
}
