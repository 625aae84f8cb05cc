#include "meetwindow.h"

#include "cityclock.h"
#include "clockdifference.h"
#include "clockevents.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "daylines.h"
#include "invitation.h"
#include "look.h"
#include "numbers.h"
#include "overlap.h"
#include "reminders.h"
#include "stopwatchicon.h"
#include "timetext.h"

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
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

const QString windowTitleText = u"Meet (Tempelo)"_s;

enum Column {
    CityColumn,
    DateColumn,
    TimeColumn,
    DayColumn,
    CountColumn,
    NoteColumn,
    DifferenceColumn,
    Columns
};

// A text that is no moment marks its field, as a form marks a wrong entry.
const QColor faultShade(255, 214, 214);

// The moment a reminder is asked for: the count the world shares, and the
// first city's clock then, by which the user meets it.
QString reminderMomentText(const MeetPlan::Plan &plan)
{
    const QString shared = u"A reminder at "_s + MeetPlan::sharedText(plan);
    const MeetPlan::Row &first = plan.rows.constFirst();
    if (first.fault)
        return shared;
    return shared + u'\n' + TimeText::weekday(first.date) + u' ' + TimeText::date(first.date) +
           u' ' + TimeText::minutes(first.time) + u" in "_s + first.place.name;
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

QString placeText(const Places::Place &place)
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
    QStringList parts{TimeText::longWeekday(row.date) + u' ' + TimeText::date(row.date),
                      TimeText::minutes(row.time)};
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

// "Design team (Berlin, Europe)": the row's name before its city.
QString rowLabel(const MeetingRows::Row &row)
{
    const QString place = placeText(row.place);
    return row.name.isEmpty() ? place : row.name + u" ("_s + place + u')';
}

// The count a window there shows, where it is not the one the world
// shares: the same moment read from the city's own midnight.
QString differingCount(const MeetPlan::Row &row, int sharedCount)
{
    if (!row.count || *row.count == sharedCount)
        return {};
    return Numbers::numberText(*row.count);
}

QStringList cellTexts(const MeetPlan::Row &row, const MeetPlan::Row &first, int sharedCount)
{
    QStringList cells(Columns);
    if (row.fault) {
        cells[NoteColumn] = Meeting::faultText(*row.fault);
        return cells;
    }
    cells[DateColumn] = TimeText::weekday(row.date) + u' ' + TimeText::date(row.date);
    cells[TimeColumn] = TimeText::minutes(row.time);
    cells[DayColumn] = MeetPlan::dayText(row.daysAfterFirst);
    cells[CountColumn] = differingCount(row, sharedCount);
    cells[NoteColumn] = notesOf(row).join(u", "_s);
    cells[DifferenceColumn] = ClockDifference::differenceText(row, first);
    return cells;
}

// Why a window there shows another count than the world's, in a tooltip.
QString countTip(const MeetPlan::Row &row, const QString &count, int sharedCount)
{
    if (count.isEmpty())
        return {};
    return u"A window in %1 counts from its own city's midnight: it shows %2 where the whole "
           "world shares %3."_s.arg(row.place.name, count, Numbers::numberText(sharedCount));
}

// The rows' width for texts as long as most rows hold, each column at its
// header's width or more: set once, so that no text typed or row added
// widens the window.
int steadyRowsWidth(const QTreeWidget &rows)
{
    const QStringList samples = {u"Design team (New York, North America)"_s,
                                 u"Mon 2027-03-29"_s,
                                 u"00:00"_s,
                                 u"+1 day"_s,
                                 u"a window there shows"_s,
                                 u"night, 02:30 happens twice"_s,
                                 u"From first"_s};
    const QFontMetrics metrics = rows.fontMetrics();
    // A cell's margins on either side, as the style draws them.
    const int margins = 2 * (rows.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 4);
    int width = 2 * rows.frameWidth() + rows.verticalScrollBar()->sizeHint().width();
    for (const QString &sample : samples)
        width += metrics.horizontalAdvance(sample) + margins;
    return width;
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
      m_reminderNote(new QLabel(this)), m_suitsLabel(new QLabel(this)), m_dayLines(new DayLines),
      m_lengthField(new QSpinBox(this)), m_lengthBeats(new QLabel(this)),
      m_exportButton(button(u"exportButton"_s, u"E&xport..."_s, this)),
      m_exportNote(new QLabel(this))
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
    m_suitsLabel->setObjectName(u"suitsLabel"_s);
    m_exportNote->setObjectName(u"exportNote"_s);
    // A name and a fault repeat what the user typed: never read as markup,
    // and wrapped, so that no text widens the window.
    for (QLabel *label :
         {m_momentFault, m_cityFault, m_reminderNote, m_suitsLabel, m_exportNote, m_sharedLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_lengthField->setObjectName(u"lengthField"_s);
    m_lengthField->setAccessibleName(u"Length in minutes"_s);
    m_lengthField->setRange(1, Invitation::longestLengthMinutes);
    m_lengthField->setValue(Invitation::standardLengthMinutes);
    m_lengthField->setSuffix(u" min"_s);
    m_lengthBeats->setObjectName(u"lengthBeats"_s);
    m_remindButton->setVisible(bool(m_keeping.remind));

    m_cityRows->setObjectName(u"cityRows"_s);
    m_cityRows->setAccessibleName(u"Cities"_s);
    m_cityRows->setColumnCount(Columns);
    m_cityRows->setHeaderLabels({u"City"_s, u"Date"_s, u"Time"_s, u"Day"_s,
                                 u"a window there shows"_s, u"Note"_s, u"From first"_s});
    m_cityRows->headerItem()->setToolTip(
        CountColumn, u"Where a city's window shows another count than the one the whole world "
                     "shares: it counts from that city's own midnight."_s);
    m_cityRows->setContextMenuPolicy(Qt::CustomContextMenu);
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
    // The last column but one takes the room left: the difference stays
    // beside the notes at its own width.
    m_cityRows->header()->setStretchLastSection(false);
    m_cityRows->header()->setSectionResizeMode(NoteColumn, QHeaderView::Stretch);
    // A steady width, whatever the texts: a column wider than the room
    // left scrolls sideways instead of widening the window.
    m_cityRows->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_cityRows->setMinimumWidth(steadyRowsWidth(*m_cityRows));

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
    auto *exportLine = new QHBoxLayout;
    exportLine->addWidget(buddyLabel(u"Len&gth:"_s, m_lengthField, this));
    exportLine->addWidget(m_lengthField);
    exportLine->addWidget(m_lengthBeats, 1);
    exportLine->addWidget(m_exportButton);
    auto *strips = new QScrollArea(this);
    strips->setObjectName(u"dayLinesArea"_s);
    strips->setWidget(m_dayLines);
    strips->setWidgetResizable(true);
    strips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strips->setFrameShape(QFrame::NoFrame);
    // The keys move the moment from its field; the strips are read, each
    // by its text, not tabbed through.
    strips->setFocusPolicy(Qt::NoFocus);
    strips->setAccessibleName(u"Day lines"_s);
    // Five strips in sight, more a scroll away.
    strips->setMinimumHeight((fontMetrics().height() * 2 + 4) * 5 + 2);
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
    lines->addWidget(m_suitsLabel);
    lines->addWidget(m_reminderNote);
    lines->addWidget(buddyLabel(u"C&ities:"_s, m_cityRows, this));
    lines->addWidget(m_cityRows, 1);
    lines->addWidget(strips, 1);
    lines->addLayout(exportLine);
    lines->addWidget(m_exportNote);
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
    setTabOrder(m_removeButton, m_lengthField);
    setTabOrder(m_lengthField, m_exportButton);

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
            &MeetWindow::closeOrDismiss);
    connect(shortcut(Qt::Key_F3, this, Qt::WindowShortcut), &QShortcut::activated, this,
            [this] { goToSpan(true); });
    connect(shortcut(Qt::SHIFT | Qt::Key_F3, this, Qt::WindowShortcut), &QShortcut::activated, this,
            [this] { goToSpan(false); });
    connect(m_dayLines, &DayLines::momentPicked, this, &MeetWindow::pickMoment);
    connect(m_dayLines, &DayLines::beatsStepped, this, [this](int beats) { stepMoment(beats, 0); });
    connect(m_dayLines, &DayLines::widthChanged, this, &MeetWindow::renewStrips);
    connect(m_cityRows, &QWidget::customContextMenuRequested, this, &MeetWindow::offerRowMenu);
    connect(m_lengthField, &QSpinBox::valueChanged, this, &MeetWindow::showLength);
    connect(m_exportButton, &QPushButton::clicked, this, &MeetWindow::askExportFile);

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

    m_rows = MeetingRows::savedRows(m_keeping.read(), savedLocationPlace());
    takeKeptSize();
    showLength();
    showBasis();
    showPresentMoment();
}

void MeetWindow::takeKeptSize()
{
    if (!m_keeping.readSize)
        return;
    static const QRegularExpression sizeText(u"^(\\d{1,5})x(\\d{1,5})$"_s);
    const QRegularExpressionMatch kept = sizeText.match(m_keeping.readSize());
    if (!kept.hasMatch())
        return;
    // Never smaller than the controls need, whatever the store says.
    resize(QSize(kept.captured(1).toInt(), kept.captured(2).toInt()).expandedTo(minimumSizeHint()));
}

void MeetWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_keeping.writeSize && !event->spontaneous())
        m_keeping.writeSize(u"%1x%2"_s.arg(width()).arg(height()));
}

