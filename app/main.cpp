#include "currentlocation.h"
#include "look.h"
#include "mainwindow.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>

namespace {

// A mistake on the command line: the shell's convention for it, apart
// from the 1 of a missing display.
constexpr int usageError = 2;

const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Show this help and exit."));
const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Show the version and exit."));

void describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Shows the current time as Internet Time, in beats, for a city of your "
                       "choice.\nThe Qt toolkit's options (-platform, -style, ...) are taken "
                       "as well."));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    // The toolkit's own options are single words after one dash
    // ("-platform offscreen", "-style Fusion").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

// The usage line names the program as a user types it, wherever it was
// started from.
void printHelp(const QCommandLineParser &parser)
{
    int argc = 1;
    char name[] = "tempelo";
    char *argv[] = {name, nullptr};
    const QCoreApplication terminal(argc, argv);
    std::fputs(qPrintable(parser.helpText()), stdout);
}

// The options the toolkit takes itself. Before it has run they are known
// here only so that "tempelo -style Fusion" without a display is told that
// the display is missing, not that the option is wrong; once the toolkit
// runs it removes every option it understands, these and any others.
void addToolkitOptions(QCommandLineParser &parser)
{
    const auto add = [&parser](const QStringList &names, const QString &valueName) {
        for (const QString &name : names) {
            QCommandLineOption option(name);
            option.setValueName(valueName);
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
    };
    add({QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
         QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("qmljsdebugger"),
         QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
         QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("display"),
         QStringLiteral("geometry"), QStringLiteral("style"), QStringLiteral("stylesheet")},
        QStringLiteral("value"));
    add({QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
         QStringLiteral("dograb")},
        QString());
}

QStringList commandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// One line, as a terminal user expects, and the way to the list of options.
int reportUsageError(const QCommandLineParser &parser)
{
    const QString problem =
        parser.positionalArguments().isEmpty()
            ? parser.errorText()
            : QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first());
    std::fprintf(stderr, "tempelo: %s Try 'tempelo --help'.\n", qPrintable(problem));
    return usageError;
}

bool hasUsageError(const QCommandLineParser &parser, bool understood)
{
    return !understood || !parser.positionalArguments().isEmpty();
}

// Without a display Qt aborts with a long message about platform plugins;
// say in one line what is missing and how to run the program anyway.
bool haveDisplay(const QCommandLineParser &parser)
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("QT_QPA_PLATFORM") || parser.isSet(QStringLiteral("platform")) ||
           parser.isSet(QStringLiteral("display"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("tempelo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEMPELO_VERSION));

    // Help and version are answered on the terminal, with or without a
    // desktop, before anything of the windows is started.
    QCommandLineParser early;
    describeOptions(early);
    addToolkitOptions(early);
    const bool understood = early.parse(commandLine(argc, argv));
    if (early.isSet(helpOption)) {
        printHelp(early);
        return EXIT_SUCCESS;
    }
    if (early.isSet(versionOption)) {
        std::printf("tempelo %s\n", TEMPELO_VERSION);
        return EXIT_SUCCESS;
    }

    if (!haveDisplay(early)) {
        if (hasUsageError(early, understood))
            return reportUsageError(early);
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
    // The menu entry carries the program's reverse-DNS name; on Wayland the
    // window names it too, so that the desktop shows the entry's icon and
    // name for the window. On X the window's class, "tempelo", is named in
    // the entry instead.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brennaforge.tempelo"));
    QApplication app(argc, argv);
    // What the toolkit left over is the program's alone, and it takes
    // nothing but help and version.
    QCommandLineParser parser;
    describeOptions(parser);
    if (hasUsageError(parser, parser.parse(QCoreApplication::arguments())))
        return reportUsageError(parser);
    // The windows have fixed places and sizes; one style everywhere keeps
    // every caption inside its control whatever the desktop's theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The windows set this font themselves; set for the whole program first,
    // no control is built in another face only to be changed.
    QApplication::setFont(Look::dialogFont());

    CurrentLocation location;
    MainWindow mainWindow(location);
    mainWindow.show();
    return QApplication::exec();
}
