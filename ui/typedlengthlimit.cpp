/*
 * Refuses text longer than an allowance that never falls below the limit.
 */
#include "typedlengthlimit.h"

#include <algorithm>

void TypedLengthLimit::allowWritten(qsizetype length) const
{
    m_allowed = std::max(m_limit, length);
}

QValidator::State TypedLengthLimit::validate(QString &input, int &) const
{
    // With limit 2 and 4 written, accepting 3 characters makes 4 Invalid.
    if (input.size() > m_allowed)
        return Invalid;
    // What the user shortened stays short.
    m_allowed = std::max(m_limit, input.size());
    return Acceptable;
}
