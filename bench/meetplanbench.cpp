// How long the Meet window takes to renew its rows after one step of the
// moment (Up in its field) with every city of the table in its list: the
// step's text read back and the plan of all rows made anew, the median and
// the slowest of many steps. A frame at 60 Hz lasts 16 ms.
#include "locations.h"
#include "meeting.h"
#include "meetplan.h"
#include "overlap.h"
#include "places.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    QList<Places::Place> places;
    for (const QString &continent : Locations::continentNames()) {
        const QStringList cities = Locations::cityList(continent).value_or(QStringList());
        for (const QString &city : cities)
            places.append(*Places::named(city));
    }
    QElapsedTimer first;
    first.start();
    MeetPlan::Plan plan = MeetPlan::planFor(*Meeting::readWhen(u"2027-03-28@750"), places, 0);
    const qint64 firstTaken = first.nsecsElapsed();

    constexpr int steps = 500;
    std::vector<qint64> taken;
    taken.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QString text = MeetPlan::steppedText(plan, 1, 0);
        plan = MeetPlan::planFor(*Meeting::readWhen(text), places, 0);
        taken.push_back(timer.nsecsElapsed());
    }
    if (plan.rows.size() != places.size())
        return 1;
    std::sort(taken.begin(), taken.end());

    // The completer's names, the zones read once, then a zone found by its
    // city at each key.
    QElapsedTimer zonesRead;
    zonesRead.start();
    const qsizetype names = Places::names().size();
    const qint64 zonesTaken = zonesRead.nsecsElapsed();
    QElapsedTimer found;
    found.start();
    constexpr int lookups = 1000;
    for (int i = 0; i < lookups; ++i) {
        if (!Places::named(i % 2 == 0 ? u"Kyiv" : u"Atlantis") && i % 2 == 0)
            return 1;
    }
    const qint64 foundTaken = found.nsecsElapsed();

    std::printf("meet plan, %lld cities: first %.2f ms; after a step median %.2f ms, slowest "
                "%.2f ms (a frame: 16 ms)\n",
                static_cast<long long>(places.size()), milliseconds(firstTaken),
                milliseconds(taken[taken.size() / 2]), milliseconds(taken.back()));
    // F3: the next span that suits every city, over the 7 days ahead, and
    // where none comes (99 cities around the world never meet at 09:00 to
    // 17:00) the best span too, as the window then names it.
    QList<Overlap::Member> members;
    for (const Places::Place &place : std::as_const(places))
        members.append({place, WorkingHours::standardHours});
    std::vector<qint64> searched;
    constexpr int searches = 20;
    for (int i = 0; i < searches; ++i) {
        QElapsedTimer search;
        search.start();
        const auto next = Overlap::nextStart(members, plan.moment);
        if (!next)
            Overlap::bestSpan(members, plan.moment, plan.moment + Overlap::searchLength);
        searched.push_back(search.nsecsElapsed());
    }
    std::sort(searched.begin(), searched.end());
    std::printf("F3 over %d days with %lld cities: median %.2f ms, slowest %.2f ms (target 10 "
                "ms)\n",
                Overlap::searchDays, static_cast<long long>(members.size()),
                milliseconds(searched[searched.size() / 2]), milliseconds(searched.back()));
    std::printf("place names: %lld, the first list %.2f ms; a name looked up %.1f us\n",
                static_cast<long long>(names), milliseconds(zonesTaken),
                double(foundTaken) / lookups / 1000);
    return 0;
}
