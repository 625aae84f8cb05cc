#include "setupwindow.h"

#include "calculateframe.h"
#include "classicframe.h"
#include "computerzone.h"
#include "locations.h"
#include "look.h"
#include "stopwatchicon.h"
#include "twips.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

bool selectItem(QComboBox *list, const QString &text)
{
    const int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Asks an X window manager to leave the window out of the task bar. Qt
// makes the window a utility window of the main one, but puts nothing in
// its state; a task bar that lists utility windows would show it. Qt
// keeps what the state holds when it maps the window.
void keepOutOfTaskBar(QWidget *window)
{
    // Off X, as on Wayland or the offscreen platform, there is no connection.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_atom_t skipTaskBar = atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()),
                        atomNamed(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &skipTaskBar);
    xcb_flush(connection);
}

// The X connection, where the program runs on X.
xcb_connection_t *xConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Lets the main window come above the setup window on X. Qt tells the
// window manager that a tool window is transient for its main window, and
// a window manager keeps such a window above the other, so that a click on
// the main window, which the setup window mostly covers, could not bring
// it forward. A utility window without that hint is still kept above the
// other windows of its group (openbox and KWin do so), the group that Qt
// puts every window of the program in. Out of both, the setup window
// stacks as any other window does; it stays a utility window out of the
// task bar, where it was.
//
// The group goes before the window is mapped: a window manager that saw
// the window in it takes a change badly (openbox ends). Qt writes the
// transient hint anew as it maps the window, so that goes just after.
void leaveTheProgramsGroup(QWidget *window)
{
    xcb_connection_t *connection = xConnection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    xcb_delete_property(connection, id, atomNamed(connection, "WM_CLIENT_LEADER"));
    // WM_HINTS: flags first, the window group ninth and last.
    constexpr std::uint32_t windowGroupHint = 1u << 6;
    constexpr std::uint32_t hintsLength = 9;
    xcb_get_property_reply_t *hints = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, hintsLength),
        nullptr);
    if (hints && hints->format == 32 && xcb_get_property_value_length(hints) >= 4) {
        std::uint32_t values[hintsLength] = {};
        const auto length = std::min<std::uint32_t>(
            hintsLength, std::uint32_t(xcb_get_property_value_length(hints)) / 4);
        std::memcpy(values, xcb_get_property_value(hints), length * 4);
        values[0] &= ~windowGroupHint;
        values[hintsLength - 1] = 0;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS,
                            XCB_ATOM_WM_HINTS, 32, hintsLength, values);
    }
    std::free(hints);
    xcb_flush(connection);
}

void forgetTheTransientHint(QWidget *window)
{
    if (xcb_connection_t *connection = xConnection()) {
        xcb_delete_property(connection, xcb_window_t(window->winId()), XCB_ATOM_WM_TRANSIENT_FOR);
        xcb_flush(connection);
    }
}

} // namespace

