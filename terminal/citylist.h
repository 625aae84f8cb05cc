// tempelo --list-cities: the table of cities on standard output, one a
// line, for scripts and for the shell's completion of --city.
#pragma once

namespace CityList {

// Every city: its continent, its name and its offset in minutes,
// tab-separated, in the table's order; gives the exit status.
int write();

} // namespace CityList