void MeetWindow::offerPlaceNames()
{
    // A city's name first, then the zones by their whole names.
    auto *completer = new QCompleter(Places::names() + Places::zoneNames(), m_cityField);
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
    QList<MeetingRows::Row> rows;
    for (const QString &name : cityNames) {
        if (const auto place = Places::named(name))
            rows.append({*place, {}, WorkingHours::standardHours});
    }
    if (!rows.isEmpty()) {
        m_rows = rows;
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
        Places::clockOf(m_rows.constFirst().place).readingAt(std::time_t(nowMilliseconds() / 1000));
    m_momentField->setText(TimeText::date(reading.date) + u' ' +
                           TimeText::seconds(reading.timeOfDay));
}

void MeetWindow::moveMomentToDate()
{
    // The moment keeps its time or its count, on the date picked.
    static const QRegularExpression datePart(u"^\\s*\\d{4}-\\d{2}-\\d{2}[ T]*"_s);
    const QString rest = m_momentField->text().remove(datePart).trimmed();
    const QString date = TimeText::date(m_dateEdit->date());
    m_momentField->setText(rest.startsWith(u'@') ? date + rest : date + u' ' + rest);
}

void MeetWindow::addCity()
{
    const QString name = m_cityField->text().trimmed();
    const auto place = Places::named(name);
    m_cityFault->setText(place ? QString() : u"No city or time zone is named “%1”."_s.arg(name));
    if (!place)
        return;
    m_cityField->clear();
    if (const qsizetype known = places().indexOf(*place); known >= 0) {
        m_cityRows->setCurrentItem(m_cityRows->topLevelItem(int(known)));
        return;
    }
    m_rows.append({*place, {}, WorkingHours::standardHours});
    keepPlaces();
    renewRows();
    m_cityRows->setCurrentItem(m_cityRows->topLevelItem(int(m_rows.size() - 1)));
}

void MeetWindow::removeCity()
{
    // A meeting is read in a city's frame: the last one stays.
    const int row = m_cityRows->indexOfTopLevelItem(m_cityRows->currentItem());
    if (row < 0 || m_rows.size() < 2)
        return;
    m_rows.removeAt(row);
    keepPlaces();
    renewRows();
    m_cityRows->setCurrentItem(m_cityRows->topLevelItem(qMin(row, int(m_rows.size()) - 1)));
}

void MeetWindow::moveCity(int by)
{
    const int row = m_cityRows->indexOfTopLevelItem(m_cityRows->currentItem());
    const int to = row + by;
    if (row < 0 || to < 0 || to >= m_rows.size())
        return;
    m_rows.move(row, to);
    keepPlaces();
    renewRows();
    m_cityRows->setCurrentItem(m_cityRows->topLevelItem(to));
}

void MeetWindow::takeDroppedOrder()
{
    QList<MeetingRows::Row> dropped;
    for (int row = 0; row < m_cityRows->topLevelItemCount(); ++row) {
        const int before = m_cityRows->topLevelItem(row)->data(0, Qt::UserRole).toInt();
        if (before < 0 || before >= m_rows.size())
            return;
        dropped.append(m_rows.at(before));
    }
    if (dropped.size() != m_rows.size() || dropped == m_rows)
        return;
    QTreeWidgetItem *current = m_cityRows->currentItem();
    const int currentRow = current ? m_cityRows->indexOfTopLevelItem(current) : -1;
    m_rows = dropped;
    keepPlaces();
    renewRows();
    if (currentRow >= 0)
        m_cityRows->setCurrentItem(m_cityRows->topLevelItem(currentRow));
}

void MeetWindow::takeSavedLocation()
{
    // The saved location's city is counted by this computer's clock; a new
    // one takes its place in the list.
    const Places::Place saved = savedLocationPlace();
    for (MeetingRows::Row &row : m_rows) {
        if (row.place.timeZone.isEmpty())
            row.place = saved;
    }
    renewRows();
}

void MeetWindow::copyLine()
{
    QApplication::clipboard()->setText(MeetingRows::copyLine(m_plan, m_rows));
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
                              : u", "_s + TimeText::weekdayAndMinutes(first.date, first.time) +
                                    u" in "_s + first.place.name;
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
    m_plan = MeetPlan::planFor(m_when, places(), nowMilliseconds(), m_basis.basis());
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
    // As a window rounds its count, to the nearest beat.
    const int sharedCount = CountBasis::wholeCount(int(m_plan.sharedCentibeats), m_plan.basis);
    bool countsDiffer = false;
    for (int row = 0; row < rows; ++row) {
        const MeetPlan::Row &planned = m_plan.rows.at(row);
        QTreeWidgetItem *item = m_cityRows->topLevelItem(row);
        QStringList cells = cellTexts(planned, m_plan.rows.constFirst(), sharedCount);
        cells[CityColumn] = rowLabel(m_rows.at(row));
        countsDiffer = countsDiffer || !cells.at(CountColumn).isEmpty();
        const QBrush shade = planned.night ? QBrush(Look::nightShade) : QBrush();
        for (int column = 0; column < Columns; ++column) {
            item->setText(column, cells.at(column));
            item->setBackground(column, shade);
            item->setData(column, Qt::AccessibleTextRole, spokenCell(column, cells.at(column)));
        }
        item->setToolTip(CountColumn, countTip(planned, cells.at(CountColumn), sharedCount));
        item->setData(0, Qt::UserRole, row);
        item->setData(0, Qt::AccessibleTextRole, spokenRow(planned));
    }
    m_cityRows->setColumnHidden(CountColumn, !countsDiffer);
    m_removeButton->setEnabled(rows > 1);
    fitRows();
    renewStrips();
}

void MeetWindow::renewStrips()
{
    QList<Overlap::Member> members;
    QStringList labels;
    for (const MeetingRows::Row &row : std::as_const(m_rows)) {
        members.append({row.place, row.hours});
        labels.append(MeetingRows::labelOf(row));
    }
    m_dayLines->fitLabels(labels);
    const DayLine::View view{m_plan.moment, m_dayLines->stripWidth(), m_plan.basis};
    QList<DayLines::Line> lines;
    lines.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        lines.append({labels.at(i), DayLine::stripOf(m_rows.at(i).place, m_rows.at(i).hours,
                                                     labels.at(i), view)});
    const auto span = Overlap::spanAt(members, m_plan.moment);
    std::optional<DayLine::Stretch> everyone;
    if (span)
        everyone = DayLine::Stretch{DayLine::xOf(view, span->start), DayLine::xOf(view, span->end)};
    m_dayLines->showLines(view, lines, everyone);
    m_suitsLabel->setText(span ? Overlap::untilText(*span, m_plan.basis)
                               : u"not a time that suits everyone; F3 goes to the next"_s);
}

void MeetWindow::fitRows()
{
    // The columns fit their texts, the notes take the room left, and a
    // long text scrolls sideways: the window keeps its width.
    for (int column = 0; column < Columns; ++column) {
        if (column != NoteColumn)
            m_cityRows->resizeColumnToContents(column);
    }
}

void MeetWindow::pickMoment(std::int64_t moment)
{
    MeetPlan::Plan picked = m_plan;
    picked.moment = moment;
    m_momentField->setText(MeetPlan::steppedText(picked, 0, 0));
}

void MeetWindow::goToSpan(bool next)
{
    QList<Overlap::Member> members;
    for (const MeetingRows::Row &row : std::as_const(m_rows))
        members.append({row.place, row.hours});
    // The field writes a moment to the hundredth of a beat: a start it
    // shows is within half a hundredth, and is the moment, not the next.
    constexpr std::int64_t halfHundredth = 432;
    const auto start = next ? Overlap::nextStart(members, m_plan.moment + halfHundredth)
                            : Overlap::previousStart(members, m_plan.moment - halfHundredth);
    if (start) {
        pickMoment(*start);
        return;
    }
    const std::int64_t from = next ? m_plan.moment : m_plan.moment - Overlap::searchLength;
    const auto best = Overlap::bestSpan(members, from, from + Overlap::searchLength);
    m_suitsLabel->setText(Overlap::noSpanLine(best, members, m_plan.basis));
}

void MeetWindow::offerRowMenu(const QPoint &at)
{
    QTreeWidgetItem *item = m_cityRows->itemAt(at);
    if (!item)
        return;
    const int row = m_cityRows->indexOfTopLevelItem(item);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"rowMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(u"&Name..."_s, this, [this, row] { askRowName(row); });
    menu->addAction(u"&Working hours..."_s, this, [this, row] { askRowHours(row); });
    menu->popup(m_cityRows->viewport()->mapToGlobal(at));
}

void MeetWindow::askRowName(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    auto *dialog = new QInputDialog(this);
    dialog->setObjectName(u"nameDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFont(font());
    dialog->setWindowTitle(u"Name (Tempelo)"_s);
    dialog->setLabelText(
        u"A person's or a team's name for %1 (empty for none):"_s.arg(m_rows.at(row).place.name));
    dialog->setTextValue(m_rows.at(row).name);
    const Places::Place place = m_rows.at(row).place;
    connect(dialog, &QInputDialog::textValueSelected, this, [this, place](const QString &typed) {
        // The row may have moved while the dialog was open.
        const qsizetype at = places().indexOf(place);
        if (at < 0)
            return;
        m_rows[at].name = MeetingRows::safeName(typed);
        keepPlaces();
        renewRows();
    });
    dialog->open();
}

void MeetWindow::askRowHours(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const MeetingRows::Row &asked = m_rows.at(row);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(u"hoursDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFont(font());
    dialog->setWindowTitle(u"Working hours (Tempelo)"_s);
    const auto timeField = [dialog](const QString &name, int minutes) {
        auto *field = new QTimeEdit(QTime(0, 0).addSecs(minutes % (24 * 60) * 60), dialog);
        field->setObjectName(name);
        field->setDisplayFormat(TimeText::minutesPattern.toString());
        return field;
    };
    auto *startField = timeField(u"startField"_s, asked.hours.startMinutes);
    auto *endField = timeField(u"endField"_s, asked.hours.endMinutes);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    auto *form = new QFormLayout(dialog);
    form->addRow(new QLabel(
        u"By the clock in %1; an end before the start is on the next day."_s.arg(asked.place.name),
        dialog));
    form->addRow(u"&From:"_s, startField);
    form->addRow(u"&Until:"_s, endField);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    const Places::Place place = asked.place;
    connect(dialog, &QDialog::accepted, this, [this, place, startField, endField] {
        const auto hours = WorkingHours::readHours(TimeText::minutes(startField->time()) + u'-' +
                                                   TimeText::minutes(endField->time()));
        const qsizetype at = places().indexOf(place);
        if (!hours || at < 0)
            return;
        m_rows[at].hours = *hours;
        keepPlaces();
        renewRows();
    });
    dialog->open();
}

void MeetWindow::showLength()
{
    m_lengthBeats->setText(
        u"= "_s + Invitation::lengthText(m_lengthField->value()).section(u'(', 1).chopped(1));
}

void MeetWindow::askExportFile()
{
    auto *dialog = new QFileDialog(this, u"Export the invitation (Tempelo)"_s, QString(),
                                   u"iCalendar files (*.ics)"_s);
    dialog->setObjectName(u"exportDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(u"ics"_s);
    // The program's own dialog, as every other of its windows: the same on
    // every desktop, and one a test can drive.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->selectFile(u"meeting.ics"_s);
    connect(dialog, &QFileDialog::fileSelected, this, &MeetWindow::exportInvitation);
    dialog->open();
}

void MeetWindow::exportInvitation(const QString &fileName)
{
    QStringList names;
    for (const MeetingRows::Row &row : std::as_const(m_rows)) {
        if (!row.name.isEmpty())
            names.append(row.name);
    }
    Invitation::Event event =
        Invitation::eventOf(m_plan, m_lengthField->value(), names.join(u", "_s),
                            Invitation::newUid(), nowMilliseconds());
    event.description = MeetingRows::copyLine(m_plan, m_rows);
    QSaveFile file(fileName);
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.write(Invitation::calendarText(event)) >= 0 && file.commit();
    m_exportNote->setText(saved ? u"Saved to %1"_s.arg(fileName)
                                : u"%1 could not be saved: %2"_s.arg(fileName, file.errorString()));
}

void MeetWindow::closeOrDismiss()
{
    // Escape closes the list the user is choosing from first, and only
    // then the window.
    if (QCompleter *completer = m_cityField->completer();
        completer && completer->popup()->isVisible()) {
        completer->popup()->hide();
        return;
    }
    close();
}

QList<Places::Place> MeetWindow::places() const
{
    return MeetingRows::placesOf(m_rows);
}

void MeetWindow::keepPlaces()
{
    m_keeping.write(MeetingRows::savedText(m_rows));
}

Places::Place MeetWindow::savedLocationPlace() const
{
    if (m_location.isKnown() && m_location.offsetMinutes())
        return {m_location.city(), m_location.continent(), {}, m_location.offsetMinutes()};
    // Before a location is chosen, the city Setup offers, by its own clock.
    const auto offered = Places::named(m_location.setupSelection().city);
    return offered ? *offered : Places::Place{u"UTC"_s, QString(), "UTC", 0.0};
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
