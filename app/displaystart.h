// The toolkit's start on a display that is set but does not answer: a
// DISPLAY with no server behind it, a WAYLAND_DISPLAY naming nothing, a
// platform that does not exist. The toolkit then ends the program with
// abort() and lines of its own text; the program says it in one line, as
// it does when no display is set, and exits 1.
#pragma once

#include <QByteArray>

#include <optional>
#include <utility>

namespace DisplayStart {

// While one lives, the toolkit's messages are held back. A fatal one, the
// toolkit's word that no platform could be started, ends the program with
// one line naming the display tried (already fit for the terminal) and
// status 1. At its end the messages held are given out as they came.
//
// The program cannot ask the toolkit beforehand whether a display will
// answer: only making the application tries the platforms, in the
// toolkit's own order with its fallbacks, and connecting to the X or
// Wayland display itself would need their client libraries and still
// guess what the toolkit tries. The fatal message reaches the message
// handler before the abort, and the handler can end the program there.
//
// A mistake on the command line that the toolkit might have taken as an
// option of its own, given as its line and status, is said instead of the
// display: the toolkit never got to take it.
class Watch
{
public:
    explicit Watch(const QByteArray &displayTried,
                   const std::optional<std::pair<QByteArray, int>> &mistake = std::nullopt);
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
};

} // namespace DisplayStart
