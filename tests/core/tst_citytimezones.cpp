#include "locations.h"
#include "numbers.h"
#include "scopedzone.h"

#include <QDate>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The zone's standard offset this year by the C library's reading of the
// tz database, in minutes: the smaller of its offsets on 1 January and 1
// July, as the clock's summer shift takes it.
long standardMinutes(const QByteArray &timeZone)
{
    const ScopedZone zone(timeZone.constData());
    const int year = QDate::currentDate().year();
    const auto offsetOn = [year](int month) {
        std::tm noon{};
        noon.tm_year = year - 1900;
        noon.tm_mon = month;
        noon.tm_mday = 1;
        noon.tm_hour = 12;
        const std::time_t moment = timegm(&noon);
        std::tm local{};
        localtime_r(&moment, &local);
        return local.tm_gmtoff;
    };
    return std::min(offsetOn(0), offsetOn(6)) / 60;
}

} // namespace

// Every city of the table lies in a time zone of the tz database, whose
// standard offset is the table's but for a few cities, named here: their
// count differs from the world's by as much, because the table keeps its
// offsets.
class TestCityTimeZones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCityHasItsZonesOffset_data();
    void everyCityHasItsZonesOffset();
    void aNameThatIsNoCityHasNoZone();
};

void TestCityTimeZones::everyCityHasItsZonesOffset_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<int>("tableStandsBehindBy");

    const QMap<QString, int> behind{{u"Istanbul"_s, 60},
                                    {u"Ilsamabad"_s, 60},
                                    {u"Abu Dhabi"_s, 60},
                                    {u"Dubai"_s, 60},
                                    {u"Papua Neuginea"_s, 60}};
    int cities = 0;
    for (const QString &continent : Locations::continentNames()) {
        const QStringList names = Locations::cityList(continent).value_or(QStringList());
        for (const QString &city : names) {
            QTest::newRow(qPrintable(city)) << city << behind.value(city, 0);
            ++cities;
        }
    }
    QCOMPARE(cities, 99);
}

void TestCityTimeZones::everyCityHasItsZonesOffset()
{
    QFETCH(QString, city);
    QFETCH(int, tableStandsBehindBy);

    const auto row = Locations::cityRow(city);
    QVERIFY(row);
    QVERIFY2(QTimeZone(row->timeZone).isValid(), row->timeZone.constData());
    const auto offset = Numbers::readNumber(row->offset, u".");
    QVERIFY(offset);
    QCOMPARE(long(*offset) + tableStandsBehindBy, standardMinutes(row->timeZone));
}

void TestCityTimeZones::aNameThatIsNoCityHasNoZone()
{
    QVERIFY(!Locations::cityRow(u"Atlantis"));
    QCOMPARE(Locations::cityRow(u"UTC/GMT")->timeZone, QByteArray("UTC"));
}

QTEST_GUILESS_MAIN(TestCityTimeZones)
#include "tst_citytimezones.moc"
