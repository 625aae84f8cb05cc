#include "meetwindow.h"

#include "cityclock.h"
#include "clockevents.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "look.h"
#include "numbers.h"
#include "reminders.h"
#include "stopwatchicon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QBrush>
#include <QButtonGroup>
#include <QClipboard>
#include <QCompleter>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

const QString windowTitleText = u"Meet (Tempelo)"_s;

enum Column { CityColumn, DateColumn, TimeColumn, DayColumn, CountColumn, NoteColumn, Columns };

// The wall clock's hours of night shade their row, as a world clock greys
// the cities asleep.
const QColor nightShade(214, 220, 236);
// A text that is no moment marks its field, as a form marks a wrong entry.
const QColor faultShade(255, 214, 214);

// The weekday in the user's language, as the copy line writes it, so that
// the row and the line sent read alike.
QString shortDay(QDate date)
{
    return QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

// The moment a reminder is asked for: the count the world shares, and the
// first city's clock then, by which the user meets it.
QString reminderMomentText(const MeetPlan::Plan &plan)
{
    const QString shared = u"A reminder at "_s + MeetPlan::sharedText(plan);
    const MeetPlan::Row &first = plan.rows.constFirst();
    if (first.fault)
        return shared;
    return shared + u'\n' + shortDay(first.date) + u' ' + first.date.toString(Qt::ISODate) + u' ' +
           first.time.toString(u"HH:mm"_s) + u" in "_s + first.place.name;
}

// The width a window's title is drawn whole in: the window manager draws it
// in a bold of the desktop's title font (not the window's, which is small),
// with the window's icon and three buttons beside it, each about a line
// of that font high and as wide.
int titleRoom(const QWidget &window)
{
    QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    bold.setBold(true);
    const QFontMetrics title(bold);
    constexpr int besideTheTitle = 4;
    return title.horizontalAdvance(window.windowTitle()) + besideTheTitle * title.height();
}

QString longDay(QDate date)
{
    return QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat);
}

QString placeText(const MeetPlan::Place &place)
{
    return place.region.isEmpty() ? place.name : place.name + u", "_s + place.region;
}

// The notes beside a row's time: night, and the switch of summer time the
// moment falls in.
QStringList notesOf(const MeetPlan::Row &row)
{
    QStringList notes;
    if (row.night)
        notes.append(u"night"_s);
    if (!row.shiftNote.isEmpty())
        notes.append(row.shiftNote);
    return notes;
}

// What a screen reader says for a row: all of it in one sentence, the
// night in words.
QString spokenRow(const MeetPlan::Row &row)
{
    if (row.fault)
        return placeText(row.place) + u": "_s + Meeting::faultText(*row.fault);
    QStringList parts{longDay(row.date) + u' ' + row.date.toString(Qt::ISODate),
                      row.time.toString(u"HH:mm"_s)};
    if (const QString day = MeetPlan::dayText(row.daysAfterFirst); !day.isEmpty())
        parts.append(day);
    parts.append(notesOf(row));
    if (row.count)
        parts.append(u"the window shows "_s + Numbers::numberText(*row.count));
    return placeText(row.place) + u": "_s + parts.join(u", "_s);
}

// A cell that shows nothing still says what it means to a screen reader,
// which reads the cells one by one.
QString spokenCell(int column, const QString &shown)
{
    if (!shown.isEmpty())
        return shown;
    switch (column) {
    case DayColumn:
        return u"same day"_s;
    case NoteColumn:
        return u"daytime"_s;
    default:
        return u"none"_s;
    }
}

QStringList cellTexts(const MeetPlan::Row &row)
{
    QStringList cells(Columns);
    cells[CityColumn] = placeText(row.place);
    if (row.fault) {
        cells[NoteColumn] = Meeting::faultText(*row.fault);
        return cells;
    }
    cells[DateColumn] = shortDay(row.date) + u' ' + row.date.toString(Qt::ISODate);
    cells[TimeColumn] = row.time.toString(u"HH:mm"_s);
    cells[DayColumn] = MeetPlan::dayText(row.daysAfterFirst);
    cells[CountColumn] = row.count ? Numbers::numberText(*row.count) : QString();
    cells[NoteColumn] = notesOf(row).join(u", "_s);
    return cells;
}

QLabel *buddyLabel(const QString &caption, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *made = new QPushButton(caption, parent);
    made->setObjectName(name);
    made->setAutoDefault(false);
    return made;
}

