#include "form1.h"
#include "look.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display Qt aborts with a long message about platform plugins;
// say in one line what is missing and how to run the program anyway.
bool haveDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[])
{
    if (!haveDisplay()) {
        std::fputs("tempelo: no display found (DISPLAY is not set); on a machine without a "
                   "desktop, run it as: xvfb-run tempelo\n",
                   stderr);
        return 1;
    }
    // The windows are a few hundred pixels; shared-memory images gain them
    // nothing and make every repaint of a new count wait for the X server
    // to answer, one more wake-up of the program. Unless the user chose
    // otherwise, the count is sent along with the drawing request.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    // The windows have fixed places and sizes; one style everywhere keeps
    // every caption inside its control whatever the desktop's theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The windows set this font themselves; set for the whole program first,
    // no control is built in another face only to be changed.
    QApplication::setFont(Look::dialogFont());

    Form1 mainWindow;
    mainWindow.show();
    return QApplication::exec();
}
