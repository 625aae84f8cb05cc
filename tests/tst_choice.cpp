/*
 * Checks how saved location names are turned into a choice from the location table, once for
 * opening the setup and once for the start. Opening the setup falls back to a continent and city
 * of the table where a name is missing or unknown. The start invents nothing: it keeps the saved
 * texts up to the first unknown name and leaves the rest empty.
 */
#include "choice.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Choice::Location;
using Choice::Restored;

// Lets the two types travel in a QVariant, which carries them from the table's columns to QFETCH.
Q_DECLARE_METATYPE(Location)
Q_DECLARE_METATYPE(Restored)

class TestChoice : public QObject
{
    Q_OBJECT

private slots:
    void setupOpensOnALocationOfTheTable_data();
    void setupOpensOnALocationOfTheTable();
    void startRestoresUpToTheFirstUnknownName_data();
    void startRestoresUpToTheFirstUnknownName();
};

void TestChoice::setupOpensOnALocationOfTheTable_data()
{
    QTest::addColumn<QString>("land");
    QTest::addColumn<QString>("city");
    QTest::addColumn<Location>("shown");

    const Location europeBerlin{u"Europe"_s, u"Berlin"_s};
    QTest::newRow("nothing saved") << QString() << QString() << europeBerlin;
    QTest::newRow("saved location") << u"Asia"_s << u"Tokyo"_s << Location{u"Asia"_s, u"Tokyo"_s};
    QTest::newRow("city of the saved continent's default")
        << u"Asia"_s << u"Abu Dhabi"_s << Location{u"Asia"_s, u"Abu Dhabi"_s};
    // An empty city leads to Berlin in Europe; in Asia the result is Abu Dhabi, the same city an
    // unknown name gets there.
    QTest::newRow("no city saved, Berlin is no Asian city")
        << u"Asia"_s << QString() << Location{u"Asia"_s, u"Abu Dhabi"_s};
    QTest::newRow("no city saved in Europe") << u"Europe"_s << QString() << europeBerlin;
    QTest::newRow("no continent saved, city in Europe")
        << QString() << u"Paris"_s << Location{u"Europe"_s, u"Paris"_s};
    // A missing continent counts as Europe whatever the city is, so Tokyo does not lead to Asia
    // but ends at Amsterdam.
    QTest::newRow("no continent saved, city elsewhere")
        << QString() << u"Tokyo"_s << Location{u"Europe"_s, u"Amsterdam"_s};
    QTest::newRow("city of another continent")
        << u"Europe"_s << u"Tokyo"_s << Location{u"Europe"_s, u"Amsterdam"_s};
    QTest::newRow("unknown city") << u"Australia"_s << u"Atlantis"_s
                                  << Location{u"Australia"_s, u"Adelaide"_s};
    // An unknown continent discards the city as well: the result is Berlin, not the Amsterdam that
    // an unknown city in Europe gets.
    QTest::newRow("unknown continent") << u"Atlantis"_s << u"Tokyo"_s << europeBerlin;
    QTest::newRow("continent in other case") << u"asia"_s << u"Tokyo"_s << europeBerlin;
    QTest::newRow("city in other case")
        << u"Asia"_s << u"tokyo"_s << Location{u"Asia"_s, u"Abu Dhabi"_s};
}

void TestChoice::setupOpensOnALocationOfTheTable()
{
    QFETCH(QString, land);
    QFETCH(QString, city);
    QFETCH(Location, shown);
    QCOMPARE(Choice::whenSetupOpens(land, city), shown);
}

void TestChoice::startRestoresUpToTheFirstUnknownName_data()
{
    QTest::addColumn<QString>("land");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<Restored>("restored");

    QTest::newRow("nothing saved") << QString() << QString() << QString() << Restored{};
    QTest::newRow("saved location") << u"Europe"_s << u"Berlin"_s << u"60"_s
                                    << Restored{true, u"Europe"_s, u"Berlin"_s, u"60"_s};
    QTest::newRow("zone not a number, restored as it is")
        << u"Europe"_s << u"Berlin"_s << u"sixty"_s
        << Restored{true, u"Europe"_s, u"Berlin"_s, u"sixty"_s};
    // An empty city is no unknown name, so the zone behind it is still restored.
    QTest::newRow("no city saved")
        << u"Asia"_s << QString() << u"540"_s << Restored{true, u"Asia"_s, {}, u"540"_s};
    // The first member is true in the rows where a continent or city was saved, even if neither is
    // restored; a zone alone leaves it false.
    QTest::newRow("only a zone saved")
        << QString() << QString() << u"60"_s << Restored{false, {}, {}, u"60"_s};
    QTest::newRow("unknown continent stops at once")
        << u"Atlantis"_s << u"Berlin"_s << u"60"_s << Restored{true, {}, {}, {}};
    QTest::newRow("city of another continent keeps the continent")
        << u"Europe"_s << u"Tokyo"_s << u"540"_s << Restored{true, u"Europe"_s, {}, {}};
    // Berlin is in the table, but without a continent it is treated like an unknown city, and the
    // zone after it is dropped too.
    QTest::newRow("city without a continent")
        << QString() << u"Berlin"_s << u"60"_s << Restored{true, {}, {}, {}};
}

void TestChoice::startRestoresUpToTheFirstUnknownName()
{
    QFETCH(QString, land);
    QFETCH(QString, city);
    QFETCH(QString, zone);
    QFETCH(Restored, restored);
    QCOMPARE(Choice::atStart(land, city, zone), restored);
}

QTEST_GUILESS_MAIN(TestChoice)
#include "tst_choice.moc"
