#pragma once

#include <QLabel>

class QFontMetricsF;

// A caption that wraps like a typewriter: spaces take room like any other
// character, so a run of spaces carries the words behind it down to a lower
// line instead of hanging off the end of the first one.
class SpacedCaption : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList lines(const QFontMetricsF &metrics, qreal width) const;
};
