#include "calculatorfield.h"

#include "look.h"

#include <QStyle>
#include <QValidator>

#include <algorithm>

// Limits only what the user types. (QLineEdit's own maximum length would
// cut the texts the calculator writes.)
class CalculatorField::TypedLengthLimit : public QValidator
{
public:
    TypedLengthLimit(qsizetype limit, QObject *parent)
        : QValidator(parent), m_limit(limit), m_allowed(limit)
    {
    }

    // Before the calculator writes a text of that length.
    void allowWritten(qsizetype length) { m_allowed = std::max(m_limit, length); }

    State validate(QString &input, int &) const override
    {
        if (input.size() > m_allowed)
            return Invalid;
        // What the user shortened stays short.
        m_allowed = std::max(m_limit, input.size());
        return Acceptable;
    }

private:
    qsizetype m_limit;
    mutable qsizetype m_allowed;
};

CalculatorField::CalculatorField(const QString &text, qsizetype typedLength, QWidget *parent)
    : QLineEdit(text, parent), m_limit(new TypedLengthLimit(typedLength, this))
{
    setValidator(m_limit);
    // A text longer than the field was made for is shown whole in a smaller
    // font rather than scrolled out of sight, whoever wrote it.
    connect(this, &QLineEdit::textChanged, this, &CalculatorField::fitFont);
}

void CalculatorField::showText(const QString &text)
{
    if (this->text() == text)
        return;
    m_limit->allowWritten(text.size());
    setText(text);
}

void CalculatorField::fitFont(const QString &text)
{
    setFont(Look::fittedFont(Look::dialogFont(), text, textRoom()));
}

// The width the field has for its text: inside its frame, less the small
// margin a line edit keeps on either side and the room for the cursor.
qreal CalculatorField::textRoom() const
{
    constexpr int lineEditMargin = 2;
    constexpr int cursorWidth = 1;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const QMargins margins = textMargins();
    return width() - 2 * frame - 2 * lineEditMargin - cursorWidth - margins.left() -
           margins.right();
}