QRadioButton *basisButton(const QString &name, const QString &caption, CountBasis::Basis basis,
                          QButtonGroup *group, QWidget *parent)
{
    auto *made = new QRadioButton(caption, parent);
    made->setObjectName(name);
    // The caption alone, away from "Count from:", would not say what it
    // chooses.
    made->setAccessibleName(u"Count from "_s + QString(caption).remove(u'&'));
    group->addButton(made, int(basis));
    return made;
}

QShortcut *shortcut(const QKeySequence &keys, QWidget *widget, Qt::ShortcutContext context)
{
    auto *made = new QShortcut(keys, widget);
    made->setContext(context);
    return made;
}

} // namespace

MeetWindow::MeetWindow(CurrentLocation &location, CurrentBasis &basis,
                       const ClockEvents &clockEvents, MeetKeeping keeping, Now now,
                       QWidget *parent)
    : QWidget(parent, Qt::Window), m_location(location), m_basis(basis),
      m_keeping(std::move(keeping)), m_now(std::move(now)), m_momentField(new QLineEdit(this)),
      m_dateEdit(new QDateEdit(this)), m_nowButton(button(u"nowButton"_s, u"&Now"_s, this)),
      m_momentFault(new QLabel(this)), m_basisButtons(new QButtonGroup(this)),
      m_sharedLabel(new QLabel(this)), m_cityRows(new QTreeWidget(this)),
      m_cityField(new QLineEdit(this)), m_addButton(button(u"addButton"_s, u"&Add"_s, this)),
      m_removeButton(button(u"removeButton"_s, u"&Remove"_s, this)), m_cityFault(new QLabel(this)),
      m_copyButton(button(u"copyButton"_s, u"&Copy"_s, this)),
      m_remindButton(button(u"remindButton"_s, u"R&emind me..."_s, this)),
      m_reminderNote(new QLabel(this))
{
    setObjectName(u"meetWindow"_s);
    setWindowTitle(windowTitleText);
    setWindowIcon(stopwatchIcon());
    setFont(Look::dialogFont());

    m_momentField->setObjectName(u"momentField"_s);
    m_momentField->setAccessibleName(u"Moment"_s);
    m_momentField->setPlaceholderText(u"@750, 20:00 or 2027-03-28@750"_s);
    m_momentField->setMinimumWidth(
        m_momentField->fontMetrics().horizontalAdvance(u"2027-03-28 20:00:00.00"_s));
    m_dateEdit->setObjectName(u"dateEdit"_s);
    m_dateEdit->setAccessibleName(u"Date"_s);
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(u"yyyy-MM-dd"_s);
    // The picker's own range starts in 1752; the field's is the one a line
    // is written for.
    m_dateEdit->setDateRange(Meeting::firstDate(), Meeting::lastDate());
    m_momentFault->setObjectName(u"momentFault"_s);
    m_sharedLabel->setObjectName(u"sharedLabel"_s);
    m_sharedLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_cityFault->setObjectName(u"cityFault"_s);
    m_reminderNote->setObjectName(u"reminderNote"_s);
    m_remindButton->setVisible(bool(m_keeping.remind));

    m_cityRows->setObjectName(u"cityRows"_s);
    m_cityRows->setAccessibleName(u"Cities"_s);
    m_cityRows->setColumnCount(Columns);
    m_cityRows->setHeaderLabels(
        {u"City"_s, u"Date"_s, u"Time"_s, u"Day"_s, u"Window shows"_s, u"Note"_s});
    m_cityRows->setRootIsDecorated(false);
    m_cityRows->setItemsExpandable(false);
    m_cityRows->setUniformRowHeights(true);
    m_cityRows->setDragDropMode(QAbstractItemView::InternalMove);
    m_cityRows->setDefaultDropAction(Qt::MoveAction);
    // fitRows sizes the columns once all rows are renewed: a header that
    // sized them itself would measure every row again at each cell's
    // change, hundreds of times a step with the table's 99 cities.
    m_cityRows->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_cityRows->header()->setStretchLastSection(true);
    // fitRows keeps the tree as wide as its columns.
    m_cityRows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_cityField->setObjectName(u"cityField"_s);
    m_cityField->setAccessibleName(u"City to add"_s);
    // Some hundreds of names: gathered once the window is up, so that it
    // shows as soon as the main window would.
    QTimer::singleShot(0, this, &MeetWindow::offerPlaceNames);

    auto *momentLine = new QHBoxLayout;
    momentLine->addWidget(buddyLabel(u"&Moment:"_s, m_momentField, this));
    momentLine->addWidget(m_momentField, 1);
    momentLine->addWidget(buddyLabel(u"Da&te:"_s, m_dateEdit, this));
    momentLine->addWidget(m_dateEdit);
    momentLine->addWidget(m_nowButton);
    auto *basisLine = new QHBoxLayout;
    basisLine->addWidget(new QLabel(u"Count from:"_s, this));
    auto *utcButton =
        basisButton(u"utcButton"_s, u"&UTC"_s, CountBasis::Basis::Utc, m_basisButtons, this);
    auto *bielMeanTimeButton = basisButton(u"bielMeanTimeButton"_s, u"&Biel Mean Time (UTC+1)"_s,
                                           CountBasis::Basis::BielMeanTime, m_basisButtons, this);
    basisLine->addWidget(utcButton);
    basisLine->addWidget(bielMeanTimeButton);
    basisLine->addStretch(1);
    auto *sharedLine = new QHBoxLayout;
    sharedLine->addWidget(m_sharedLabel, 1);
    sharedLine->addWidget(m_copyButton);
    sharedLine->addWidget(m_remindButton);
    auto *addLine = new QHBoxLayout;
    addLine->addWidget(buddyLabel(u"Add cit&y:"_s, m_cityField, this));
    addLine->addWidget(m_cityField, 1);
    addLine->addWidget(m_addButton);
    addLine->addWidget(m_removeButton);
    auto *lines = new QVBoxLayout(this);
    lines->addLayout(momentLine);
    lines->addWidget(m_momentFault);
    lines->addLayout(basisLine);
    lines->addLayout(sharedLine);
    lines->addWidget(m_reminderNote);
    lines->addWidget(buddyLabel(u"C&ities:"_s, m_cityRows, this));
    lines->addWidget(m_cityRows, 1);
    lines->addLayout(addLine);
    lines->addWidget(m_cityFault);

    setTabOrder(m_momentField, m_dateEdit);
    setTabOrder(m_dateEdit, m_nowButton);
    setTabOrder(m_nowButton, utcButton);
    setTabOrder(utcButton, bielMeanTimeButton);
    setTabOrder(bielMeanTimeButton, m_copyButton);
    setTabOrder(m_copyButton, m_remindButton);
    setTabOrder(m_remindButton, m_cityRows);
    setTabOrder(m_cityRows, m_cityField);
    setTabOrder(m_cityField, m_addButton);
    setTabOrder(m_addButton, m_removeButton);

    const auto fieldKey = [this](QKeyCombination keys, int beats, int days) {
        connect(shortcut(keys, m_momentField, Qt::WidgetShortcut), &QShortcut::activated, this,
                [this, beats, days] { stepMoment(beats, days); });
    };
    fieldKey(Qt::Key_Up, 1, 0);
    fieldKey(Qt::Key_Down, -1, 0);
    fieldKey(Qt::Key_PageUp, 0, 1);
    fieldKey(Qt::Key_PageDown, 0, -1);
    connect(shortcut(Qt::Key_Delete, m_cityRows, Qt::WidgetShortcut), &QShortcut::activated, this,
            &MeetWindow::removeCity);
    connect(shortcut(Qt::ALT | Qt::Key_Up, m_cityRows, Qt::WidgetShortcut), &QShortcut::activated,
            this, [this] { moveCity(-1); });
    connect(shortcut(Qt::ALT | Qt::Key_Down, m_cityRows, Qt::WidgetShortcut), &QShortcut::activated,
            this, [this] { moveCity(1); });
    connect(shortcut(Qt::Key_Escape, this, Qt::WindowShortcut), &QShortcut::activated, this,
            &QWidget::close);

    connect(m_momentField, &QLineEdit::textChanged, this, &MeetWindow::readMoment);
    connect(m_dateEdit, &QDateEdit::userDateChanged, this, &MeetWindow::moveMomentToDate);
    connect(m_nowButton, &QPushButton::clicked, this, &MeetWindow::showPresentMoment);
    connect(m_copyButton, &QPushButton::clicked, this, &MeetWindow::copyLine);
    connect(m_remindButton, &QPushButton::clicked, this, &MeetWindow::askReminderText);
    // Clicked, not toggled: only the user's choice is saved, never the
    // window's showing of a basis chosen elsewhere.
    connect(m_basisButtons, &QButtonGroup::idClicked, this, &MeetWindow::chooseBasis);
    connect(m_cityField, &QLineEdit::returnPressed, this, &MeetWindow::addCity);
    connect(m_addButton, &QPushButton::clicked, this, &MeetWindow::addCity);
    connect(m_removeButton, &QPushButton::clicked, this, &MeetWindow::removeCity);
    // A drop moves the items only once the drag has ended.
    connect(m_cityRows->model(), &QAbstractItemModel::rowsInserted, this,
            &MeetWindow::takeDroppedOrder, Qt::QueuedConnection);
    connect(&clockEvents, &ClockEvents::changed, this, &MeetWindow::renewRows);
    connect(&m_location, &CurrentLocation::offsetChanged, this, &MeetWindow::takeSavedLocation);
    connect(&m_basis, &CurrentBasis::basisChanged, this, &MeetWindow::showBasis);
    // A count typed is read on the new basis: told "@750" by someone who
    // counts from Biel Mean Time, the user picks that basis and sees the
    // hour meant.
    connect(&m_basis, &CurrentBasis::basisChanged, this, &MeetWindow::renewRows);
    // The reminder set was for the moment shown before.
    connect(&m_basis, &CurrentBasis::basisChanged, this, [this] { tellOfReminder(QString()); });

    m_places = MeetPlan::savedPlaces(m_keeping.read(), savedLocationPlace());
    showBasis();
    showPresentMoment();
}

