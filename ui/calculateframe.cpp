/*
 * Lays out a time row, a beats field and two buttons, and converts one way or the other on a
 * click. Either button gathers all four field texts, passes them to Calculation with the offset,
 * the day's shifts and the basis, and writes the answer back into the same fields. No result is
 * kept elsewhere, so a second click works from what the first one wrote. The location and the
 * basis are held by reference and must outlive the frame.
 */
#include "calculateframe.h"

#include "calculatorfield.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "look.h"
#include "spacedcaption.h"
#include "twips.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// typedLength limits typing alone; a longer calculated text still goes in through showText.
CalculatorField *makeField(const QString &name, const QString &accessibleName, const QString &text,
                           qsizetype typedLength, const QRect &place, QWidget *parent)
{
    auto *field = new CalculatorField(text, typedLength, parent);
    field->setObjectName(name);
    field->setAccessibleName(accessibleName);
    field->setGeometry(place);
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

} // namespace

CalculateFrame::CalculateFrame(const CurrentLocation &location, const CurrentBasis &basis,
                               Clock::Source clock, QWidget *parent)
    : ClassicFrame(u"Calculate"_s, parent), m_location(location), m_basis(basis),
      m_clock(std::move(clock)),
      m_fieldCaption(new SpacedCaption(u"Time 24h                   Beats @"_s, this)),
      m_hours(makeField(u"hoursField"_s, u"Hours"_s, u"00"_s, 2, Twips::rect(810, 240, 285, 285),
                        this)),
      m_hoursSeparator(makeSeparator(u"hoursSeparator"_s, Twips::rect(1170, 240, 105, 255), this)),
      m_minutes(makeField(u"minutesField"_s, u"Minutes"_s, u"00"_s, 2,
                          Twips::rect(1260, 240, 285, 285), this)),
      m_minutesSeparator(
          makeSeparator(u"minutesSeparator"_s, Twips::rect(1620, 240, 105, 255), this)),
      m_seconds(makeField(u"secondsField"_s, u"Seconds"_s, u"00"_s, 2,
                          Twips::rect(1710, 240, 285, 285), this)),
      m_beats(makeField(u"beatsField"_s, u"Beats"_s, u"000"_s, 3, Twips::rect(810, 600, 375, 285),
                        this)),
      m_toBeatsButton(Look::pushButton(u"toBeatsButton"_s, u"&Time -> B"_s,
                                       Twips::rect(90, 960, 915, 255), this)),
      m_toTimeButton(Look::pushButton(u"toTimeButton"_s, u"&Beats -> T"_s,
                                      Twips::rect(1080, 960, 915, 255), this))
{
    setObjectName(u"calculateFrame"_s);
    // The fields were measured for the dialog's font, wherever the frame is.
    setFont(Look::dialogFont());
    setGeometry(Twips::rect(2610, 0, 2085, 1335));
    // The caption wraps inside its narrow label: "Time 24h" beside the time
    // fields, "Beats @" pushed down beside the beats field.
    m_fieldCaption->setObjectName(u"fieldCaption"_s);
    // Reaches from 240 down to 855, past the time row at 240 and into the beats row at 600. Its
    // right edge, 825, runs 15 under the fields that start at 810; they are made after it, so they
    // lie on top.
    m_fieldCaption->setGeometry(Twips::rect(90, 240, 735, 615));

    connect(m_toBeatsButton, &QPushButton::clicked, this, &CalculateFrame::convertTimeToBeats);
    connect(m_toTimeButton, &QPushButton::clicked, this, &CalculateFrame::convertBeatsToTime);
}

void CalculateFrame::convertTimeToBeats()
{
    // Offset, clock and basis are read at the click, so a change since the frame was made counts
    // without any signal to this frame.
    showResult(Calculation::timeToBeats(fields(), m_location.offsetMinutes(),
                                        m_clock().shiftsOfDay(), m_basis.basis()));
}

void CalculateFrame::convertBeatsToTime()
{
    showResult(Calculation::beatsToTime(fields(), m_location.offsetMinutes(),
                                        m_clock().shiftsOfDay(), m_basis.basis()));
}

Calculation::Fields CalculateFrame::fields() const
{
    return {m_hours->text(), m_minutes->text(), m_seconds->text(), m_beats->text()};
}

void CalculateFrame::showResult(const std::optional<Calculation::Fields> &result)
{
    // Without a result nothing is written, and the user's own entries stay for correction.
    if (!result)
        return;
    m_hours->showText(result->hours);
    m_minutes->showText(result->minutes);
    m_seconds->showText(result->seconds);
    // showText widens the typing limit before it writes, so a count of four digits goes whole into
    // this field made for three.
    m_beats->showText(result->beats);
}

QList<QWidget *> CalculateFrame::tabOrder() const
{
    return {m_hours, m_minutes, m_seconds, m_beats, m_toBeatsButton, m_toTimeButton};
}
