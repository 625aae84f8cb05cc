#include "form1.h"

#include "beat.h"
#include "choice.h"
#include "fitfont.h"
#include "form2.h"
#include "look.h"
#include "numbers.h"
#include "settingsstore.h"
#include "stopwatchicon.h"
#include "twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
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

Form1::Form1(Clock::Source clock, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_clock(std::move(clock)), m_beatDisplay(new QLabel(this)),
      m_setupButton(new QPushButton(u"S&etup..."_s, this)),
      m_exitButton(new QPushButton(u"E&xit"_s, this)), m_zoneLabel(new QLabel(m_zone.text(), this)),
      m_tick(new QTimer(this))
{
    setObjectName(u"Form1"_s);
    setWindowTitle(programTitle);
    setWindowIcon(stopwatchIcon());
    setGeometry(Twips::rect(2685, 3690, 3210, 1005));
    setFixedSize(size());
    setFont(Look::dialogFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, Look::lightGrey);
    setPalette(background);
    setAutoFillBackground(true);

    m_beatDisplay->setObjectName(u"Label1"_s);
    m_beatDisplay->setAccessibleName(u"Beat count"_s);
    m_beatDisplay->setGeometry(Twips::rect(270, 0, 1725, 855));
    m_beatDisplay->setFont(Look::beatDisplayFont());
    m_beatDisplay->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_beatDisplay->setIndent(0);
    m_beatDisplay->setMargin(0);

    m_setupButton->setObjectName(u"Command1"_s);
    m_setupButton->setGeometry(Twips::rect(2070, 120, 1095, 375));
    m_exitButton->setObjectName(u"Command2"_s);
    m_exitButton->setGeometry(Twips::rect(2070, 600, 1095, 375));
    for (QPushButton *button : {m_setupButton, m_exitButton}) {
        // Enter presses the focused button; no button is a default one.
        button->setAutoDefault(true);
    }
    setTabOrder(m_setupButton, m_exitButton);
    m_setupButton->setFocus();

    m_zoneLabel->setObjectName(u"Label2"_s);
    m_zoneLabel->setGeometry(Twips::rect(0, 120, 915, 255));
    m_zoneLabel->setVisible(false);

    m_tick->setObjectName(u"Timer1"_s);
    m_tick->setInterval(tickMilliseconds);

    connect(m_setupButton, &QPushButton::clicked, this, &Form1::onCommand1Click);
    connect(m_exitButton, &QPushButton::clicked, this, &Form1::onCommand2Click);
    connect(m_tick, &QTimer::timeout, this, &Form1::onTimer1Timer);
    connect(&m_zone, &ZoneHolder::written, this, &Form1::onZoneWritten);
    m_tick->start();

    onForm1Load();
}

QString Form1::zoneText() const
{
    return m_zone.text();
}

Form2 &Form1::setupDialog()
{
    if (!m_setupDialog)
        m_setupDialog = new Form2(m_zone, m_clock, this);
    return *m_setupDialog;
}

void Form1::onForm1Load()
{
    const QString land = SettingsStore::read(SettingsStore::landKey);
    const QString city = SettingsStore::read(SettingsStore::cityKey);
    const QString zone = SettingsStore::read(SettingsStore::zoneKey);
    const Choice::Restored restored = Choice::atStart(land, city, zone);
    if (restored.makesDialog)
        setupDialog();
    if (restored.continent)
        setupDialog().selectContinent(*restored.continent);
    if (restored.city)
        setupDialog().selectCity(*restored.city);
    if (restored.zone)
        m_zone.setText(*restored.zone);
    displayStep();
}

void Form1::onTimer1Timer()
{
    displayStep();
}

void Form1::onCommand1Click()
{
    const QString land = SettingsStore::read(SettingsStore::landKey);
    const QString city = SettingsStore::read(SettingsStore::cityKey);
    const Choice::Location choice = Choice::whenSetupOpens(land, city);
    Form2 &dialog = setupDialog();
    dialog.selectContinent(choice.continent);
    // Selecting the continent the open dialog already shows refills
    // nothing, so a city the user chose there without OK is replaced here.
    dialog.selectCity(choice.city);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void Form1::onCommand2Click()
{
    close();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The program ends at once: no tick after this, the setup dialog goes
    // with the main window, and nothing is saved.
    m_tick->stop();
    delete m_setupDialog;
    event->accept();
    QCoreApplication::quit();
}

void Form1::displayStep()
{
    if (!m_locationKnown)
        return;
    const auto zone = Numbers::readNumber(m_zone.text());
    if (!zone)
        return;
    const Clock::Reading now = m_clock();
    const QTime time = now.timeOfDay;
    const auto count =
        Beat::beatCount(time.hour(), time.minute(), time.second(), *zone, now.summerShiftSeconds);
    if (!count)
        return;
    const QString countText = Numbers::numberText(*count);
    showCount(countText);
    setWindowTitle(countText + countTitleSuffix);
}

void Form1::showCount(const QString &countText)
{
    if (m_beatDisplay->text() == countText)
        return;
    m_beatDisplay->setFont(
        fittedFont(Look::beatDisplayFont(), countText, m_beatDisplay->contentsRect().width()));
    m_beatDisplay->setText(countText);
    // The label's name says what it is, so the count travels in its
    // description; a new one reaches the accessibility bus as a change
    // that a screen reader can announce, and costs nothing while no
    // assistive technology is listening.
    m_beatDisplay->setAccessibleDescription(spokenCount(countText));
}

void Form1::onZoneWritten(const QString &zone)
{
    m_zoneLabel->setText(zone);
    m_locationKnown = true;
    // A user who has just moved their computer to another zone and picks
    // the new city gets its count at once, whatever the watcher has seen.
    Clock::reloadZone();
}
