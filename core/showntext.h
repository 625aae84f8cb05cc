// A text from elsewhere (a value the user gave, a bus peer's answer) as the
// terminal is to show it in one of the program's messages.
#pragma once

#include <QString>
#include <QStringView>

namespace ShownText {

// The text whole, with every control character written as an escape, so
// that none ends a message early (a NUL), breaks its line, or reaches the
// terminal as a command of its own (an escape sequence).
QString forTerminal(QStringView text);

} // namespace ShownText