void MeetWindow::offerPlaceNames()
{
    // A city's name first, then the zones by their whole names.
    auto *completer = new QCompleter(MeetPlan::placeNames() + MeetPlan::zoneNames(), m_cityField);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    m_cityField->setCompleter(completer);
}

void MeetWindow::open()
{
    // Minimized, it would stay out of sight.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    m_momentField->setFocus();
}

void MeetWindow::fill(const QString &momentText, const QStringList &cityNames)
{
    QList<MeetPlan::Place> places;
    for (const QString &name : cityNames) {
        if (const auto place = MeetPlan::placeNamed(name))
            places.append(*place);
    }
    if (!places.isEmpty()) {
        m_places = places;
        keepPlaces();
    }
    if (momentText.isEmpty())
        showPresentMoment();
    else
        m_momentField->setText(momentText);
    renewRows();
}

void MeetWindow::readMoment()
{
    const auto read = Meeting::readWhenOrFault(m_momentField->text());
    const auto *fault = std::get_if<Meeting::WhenFault>(&read);
    const QString faultText = fault ? Meeting::faultText(*fault) : QString();
    m_momentFault->setText(faultText);
    tellOfReminder(QString());
    m_momentField->setAccessibleDescription(faultText);
    QPalette marked = palette();
    if (fault)
        marked.setColor(QPalette::Base, faultShade);
    m_momentField->setPalette(marked);
    if (fault)
        return;
    m_when = std::get<Meeting::When>(read);
    renewRows();
}

