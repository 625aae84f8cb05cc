#include "trayitem.h"

#include "autostart.h"
#include "clock.h"
#include "clockevents.h"
#include "computerzone.h"
#include "countformat.h"
#include "counticon.h"
#include "currentbasis.h"
#include "currentchime.h"
#include "currentlocation.h"
#include "embeddeditem.h"
#include "numbers.h"
#include "runningtempelo.h"
#include "showntext.h"
#include "statusnotifieritem.h"
#include "timetext.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPalette>
#include <QWidget>

#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// How often a program waiting for a tray looks for one; meanwhile the main
// window shows and ticks anyway.
constexpr int trayLookMilliseconds = 2000;

// The tray the item would be seen in now, given whether a StatusNotifierItem
// host is on the bus: that host, or on X11 a panel's XEmbed tray.
TrayItem::Tray trayNow(bool hostRegistered)
{
    if (hostRegistered)
        return TrayItem::Tray::StatusNotifier;
    if (QGuiApplication::platformName() == u"xcb"_s && EmbeddedItem::trayAvailable())
        return TrayItem::Tray::XEmbed;
    return TrayItem::Tray::None;
}

} // namespace

TrayItem::TrayItem(const Parts &parts, QObject *parent)
    : QObject(parent), m_location(parts.location), m_basis(parts.basis), m_chime(parts.chime),
      m_window(parts.window), m_actions(parts.actions), m_readAt(parts.readAt), m_now(parts.now),
      m_menu(new QMenu(&m_window)), m_windowAction(m_menu->addAction(QString())),
      m_startAtLoginAction(new QAction(u"Start at login"_s, m_menu)),
      m_chimeAction(new QAction(u"Chime every hundred beats"_s, m_menu)),
      m_remindersMenu(new QMenu(u"Reminders"_s, m_menu))
{
    m_menu->setObjectName(u"trayMenu"_s);
    // The window's actions in their order, with the tray's own entries
    // among the check entries.
    m_menu->addAction(&m_actions.meet);
    m_menu->addAction(&m_actions.setup);
    m_menu->addSeparator();
    m_remindersMenu->setObjectName(u"remindersMenu"_s);
    m_menu->addMenu(m_remindersMenu);
    m_startAtLoginAction->setCheckable(true);
    m_menu->addAction(m_startAtLoginAction);
    m_menu->addAction(&m_actions.bielMeanTime);
    m_chimeAction->setObjectName(u"chimeAction"_s);
    m_chimeAction->setCheckable(true);
    m_menu->addAction(m_chimeAction);
    m_menu->addSeparator();
    m_menu->addAction(&m_actions.exit);
    nameWindowAction();

    connect(m_windowAction, &QAction::triggered, this, &TrayItem::toggleWindow);
    connect(m_startAtLoginAction, &QAction::triggered, this, &TrayItem::setStartAtLogin);
    // The entry may have been made or removed elsewhere since.
    connect(m_menu, &QMenu::aboutToShow, this,
            [this] { m_startAtLoginAction->setChecked(Autostart::isEnabled()); });
    m_startAtLoginAction->setChecked(Autostart::isEnabled());
    // Set or fired by another Tempelo, or by --remind, since.
    connect(m_menu, &QMenu::aboutToShow, this, &TrayItem::listReminders);
    listReminders();
    // Checked or not in another Tempelo's menu since.
    connect(m_menu, &QMenu::aboutToShow, &m_chime, &CurrentChime::restore);
    connect(&m_chime, &CurrentChime::chimeChanged, this, &TrayItem::showChime);
    showChime();
    connect(m_chimeAction, &QAction::triggered, this, &TrayItem::setChime);

    connect(&m_nextChange, &WallClockTimer::fired, this, &TrayItem::renewItem);
    connect(&parts.clockEvents, &ClockEvents::changed, this, &TrayItem::renewItem);
    // A new city names itself in the tooltip also where its count is the
    // same as the last one's.
    connect(&m_location, &CurrentLocation::offsetChanged, this, [this] {
        m_shown.reset();
        renewItem();
    });
    connect(&m_basis, &CurrentBasis::basisChanged, this, [this] {
        m_shown.reset();
        renewItem();
    });

    m_trayLook.setInterval(trayLookMilliseconds);
    connect(&m_trayLook, &QTimer::timeout, this, &TrayItem::lookForTray);
    m_window.installEventFilter(this);
    renewItem();
}

TrayItem::~TrayItem()
{
    m_window.removeEventFilter(this);
}

void TrayItem::startInTray()
{
    lookForTray();
}

