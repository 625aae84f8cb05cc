// The Meet window: a moment typed or stepped, the cities a meeting joins,
// and for each what its clock and its window show then, with one line to
// copy for a chat. The moment is read as the terminal's --at reads it, by
// the same plan in core, so the window and the terminal never disagree.
#pragma once

#include "countbasis.h"
#include "meetingrows.h"
#include "meetplan.h"
#include "places.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class ClockEvents;
class CurrentBasis;
class CurrentLocation;
class DayLines;
class QButtonGroup;
class QSpinBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Where the Meet window's cities are kept between openings and runs: the
// entry hands the settings store's key, tests their own store.
struct MeetKeeping
{
    // The text last kept; empty when there is none.
    std::function<QString()> read;
    std::function<void(const QString &)> write;
    // Sets a reminder for a moment (milliseconds since the epoch) with its
    // text, counted on the basis, and tells the Tempelo that fires them at
    // once; false when the store cannot be written. Without it the window
    // offers no reminder.
    std::function<bool(std::int64_t moment, const QString &text, CountBasis::Basis basis)> remind;
    // The window's size as the user left it ("760x610"), read at the
    // start and kept at each hiding; without them the window takes the
    // size its contents ask for.
    std::function<QString()> readSize{};
    std::function<void(const QString &)> writeSize{};
};

// The object names of the window and its controls (a window of this
// program's own, so none has an older name in the classic form):
//   meetWindow    the window        cityRows      the cities, a row each
//   momentField   the moment        cityField     a city to add
//   dateEdit      its date          addButton     adds that city
//   nowButton     back to now       removeButton  removes the selected one
//   momentFault   why the moment    cityFault     why the city is unknown
//                 is none           copyButton    the line for a chat
//   sharedLabel   the count the world shares
//   remindButton  sets a reminder   reminderNote  the reminder set, or why
//                 for the moment                  none was
//   reminderDialog  asks the reminder's text, in reminderTextField, for
//                   the moment in reminderMoment
//   utcButton           counts from UTC
//   bielMeanTimeButton  counts from Biel Mean Time
//   suitsLabel    the span that suits everyone, or why none does
//   dayLines      a strip of each city's day, dayStrip each
//   lengthField   the meeting's length in minutes, lengthBeats the same
//                 in beats
//   exportButton  saves the invitation, exportDialog asks where;
//                 exportNote  where it went, or why not
//   nameDialog, hoursDialog  a row's name and working hours, from its
//                 context menu (startField, endField)
class MeetWindow : public QWidget
{
    Q_OBJECT

public:
    // Where the window reads the present moment; tests give their own.
    using Now = std::function<std::chrono::system_clock::time_point()>;

    // The cities last kept, or the saved location's city; the moment is
    // the present one until the user types another. Each change of the
    // cities is kept at once. Every count is on the run's basis, which the
    // window's own choice confirms as the main window's menu does.
    MeetWindow(CurrentLocation &location, CurrentBasis &basis, const ClockEvents &clockEvents,
               MeetKeeping keeping, Now now = &std::chrono::system_clock::now,
               QWidget *parent = nullptr);

    // Shows the window in front, unminimized, with the moment's field
    // focused.
    void open();

    // Fills the window as the command line asks: a moment's text (as typed
    // after --at; empty for the present one) and the cities (none keeps
    // those last used). A city the plan does not know is passed over.
    void fill(const QString &momentText, const QStringList &cityNames);

    // The plan the rows show now.
    const MeetPlan::Plan &plan() const { return m_plan; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void offerPlaceNames();
    void takeKeptSize();
    void readMoment();
    void stepMoment(int beats, int days);
    void showPresentMoment();
    void moveMomentToDate();
    void addCity();
    void removeCity();
    void moveCity(int by);
    void takeDroppedOrder();
    void takeSavedLocation();
    void copyLine();
    void askReminderText();
    void setReminder(const MeetPlan::Plan &plan, const QString &text);
    void tellOfReminder(const QString &note);
    void chooseBasis(int basis);
    void showBasis();
    void renewRows();
    void renewStrips();
    void fitRows();
    void pickMoment(std::int64_t moment);
    void goToSpan(bool next);
    void offerRowMenu(const QPoint &at);
    void askRowName(int row);
    void askRowHours(int row);
    void showLength();
    void askExportFile();
    void exportInvitation(const QString &fileName);
    void closeOrDismiss();

    void keepPlaces();
    QList<Places::Place> places() const;
    Places::Place savedLocationPlace() const;
    std::int64_t nowMilliseconds() const;

    CurrentLocation &m_location;
    CurrentBasis &m_basis;
    MeetKeeping m_keeping;
    Now m_now;
    QList<MeetingRows::Row> m_rows;
    // The last moment that was read; the rows keep it while the field
    // holds a text that is no moment.
    Meeting::When m_when;
    MeetPlan::Plan m_plan;

    QLineEdit *m_momentField;
    QDateEdit *m_dateEdit;
    QPushButton *m_nowButton;
    QLabel *m_momentFault;
    QButtonGroup *m_basisButtons;
    QLabel *m_sharedLabel;
    QTreeWidget *m_cityRows;
    QLineEdit *m_cityField;
    QPushButton *m_addButton;
    QPushButton *m_removeButton;
    QLabel *m_cityFault;
    QPushButton *m_copyButton;
    QPushButton *m_remindButton;
    QLabel *m_reminderNote;
    QLabel *m_suitsLabel;
    DayLines *m_dayLines;
    QSpinBox *m_lengthField;
    QLabel *m_lengthBeats;
    QPushButton *m_exportButton;
    QLabel *m_exportNote;
};

// The program's one Meet window: made at its first opening, and the same
// one brought to the front at every later one, from the main window's menu,
// the tray's or the command line.
class MeetOpener
{
public:
    MeetOpener(CurrentLocation &location, CurrentBasis &basis, const ClockEvents &clockEvents,
               MeetKeeping keeping, MeetWindow::Now now = &std::chrono::system_clock::now);
    ~MeetOpener();
    MeetOpener(const MeetOpener &) = delete;
    MeetOpener &operator=(const MeetOpener &) = delete;

    // Opens the window, made if it does not exist yet.
    MeetWindow &open();
    // The window, or null before its first opening.
    MeetWindow *window() const { return m_window.get(); }

private:
    CurrentLocation &m_location;
    CurrentBasis &m_basis;
    const ClockEvents &m_clockEvents;
    MeetKeeping m_keeping;
    MeetWindow::Now m_now;
    std::unique_ptr<MeetWindow> m_window;
};