void MeetWindow::stepMoment(int beats, int days)
{
    const MeetPlan::Step step = MeetPlan::stepped(m_plan, beats, days);
    m_momentField->setText(step.text);
    if (step.stoppedAt) {
        const QString end = MeetPlan::stepEndText(*step.stoppedAt);
        m_momentFault->setText(end);
        m_momentField->setAccessibleDescription(end);
    }
}

void MeetWindow::showPresentMoment()
{
    // The first city's clock now, to the second, as a wall time it reads
    // back exactly.
    const Clock::Reading reading =
        MeetPlan::clockOf(m_places.constFirst()).readingAt(std::time_t(nowMilliseconds() / 1000));
    m_momentField->setText(reading.date.toString(Qt::ISODate) + u' ' +
                           reading.timeOfDay.toString(u"HH:mm:ss"_s));
}

void MeetWindow::moveMomentToDate()
{
    // The moment keeps its time or its count, on the date picked.
    static const QRegularExpression datePart(u"^\\s*\\d{4}-\\d{2}-\\d{2}[ T]*"_s);
    const QString rest = m_momentField->text().remove(datePart).trimmed();
    const QString date = m_dateEdit->date().toString(Qt::ISODate);
    m_momentField->setText(rest.startsWith(u'@') ? date + rest : date + u' ' + rest);
}

void MeetWindow::addCity()
{
    const QString name = m_cityField->text().trimmed();
    const auto place = MeetPlan::placeNamed(name);
    m_cityFault->setText(place ? QString() : u"No city or time zone is named “%1”."_s.arg(name));
    if (!place)
        return;
    m_cityField->clear();
    if (const qsizetype known = m_places.indexOf(*place); known >= 0) {
        m_cityRows->setCurrentItem(m_cityRows->topLevelItem(int(known)));
        return;
    }
    m_places.append(*place);
    keepPlaces();
    renewRows();
    m_cityRows->setCurrentItem(m_cityRows->topLevelItem(int(m_places.size() - 1)));
}