SetupWindow::SetupWindow(CurrentLocation &location, const CurrentBasis &basis, Clock::Source clock,
                         QWidget *mainWindow)
    : QWidget(mainWindow,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_location(location), m_locationFrame(new ClassicFrame(u"Location"_s, this)),
      m_cityList(new QComboBox(m_locationFrame)), m_continentList(new QComboBox(m_locationFrame)),
      m_instruction(
          new QLabel(u"Please choose your location and a city next to you."_s, m_locationFrame)),
      m_okButton(Look::pushButton(u"okButton"_s, u"&OK"_s, Twips::rect(90, 1680, 1185, 375), this)),
      m_cancelButton(Look::pushButton(u"cancelButton"_s, u"Can&cel"_s,
                                      Twips::rect(1350, 1680, 1185, 375), this)),
      m_calculator(new CalculateFrame(location, basis, std::move(clock), this))
{
    setObjectName(u"setupWindow"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Setup (Tempelo)"_s);
    setWindowIcon(stopwatchIcon());
    setFont(Look::dialogFont());
    setGeometry(Twips::rect(2610, 3720, 4785, 2115));
    setFixedSize(size());

    const QRect frame = Twips::rect(90, 0, 2445, 1575);
    m_locationFrame->setObjectName(u"locationFrame"_s);
    m_locationFrame->setGeometry(frame);

    // The lists' places are given in the window; they lie inside the frame.
    // On Linux a list's accessible name is its current item, so a screen
    // reader learns what the list is for from its description.
    m_cityList->setObjectName(u"cityList"_s);
    m_cityList->setAccessibleName(u"City"_s);
    m_cityList->setAccessibleDescription(u"City"_s);
    m_cityList->setGeometry(Twips::rect(180, 600, 2265, 315).translated(-frame.topLeft()));
    m_continentList->setObjectName(u"continentList"_s);
    m_continentList->setAccessibleName(u"Continent"_s);
    m_continentList->setAccessibleDescription(u"Continent"_s);
    m_continentList->setGeometry(Twips::rect(180, 240, 2265, 315).translated(-frame.topLeft()));
    m_continentList->addItems(Locations::continentNames());
    m_continentList->setCurrentIndex(-1);

    m_instruction->setObjectName(u"instructionLabel"_s);
    m_instruction->setGeometry(Twips::rect(90, 960, 2265, 495));
    m_instruction->setWordWrap(true);
    m_instruction->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QList<QWidget *> tabOrder{m_cityList, m_continentList, m_okButton, m_cancelButton};
    tabOrder += m_calculator->tabOrder();
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    m_cityList->setFocus();

    // currentIndexChanged arrives before the selecting call returns, for the
    // user's choice and for the program's own selection alike.
    connect(m_continentList, &QComboBox::currentIndexChanged, this, &SetupWindow::refillCities);
    connect(m_cityList, &QComboBox::currentIndexChanged, this, &SetupWindow::showZoneNote);
    connect(m_okButton, &QPushButton::clicked, this, &SetupWindow::confirmLocation);
    connect(m_cancelButton, &QPushButton::clicked, this, &SetupWindow::discardChoice);
}

bool SetupWindow::selectContinent(const QString &continent)
{
    return selectItem(m_continentList, continent);
}

bool SetupWindow::selectCity(const QString &city)
{
    return selectItem(m_cityList, city);
}

void SetupWindow::preselect(const CurrentLocation::Selection &names)
{
    if (!names.continent.isEmpty())
        selectContinent(names.continent);
    // Selecting the continent the open window already shows refills
    // nothing, so a city the user chose there without OK is replaced here.
    if (!names.city.isEmpty())
        selectCity(names.city);
}

QString SetupWindow::continentText() const
{
    return m_continentList->currentText();
}

QString SetupWindow::cityText() const
{
    return m_cityList->currentText();
}

void SetupWindow::showEvent(QShowEvent *event)
{
    // Before the window is mapped: the window manager reads the state then.
    keepOutOfTaskBar(this);
    leaveTheProgramsGroup(this);
    // The computer's zone may have changed since the city was selected.
    showZoneNote();
    QWidget::showEvent(event);
}

void SetupWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible)
        forgetTheTransientHint(this);
}

void SetupWindow::refillCities()
{
    const QString continent = continentText();
    const auto cities = Locations::cityList(continent);
    if (!cities)
        return;
    // The list is alphabetical whatever the table's order.
    QStringList sorted = *cities;
    std::ranges::sort(sorted, Locations::comesBefore);
    m_cityList->clear();
    m_cityList->addItems(sorted);
    selectCity(*Locations::defaultCity(continent));
}

void SetupWindow::showZoneNote()
{
    // A city whose zone is not this computer's gets a warning sign beside
    // its name and the sentence as the list's tooltip: the window keeps its
    // size and every caption it has.
    const int current = m_cityList->currentIndex();
    const auto note = ComputerZone::noteForCity(cityText());
    for (int index = 0; index < m_cityList->count(); ++index) {
        m_cityList->setItemIcon(index, index == current && note
                                           ? style()->standardIcon(QStyle::SP_MessageBoxWarning)
                                           : QIcon());
    }
    m_cityList->setToolTip(Look::wrappedToolTip(note));
}

void SetupWindow::confirmLocation()
{
    // A failed save is reported on standard error; the new location holds
    // for this run all the same.
    m_location.confirm(continentText(), cityText());
    close();
}

void SetupWindow::discardChoice()
{
    close();
}
