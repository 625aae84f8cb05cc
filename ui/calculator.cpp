#include "calculator.h"

#include "fitfont.h"
#include "look.h"
#include "spacedcaption.h"
#include "twips.h"
#include "typedlengthlimit.h"
#include "zoneholder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// The width a field has for its text: inside its frame, less the small
// margin a line edit keeps on either side and the room for the cursor.
qreal textRoom(const QLineEdit *field)
{
    constexpr int lineEditMargin = 2;
    constexpr int cursorWidth = 1;
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    const QMargins margins = field->textMargins();
    return field->width() - 2 * frame - 2 * lineEditMargin - cursorWidth - margins.left() -
           margins.right();
}

QLineEdit *makeField(const QString &name, const QString &accessibleName, const QString &text,
                     int typedLength, const QRect &place, QWidget *parent)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setAccessibleName(accessibleName);
    field->setValidator(new TypedLengthLimit(typedLength, field));
    field->setGeometry(place);
    // A text longer than the field was made for, such as a four-digit count,
    // is shown whole in a smaller font rather than scrolled out of sight.
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &current) {
        field->setFont(fittedFont(Look::dialogFont(), current, textRoom(field)));
    });
    return field;
}

// The ":" between two time fields, level with the digits in them.
QLabel *makeSeparator(const QString &name, const QRect &place, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral(":"), parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton *makeButton(const QString &name, const QString &caption, const QRect &place,
                        QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    // Enter presses the focused button; no button is a default one.
    button->setAutoDefault(true);
    return button;
}

} // namespace

Calculator::Calculator(const ZoneHolder &zone, Clock::Source clock, QWidget *parent)
    : ClassicFrame(u"Calculate"_s, parent), m_zone(zone), m_clock(std::move(clock)),
      m_fieldCaption(new SpacedCaption(u"Time 24h                   Beats @"_s, this)),
      m_hours(makeField(u"Text1"_s, u"Hours"_s, u"00"_s, 2, Twips::rect(810, 240, 285, 285), this)),
      m_hoursSeparator(makeSeparator(u"Label2"_s, Twips::rect(1170, 240, 105, 255), this)),
      m_minutes(
          makeField(u"Text2"_s, u"Minutes"_s, u"00"_s, 2, Twips::rect(1260, 240, 285, 285), this)),
      m_minutesSeparator(makeSeparator(u"Label3"_s, Twips::rect(1620, 240, 105, 255), this)),
      m_seconds(
          makeField(u"Text3"_s, u"Seconds"_s, u"00"_s, 2, Twips::rect(1710, 240, 285, 285), this)),
      m_beats(
          makeField(u"Text4"_s, u"Beats"_s, u"000"_s, 3, Twips::rect(810, 600, 375, 285), this)),
      m_toBeatsButton(
          makeButton(u"Command3"_s, u"&Time -> B"_s, Twips::rect(90, 960, 915, 255), this)),
      m_toTimeButton(
          makeButton(u"Command5"_s, u"&Beats -> T"_s, Twips::rect(1080, 960, 915, 255), this))
{
    setObjectName(u"Frame2"_s);
    // The fields were measured for the dialog's font, wherever the frame is.
    setFont(Look::dialogFont());
    setGeometry(Twips::rect(2610, 0, 2085, 1335));
    // The caption wraps inside its narrow label: "Time 24h" beside the time
    // fields, "Beats @" pushed down beside the beats field.
    m_fieldCaption->setObjectName(u"Label4"_s);
    m_fieldCaption->setGeometry(Twips::rect(90, 240, 735, 615));

    connect(m_toBeatsButton, &QPushButton::clicked, this, &Calculator::onCommand3Click);
    connect(m_toTimeButton, &QPushButton::clicked, this, &Calculator::onCommand5Click);
}

void Calculator::onCommand3Click()
{
    showResult(Calculation::timeToBeats(fields(), m_zone.text(), m_clock().shiftsOfDay()));
}

void Calculator::onCommand5Click()
{
    showResult(Calculation::beatsToTime(fields(), m_zone.text(), m_clock().shiftsOfDay()));
}

Calculation::Fields Calculator::fields() const
{
    return {m_hours->text(), m_minutes->text(), m_seconds->text(), m_beats->text()};
}

void Calculator::showResult(const std::optional<Calculation::Fields> &result)
{
    if (!result)
        return;
    const std::pair<QLineEdit *, QString> writes[] = {{m_hours, result->hours},
                                                      {m_minutes, result->minutes},
                                                      {m_seconds, result->seconds},
                                                      {m_beats, result->beats}};
    for (const auto &[field, text] : writes) {
        if (field->text() == text)
            continue;
        if (const auto *limit = dynamic_cast<const TypedLengthLimit *>(field->validator()))
            limit->allowWritten(text.size());
        field->setText(text);
    }
}

QList<QWidget *> Calculator::tabOrder() const
{
    return {m_hours, m_minutes, m_seconds, m_beats, m_toBeatsButton, m_toTimeButton};
}
