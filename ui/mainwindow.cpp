#include "mainwindow.h"

#include "clockevents.h"
#include "computerzone.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "look.h"
#include "numbers.h"
#include "setupwindow.h"
#include "stopwatchicon.h"
#include "twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString programTitle = u"Tempelo V1.2"_s;
const QString countTitleSuffix = u" Beats (Tempelo V1.2)"_s;
constexpr int tickMilliseconds = 3000;

// What a screen reader says for the display, behind its name "Beat count".
QString spokenCount(const QString &countText)
{
    const bool one = countText == u"1"_s || countText == u"-1"_s;
    return countText + (one ? u" beat"_s : u" beats"_s);
}

} // namespace

MainWindow::MainWindow(CurrentLocation &location, CurrentBasis &basis,
                       const ClockEvents &clockEvents, Clock::Source clock, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_location(location), m_basis(basis), m_clock(std::move(clock)),
      m_beatDisplay(new QLabel(this)),
      m_setupButton(Look::pushButton(u"setupButton"_s, u"S&etup..."_s,
                                     Twips::rect(2070, 120, 1095, 375), this)),
      m_exitButton(
          Look::pushButton(u"exitButton"_s, u"E&xit"_s, Twips::rect(2070, 600, 1095, 375), this)),
      m_offsetLabel(new QLabel(location.offsetText(), this)), m_tick(new QTimer(this))
{
    setObjectName(u"mainWindow"_s);
    setWindowTitle(programTitle);
    setWindowIcon(stopwatchIcon());
    setGeometry(Twips::rect(2685, 3690, 3210, 1005));
    setFixedSize(size());
    setFont(Look::dialogFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, Look::lightGrey);
    setPalette(background);
    setAutoFillBackground(true);

    m_beatDisplay->setObjectName(u"countLabel"_s);
    m_beatDisplay->setAccessibleName(u"Beat count"_s);
    m_beatDisplay->setGeometry(Twips::rect(270, 0, 1725, 855));
    m_beatDisplay->setFont(Look::beatDisplayFont());
    m_beatDisplay->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_beatDisplay->setIndent(0);
    m_beatDisplay->setMargin(0);

    setTabOrder(m_setupButton, m_exitButton);
    m_setupButton->setFocus();

    m_offsetLabel->setObjectName(u"offsetLabel"_s);
    m_offsetLabel->setGeometry(Twips::rect(0, 120, 915, 255));
    m_offsetLabel->setVisible(false);

    m_tick->setObjectName(u"tickTimer"_s);
    m_tick->setInterval(tickMilliseconds);

    // The window's actions are its context menu, so that the menu key
    // opens it too; the window's looks stay those of the classic form.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(&m_basis, &CurrentBasis::basisChanged, this, &MainWindow::showCount);

    connect(m_setupButton, &QPushButton::clicked, this, &MainWindow::openSetup);
    connect(m_exitButton, &QPushButton::clicked, this, &MainWindow::exitProgram);
    connect(m_tick, &QTimer::timeout, this, &MainWindow::showCount);
    connect(&clockEvents, &ClockEvents::changed, this, &MainWindow::showCount);
    connect(&m_location, &CurrentLocation::offsetChanged, this, &MainWindow::showOffset);
    connect(&m_location, &CurrentLocation::offsetChanged, this, &MainWindow::reloadTimeZone);
    connect(&m_location, &CurrentLocation::offsetChanged, this, &MainWindow::showZoneNote);
    connect(&clockEvents, &ClockEvents::changed, this, &MainWindow::showZoneNote);
    m_tick->start();

    restoreLocation();
}

SetupWindow &MainWindow::setupWindow()
{
    if (!m_setupWindow)
        m_setupWindow = new SetupWindow(m_location, m_basis, m_clock, this);
    return *m_setupWindow;
}

void MainWindow::restoreLocation()
{
    const CurrentLocation::Selection restored = m_location.restore();
    // The setup window is made, hidden, to hold the saved names as the
    // start restored them, also when the table knows none of them.
    if (m_location.namesSaved())
        setupWindow().preselect(restored);
    showCount();
    showZoneNote();
}

void MainWindow::showCount()
{
    // Until a location is known the display stays blank; from then on it
    // shows the count for every offset, UTC's 0 included.
    if (!m_location.isKnown())
        return;
    const auto offset = m_location.offsetMinutes();
    if (!offset)
        return;
    const auto count = m_clock().beatCount(*offset, m_basis.basis());
    if (!count)
        return;
    const QString countText = Numbers::numberText(*count);
    displayCount(countText);
    setWindowTitle(countText + countTitleSuffix);
}

void MainWindow::openSetup()
{
    SetupWindow &setup = setupWindow();
    setup.preselect(m_location.setupSelection());
    // Minimized, and out of the task bar, it would stay out of sight.
    setup.setWindowState(setup.windowState() & ~Qt::WindowMinimized);
    setup.show();
    setup.raise();
    setup.activateWindow();
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The program ends at once: no tick after this, the setup window goes
    // with the main window, and nothing is saved.
    m_tick->stop();
    delete m_setupWindow;
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (!visible)
        m_tick->stop();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_tick->isActive()) {
        showCount();
        m_tick->start();
    }
}

void MainWindow::displayCount(const QString &countText)
{
    if (m_beatDisplay->text() == countText)
        return;
    m_beatDisplay->setFont(Look::fittedFont(Look::beatDisplayFont(), countText,
                                            m_beatDisplay->contentsRect().width()));
    m_beatDisplay->setText(countText);
    // The label's name says what it is, so the count travels in its
    // description; a new one reaches the accessibility bus as a change
    // that a screen reader can announce, and costs nothing while no
    // assistive technology is listening.
    m_beatDisplay->setAccessibleDescription(spokenCount(countText));
}

void MainWindow::showOffset()
{
    m_offsetLabel->setText(m_location.offsetText());
}

void MainWindow::reloadTimeZone()
{
    // A user who has just moved their computer to another time zone and picks
    // the new city gets its count at once, whatever the watcher has seen.
    Clock::reloadTimeZone();
}

void MainWindow::showZoneNote()
{
    // The window counts by this computer's clock, which may be on another
    // zone than the city's; the tooltip says so, and says nothing else.
    setToolTip(Look::wrappedToolTip(ComputerZone::noteForCity(m_location.city())));
    if (m_setupWindow)
        m_setupWindow->showZoneNote();
}