void TrayItem::lookForTray()
{
    // One question at a time: a panel slow to answer is not asked again
    // while the last question waits.
    if (m_lookingForTray)
        return;
    m_lookingForTray = true;
    StatusNotifierItem::askHostRegistered(this, [this](StatusNotifierItem::HostAnswer answer) {
        m_lookingForTray = false;
        // A watcher that does not answer shows no items: an X11 panel's
        // XEmbed tray may, and otherwise the window shows until one does.
        takeTrayFound(trayNow(answer == StatusNotifierItem::HostAnswer::Registered),
                      answer == StatusNotifierItem::HostAnswer::NoAnswer
                          ? NoTrayBecause::PanelSilent
                          : NoTrayBecause::NoPanel);
    });
}

void TrayItem::takeTrayFound(Tray tray, NoTrayBecause why)
{
    if (tray != Tray::None) {
        m_trayLook.stop();
        putItemIn(tray);
    } else if (!m_trayLook.isActive()) {
        std::fputs(why == NoTrayBecause::PanelSilent
                       ? "tempelo: the panel's tray does not answer; the window shows until it"
                         " does.\n"
                       : "tempelo: no panel with a tray yet; the window shows until one appears.\n",
                   stderr);
        showWindow();
        m_trayLook.start();
    }
}

void TrayItem::putItemIn(Tray tray)
{
    // The toolkit's own item would answer the panel's reads on the window's
    // thread, waking it twice at each change; an XEmbed tray of an X11
    // panel draws the icon without asking.
    if (tray == Tray::StatusNotifier) {
        auto *item = new StatusNotifierItem(*m_menu, this);
        connect(item, &StatusNotifierItem::activated, this, &TrayItem::toggleWindow);
        // The window goes once the item is in the panel, and stays where the
        // panel will not take it; a panel that starts again later leaves the
        // window as the user has it.
        connect(item, &StatusNotifierItem::registered, &m_window, &QWidget::hide,
                Qt::SingleShotConnection);
        connect(item, &StatusNotifierItem::registered, this, [this] { m_inPanel = true; });
        // The panel's words are shown as words: never as the terminal's
        // commands.
        connect(item, &StatusNotifierItem::refused, this, [](const QString &why) {
            std::fprintf(stderr, "tempelo: the panel's tray refused the item: %s\n",
                         ShownText::forTerminal(why).toLocal8Bit().constData());
        });
        if (item->show())
            m_notifierItem = item;
        else
            delete item;
    }
    if (!m_notifierItem && QGuiApplication::platformName() == u"xcb"_s) {
        m_embeddedItem = std::make_unique<EmbeddedItem>(*m_menu);
        connect(m_embeddedItem.get(), &EmbeddedItem::activated, this, &TrayItem::toggleWindow);
    }
    m_shown.reset();
    renewItem();
    if (m_embeddedItem) {
        m_embeddedItem->show();
        m_embeddedItem->dock();
        m_inPanel = true;
        m_window.hide();
    } else if (!m_notifierItem) {
        // Off X11 an XEmbed tray cannot take the item: the window stays.
        showWindow();
    }
}