void MeetWindow::removeCity()
{
    // A meeting is read in a city's frame: the last one stays.
    const int row = m_cityRows->indexOfTopLevelItem(m_cityRows->currentItem());
    if (row < 0 || m_places.size() < 2)
        return;
    m_places.removeAt(row);
    keepPlaces();
    renewRows();
    m_cityRows->setCurrentItem(m_cityRows->topLevelItem(qMin(row, int(m_places.size()) - 1)));
}

void MeetWindow::moveCity(int by)
{
    const int row = m_cityRows->indexOfTopLevelItem(m_cityRows->currentItem());
    const int to = row + by;
    if (row < 0 || to < 0 || to >= m_places.size())
        return;
    m_places.move(row, to);
    keepPlaces();
    renewRows();
    m_cityRows->setCurrentItem(m_cityRows->topLevelItem(to));
}

void MeetWindow::takeDroppedOrder()
{
    QList<MeetPlan::Place> dropped;
    for (int row = 0; row < m_cityRows->topLevelItemCount(); ++row) {
        const int before = m_cityRows->topLevelItem(row)->data(0, Qt::UserRole).toInt();
        if (before < 0 || before >= m_places.size())
            return;
        dropped.append(m_places.at(before));
    }
    if (dropped.size() != m_places.size() || dropped == m_places)
        return;
    QTreeWidgetItem *current = m_cityRows->currentItem();
    const int currentRow = current ? m_cityRows->indexOfTopLevelItem(current) : -1;
    m_places = dropped;
    keepPlaces();
    renewRows();
    if (currentRow >= 0)
        m_cityRows->setCurrentItem(m_cityRows->topLevelItem(currentRow));
}

void MeetWindow::takeSavedLocation()
{
    // The saved location's city is counted by this computer's clock; a new
    // one takes its place in the list.
    const MeetPlan::Place saved = savedLocationPlace();
    for (MeetPlan::Place &place : m_places) {
        if (place.timeZone.isEmpty())
            place = saved;
    }
    renewRows();
}

void MeetWindow::copyLine()
{
    QApplication::clipboard()->setText(MeetPlan::copyLine(m_plan));
}

void MeetWindow::askReminderText()
{
    // The moment as it is shown at the click, whatever the clock does while
    // the user writes.
    const MeetPlan::Plan plan = m_plan;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(u"reminderDialog"_s);
    dialog->setWindowTitle(u"Remind me (Tempelo)"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own takes no font from the one that opened it.
    dialog->setFont(font());
    auto *field = new QLineEdit(dialog);
    field->setObjectName(u"reminderTextField"_s);
    field->setAccessibleName(u"Reminder text (optional)"_s);
    field->setMinimumWidth(
        field->fontMetrics().horizontalAdvance(u"Standup with the Sydney team"_s));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // No other button of the program carries an icon.
    for (QAbstractButton *each : buttons->buttons())
        each->setIcon(QIcon());
    auto *lines = new QVBoxLayout(dialog);
    auto *moment = new QLabel(reminderMomentText(plan), dialog);
    moment->setObjectName(u"reminderMoment"_s);
    lines->addWidget(moment);
    lines->addWidget(buddyLabel(u"&Text (optional):"_s, field, dialog));
    lines->addWidget(field);
    lines->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this,
            [this, plan, field] { setReminder(plan, field->text().trimmed()); });
    dialog->setMinimumWidth(titleRoom(*dialog));
    dialog->open();
}

void MeetWindow::setReminder(const MeetPlan::Plan &plan, const QString &text)
{
    // A reminder for a moment gone would fire at once as missed: the user
    // meant another day.
    if (plan.moment <= nowMilliseconds()) {
        tellOfReminder(u"That moment has passed; no reminder is set."_s);
        return;
    }
    if (!m_keeping.remind(plan.moment, text, plan.basis)) {
        tellOfReminder(u"The reminder could not be saved."_s);
        return;
    }
    QString count = u'@' + Reminders::countText(int(plan.sharedCentibeats));
    if (plan.basis == CountBasis::Basis::BielMeanTime)
        count += u" BMT"_s;
    const MeetPlan::Row &first = plan.rows.constFirst();
    const QString where = first.fault
                              ? QString()
                              : u", "_s + shortDay(first.date) + u' ' +
                                    first.time.toString(u"HH:mm"_s) + u" in "_s + first.place.name;
    tellOfReminder(u"Reminder set for "_s + count + where);
}

