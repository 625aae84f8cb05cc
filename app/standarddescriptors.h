// Standard input, output and error as the program finds them at its start.
#pragma once

namespace StandardDescriptors {

// Makes sure descriptors 0 to 2 are open before the program opens anything
// else. One that is closed (tempelo --follow >&-) would otherwise be taken
// by the first file or timer the program opens, and the count written into
// that. A closed one is opened on /dev/null the wrong way round, read-only
// for output and write-only for input, as daemons and coreutils do, so that
// writing to a closed output still fails and is reported as such. False
// when not even /dev/null can be opened.
bool ensureOpen();

} // namespace StandardDescriptors
