#pragma once

#include <QValidator>

// Limits only what the user types: a text the calculator writes itself,
// such as a four-digit count, is shown whole, and the user may shorten it
// but never type it longer. (QLineEdit's own maximum length would cut the
// written text.)
class TypedLengthLimit : public QValidator
{
public:
    TypedLengthLimit(qsizetype limit, QObject *parent)
        : QValidator(parent), m_limit(limit), m_allowed(limit)
    {
    }

    // Before the calculator writes a text of that length.
    void allowWritten(qsizetype length) const;

    State validate(QString &input, int &) const override;

private:
    qsizetype m_limit;
    mutable qsizetype m_allowed;
};
