// One field of the calculator: the user may type only a few characters into
// it, but a text the calculator writes itself, such as a four-digit count,
// is shown whole, in a font just small enough to fit.
#pragma once

#include <QLineEdit>

class CalculatorField : public QLineEdit
{
    Q_OBJECT

public:
    CalculatorField(const QString &text, qsizetype typedLength, QWidget *parent);

    // Shows a text the calculator wrote, however long; the user may shorten
    // it, but never type it longer.
    void showText(const QString &text);

private:
    class TypedLengthLimit;

    void fitFont(const QString &text);
    qreal textRoom() const;

    TypedLengthLimit *m_limit;
};
