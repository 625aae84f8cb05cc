/*
 * Keeps the toolkit's messages in one process-wide slot for as long as a Watch lives. The
 * constructor fills the slot, then installs the handler; the handler queues each message, or on a
 * fatal one prints the prepared refusal and leaves the process. The destructor replays the queue
 * through the handler that was there before. With a single slot, two Watches must not overlap.
 */
#include "displaystart.h"

#include <QMessageLogContext>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <unistd.h>

namespace DisplayStart {

namespace {

// A message as it came, with copies of the texts its context points to.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

// The message handler is a plain function; what it needs lives here while
// a Watch does.
struct Held
{
    QByteArray refusal;
    int status;
    QtMessageHandler previous;
    std::vector<HeldMessage> messages;
};
std::optional<Held> held;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fputs(held->refusal.constData(), stderr);
        // Leaves without running destructors or exit handlers, so the messages held so far are
        // dropped.
        _exit(held->status);
    }
    held->messages.push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

} // namespace

Watch::Watch(const QByteArray &displayTried,
             const std::optional<std::pair<QByteArray, int>> &mistake)
{
    if (mistake) {
        held.emplace(Held{mistake->first, mistake->second, nullptr, {}});
    } else {
        held.emplace(Held{"tempelo: cannot open the display (" + displayTried +
                              "); on a machine without a desktop, run it as: xvfb-run tempelo\n",
                          EXIT_FAILURE,
                          nullptr,
                          {}});
    }
    // Installed only after held is filled, since the handler uses it unchecked.
    held->previous = qInstallMessageHandler(holdMessage);
}

Watch::~Watch()
{
    // Put back before the replay; otherwise each message would be appended to the very list being
    // walked.
    qInstallMessageHandler(held->previous);
    for (const HeldMessage &message : held->messages) {
        const QMessageLogContext context(message.file.constData(), message.line,
                                         message.function.constData(),
                                         message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    held.reset();
}

} // namespace DisplayStart
