/*
 * Feeds strings through ShownText::forTerminal row by row and compares the result with the
 * expected text. The rows pair input with output, so a changed escape form shows up as one named
 * row failing.
 */
#include "showntext.h"

#include <QTest>

using namespace Qt::StringLiterals;

// A text from elsewhere as the program's messages show it on a terminal:
// every character kept, the ones a terminal would act on written out.
class TestShownText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownForTheTerminal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain words as they are")
            << u"Berlin, Europe: 16:46"_s << u"Berlin, Europe: 16:46"_s;
        QTest::newRow("letters beyond ASCII as they are") << u"Zürich 東京"_s << u"Zürich 東京"_s;
        QTest::newRow("an escape sequence written out") << u"no\x1b[2Jway"_s << u"no\\x1b[2Jway"_s;
        QTest::newRow("a line break written out") << u"one\ntwo\r"_s << u"one\\x0atwo\\x0d"_s;
        // The _s literal takes its length from the literal, not from the first NUL, so the input
        // has three characters and the b after the NUL is there to be lost.
        QTest::newRow("a NUL written out, and what follows it kept")
            << QString(u"a\0b"_s) << u"a\\x00b"_s;
        QTest::newRow("a control of the upper range written out") << u"x\u009by"_s << u"x\\x9by"_s;
        // Four digits here, against two for 0x9b above: the width follows the character's value.
        QTest::newRow("a line separator written out") << u"x\u2028y"_s << u"x\\u2028y"_s;
        QTest::newRow("nothing") << QString() << QString();
    }

    void shownForTheTerminal()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ShownText::forTerminal(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestShownText)
#include "tst_showntext.moc"