void TrayItem::showWindow()
{
    if (m_notifierItem)
        m_notifierItem->passActivationTokenOn();
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void TrayItem::toggleWindow()
{
    if (m_window.isVisible())
        m_window.hide();
    else
        showWindow();
}

void TrayItem::renewItem()
{
    if (!m_location.isKnown() || !m_location.offsetMinutes())
        return;
    const double offset = *m_location.offsetMinutes();
    const std::chrono::system_clock::time_point now = m_now();
    const std::time_t second = Clock::secondOf(now);
    const Clock::Reading reading = m_readAt(second);
    const auto count = reading.beatCount(offset, m_basis.basis());
    const std::time_t nextChange =
        Clock::nextChange(second, count, offset, m_basis.basis(), m_readAt);
    if (count && count != m_shown) {
        m_shown = count;
        m_countText = Numbers::numberText(*count);
        const CountFormat::Moment moment{*count, m_location.city(), m_location.continent(),
                                         reading.timeOfDay};
        // Someone who counts on the other basis reads this moment otherwise.
        const CountBasis::Basis other = CountBasis::otherBasis(m_basis.basis());
        const auto otherCount = reading.beatCount(offset, other);
        const CountFormat::TrayToolTip toolTip = CountFormat::trayToolTip(
            moment, m_readAt(nextChange - 1).timeOfDay,
            otherCount ? std::optional(CountFormat::OtherCount{other, *otherCount}) : std::nullopt);
        m_toolTipTitle = toolTip.title;
        m_toolTipText =
            ComputerZone::withNote(toolTip.text, ComputerZone::noteForCity(m_location.city()));
        showInTray();
    }
    m_nextRenewal = std::chrono::system_clock::from_time_t(nextChange);
    m_nextChange.setFor(*m_nextRenewal, now);
}

void TrayItem::showInTray()
{
    if (!(m_notifierItem || m_embeddedItem))
        return;
    const QIcon icon =
        countIcon(m_countText, QGuiApplication::palette().color(QPalette::WindowText));
    if (m_notifierItem) {
        m_notifierItem->setIcon(icon);
        m_notifierItem->setToolTip(m_toolTipTitle, m_toolTipText);
    } else {
        m_embeddedItem->setIcon(icon);
        m_embeddedItem->setToolTip(
            m_toolTipText.isEmpty() ? m_toolTipTitle : m_toolTipTitle + u'\n' + m_toolTipText);
    }
}

bool TrayItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        // Once the item is in the panel, the window's close box puts the
        // window away, as a click on the item does, and the count stays in
        // the panel; Exit, the window's or the menu's, still ends the
        // program. Before a panel has taken the item (or where it refused
        // it), the close box ends the program as the window alone does:
        // nothing would be left to bring the window back.
        if (event->type() == QEvent::Close && event->spontaneous() && m_inPanel) {
            event->ignore();
            m_window.hide();
            return true;
        }
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            nameWindowAction();
        // A desktop switched to a dark theme or back gets digits of its
        // new text colour at once.
        if (event->type() == QEvent::ApplicationPaletteChange) {
            m_shown.reset();
            renewItem();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TrayItem::nameWindowAction()
{
    m_windowAction->setText(m_window.isVisible() ? u"Hide Tempelo"_s : u"Show Tempelo"_s);
}

void TrayItem::setStartAtLogin(bool start)
{
    if (!(start ? Autostart::enable() : Autostart::disable()))
        std::fprintf(stderr, "tempelo: cannot %s %s\n", start ? "write" : "remove",
                     qPrintable(Autostart::entryPath()));
    m_startAtLoginAction->setChecked(Autostart::isEnabled());
}

void TrayItem::listReminders()
{
    const QList<Reminders::Stored> pending = Reminders::read(&m_namedUnreadable);
    // The same list again leaves the panel's menu as it is drawn.
    if (pending == m_listedReminders)
        return;
    m_listedReminders = pending;
    const QList<QMenu *> lastList =
        m_remindersMenu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    m_remindersMenu->clear();
    // A click on Remove may be on its way out of one of them.
    for (QMenu *reminderMenu : lastList)
        reminderMenu->deleteLater();
    if (pending.isEmpty())
        m_remindersMenu->addAction(u"No reminders"_s)->setEnabled(false);
    for (const Reminders::Stored &stored : pending) {
        const Clock::Reading reading = m_readAt(std::time_t(stored.reminder.moment / 1000));
        // The count as it was set, and the time the user's clock shows then.
        QString caption = Reminders::summary(stored.reminder) + u", "_s +
                          TimeText::weekdayAndMinutes(reading.date, reading.timeOfDay);
        // A text's ampersand is shown as one, never as a mnemonic.
        caption.replace(u'&', u"&&"_s);
        auto *reminderMenu = new QMenu(caption, m_remindersMenu);
        m_remindersMenu->addMenu(reminderMenu);
        connect(reminderMenu->addAction(u"Remove"_s), &QAction::triggered, this,
                [this, stored] { removeReminder(stored); });
    }
    m_remindersMenu->addSeparator();
    connect(m_remindersMenu->addAction(u"Add..."_s), &QAction::triggered, &m_actions.meet,
            &QAction::trigger);
}

void TrayItem::removeReminder(const Reminders::Stored &stored)
{
    if (!Reminders::remove(stored))
        return;
    // The Tempelo that fires the reminders, this one or another, works out
    // its wait afresh; with none listening, the next start reads the store.
    RunningTempelo::tellRemindersChanged();
    // Not while the click on Remove is still being handed out.
    QMetaObject::invokeMethod(this, &TrayItem::listReminders, Qt::QueuedConnection);
}

void TrayItem::setChime(bool on)
{
    if (!m_chime.confirm(on)) {
        showChime();
        return;
    }
    // The Tempelo that fires the reminders chimes: this one or another.
    RunningTempelo::tellRemindersChanged();
}

void TrayItem::showChime()
{
    m_chimeAction->setChecked(m_chime.isOn());
}
