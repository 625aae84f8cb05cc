#include "calculator.h"

#include "form1.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace {

// Limits only what the user types: a text the calculator writes itself,
// such as a four-digit count, is shown whole. (QLineEdit's own maximum
// length would cut it.)
class TypedLengthLimit : public QValidator
{
public:
    TypedLengthLimit(int length, QObject *parent) : QValidator(parent), m_length(length) {}

    State validate(QString &input, int &) const override
    {
        return input.size() <= m_length ? Acceptable : Invalid;
    }

private:
    int m_length;
};

QLineEdit *makeField(const QString &name, const QString &accessibleName, const QString &text,
                     int typedLength, const QRect &place, QWidget *parent)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setAccessibleName(accessibleName);
    field->setValidator(new TypedLengthLimit(typedLength, field));
    field->setGeometry(place);
    return field;
}

QLabel *makeLabel(const QString &name, const QString &caption, const QRect &place, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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

Calculator::Calculator(const Form1 &mainWindow, QWidget *parent)
    : QGroupBox(u"Calculate"_s, parent), m_mainWindow(mainWindow),
      m_fieldCaption(makeLabel(u"Label4"_s, u"Time 24h                   Beats @"_s,
                               Twips::rect(90, 240, 735, 615), this)),
      m_hours(makeField(u"Text1"_s, u"Hours"_s, u"00"_s, 2, Twips::rect(810, 240, 285, 285), this)),
      m_hoursSeparator(makeLabel(u"Label2"_s, u":"_s, Twips::rect(1170, 240, 105, 255), this)),
      m_minutes(
          makeField(u"Text2"_s, u"Minutes"_s, u"00"_s, 2, Twips::rect(1260, 240, 285, 285), this)),
      m_minutesSeparator(makeLabel(u"Label3"_s, u":"_s, Twips::rect(1620, 240, 105, 255), this)),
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
    setGeometry(Twips::rect(2610, 0, 2085, 1335));
    // The caption wraps inside its narrow label: "Time 24h" beside the time
    // fields, "Beats @" pushed down beside the beats field.
    m_fieldCaption->setWordWrap(true);
}

QList<QWidget *> Calculator::tabOrder() const
{
    return {m_hours, m_minutes, m_seconds, m_beats, m_toBeatsButton, m_toTimeButton};
}