void MeetWindow::tellOfReminder(const QString &note)
{
    m_reminderNote->setText(note);
    // Whoever reaches the button with a screen reader hears what it last
    // did, as the line shows it to the eye.
    m_remindButton->setAccessibleDescription(note);
}

void MeetWindow::chooseBasis(int basis)
{
    m_basis.confirm(CountBasis::Basis(basis));
}

void MeetWindow::showBasis()
{
    m_basisButtons->button(int(m_basis.basis()))->setChecked(true);
}

void MeetWindow::renewRows()
{
    m_plan = MeetPlan::planFor(m_when, m_places, nowMilliseconds(), m_basis.basis());
    m_sharedLabel->setText(MeetPlan::sharedText(m_plan));
    if (!m_plan.rows.isEmpty()) {
        const QSignalBlocker quiet(m_dateEdit);
        m_dateEdit->setDate(m_plan.rows.constFirst().date);
    }
    // Items are renewed in place, so the selection stays where it was.
    const int rows = int(m_plan.rows.size());
    while (m_cityRows->topLevelItemCount() > rows)
        delete m_cityRows->takeTopLevelItem(m_cityRows->topLevelItemCount() - 1);
    while (m_cityRows->topLevelItemCount() < rows) {
        auto *item = new QTreeWidgetItem(m_cityRows);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
                       Qt::ItemNeverHasChildren);
    }
    for (int row = 0; row < rows; ++row) {
        const MeetPlan::Row &planned = m_plan.rows.at(row);
        QTreeWidgetItem *item = m_cityRows->topLevelItem(row);
        const QStringList cells = cellTexts(planned);
        const QBrush shade = planned.night ? QBrush(nightShade) : QBrush();
        for (int column = 0; column < Columns; ++column) {
            item->setText(column, cells.at(column));
            item->setBackground(column, shade);
            item->setData(column, Qt::AccessibleTextRole, spokenCell(column, cells.at(column)));
        }
        item->setData(0, Qt::UserRole, row);
        item->setData(0, Qt::AccessibleTextRole, spokenRow(planned));
    }
    m_removeButton->setEnabled(rows > 1);
    fitRows();
}

void MeetWindow::fitRows()
{
    // Every column whole without scrolling sideways, for the longest text
    // the rows hold now; the last one, which stretches, at its texts' width.
    // The tree keeps its own measure of a column's texts protected; the
    // view's is the same one, and public.
    const QAbstractItemView &view = *m_cityRows;
    int width =
        2 * m_cityRows->frameWidth() + m_cityRows->verticalScrollBar()->sizeHint().width() +
        qMax(view.sizeHintForColumn(NoteColumn), m_cityRows->header()->sectionSizeHint(NoteColumn));
    for (int column = 0; column < NoteColumn; ++column) {
        m_cityRows->resizeColumnToContents(column);
        width += m_cityRows->columnWidth(column);
    }
    m_cityRows->setMinimumWidth(width);
}

void MeetWindow::keepPlaces()
{
    m_keeping.write(MeetPlan::savedText(m_places));
}

MeetPlan::Place MeetWindow::savedLocationPlace() const
{
    if (m_location.isKnown() && m_location.offsetMinutes())
        return {m_location.city(), m_location.continent(), {}, m_location.offsetMinutes()};
    // Before a location is chosen, the city Setup offers, by its own clock.
    const auto offered = MeetPlan::placeNamed(m_location.setupSelection().city);
    return offered ? *offered : MeetPlan::Place{u"UTC"_s, QString(), "UTC", 0.0};
}

std::int64_t MeetWindow::nowMilliseconds() const
{
    return Clock::millisecondsOf(m_now());
}

MeetOpener::MeetOpener(CurrentLocation &location, CurrentBasis &basis,
                       const ClockEvents &clockEvents, MeetKeeping keeping, MeetWindow::Now now)
    : m_location(location), m_basis(basis), m_clockEvents(clockEvents),
      m_keeping(std::move(keeping)), m_now(std::move(now))
{
}

MeetOpener::~MeetOpener() = default;

MeetWindow &MeetOpener::open()
{
    if (!m_window)
        m_window =
            std::make_unique<MeetWindow>(m_location, m_basis, m_clockEvents, m_keeping, m_now);
    m_window->open();
    return *m_window;
}
