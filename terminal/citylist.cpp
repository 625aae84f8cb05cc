/*
 * Builds the whole table in memory and hands it to one write, whose Failed result alone gives a
 * failing status.
 */
#include "citylist.h"

#include "locations.h"
#include "terminalcount.h"

#include <cstdlib>

namespace CityList {

int write()
{
    QByteArray list;
    for (const QString &continent : Locations::continentNames()) {
        // A continent without a city list adds no lines.
        for (const QString &city : Locations::cityList(continent).value_or(QStringList())) {
            // The row is dereferenced unchecked, so each listed city needs one.
            list += (continent + u'\t' + city + u'\t' + Locations::cityRow(city)->offset + u'\n')
                        .toUtf8();
        }
    }
    return TerminalCount::write(list) == TerminalCount::Written::Failed ? EXIT_FAILURE
                                                                        : EXIT_SUCCESS;
}

} // namespace CityList
