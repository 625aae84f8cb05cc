/*
 * Builds a Qt test program from a class without test slots.
 */
#include <QTest>

class Testform2 : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testform2)
#include "tst_form2.moc"
