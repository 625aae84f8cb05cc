/*
 * Builds a test program whose class declares no test slots.
 */
#include <QTest>

class Testform1 : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testform1)
#include "tst_form1.moc"
