// The Meet window's day lines: a strip for each city showing its day
// around the moment, night shaded, its working hours tinted, its hours
// labelled, every strip on the same instants so that the moment's line
// runs straight down through all of them, and the span that suits
// everyone shaded across. A click or a drag on a strip picks a moment; the
// wheel steps a beat, with Shift ten. Each strip is a widget of its own, so
// that a screen reader reads each one's text.
#pragma once

#include "dayline.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <optional>

class QVBoxLayout;

// The object names: dayLines, and dayStrip for each strip.
class DayLines : public QWidget
{
    Q_OBJECT

public:
    explicit DayLines(QWidget *parent = nullptr);

    // The strips of the cities, each under its label, the span that suits
    // everyone where there is one.
    struct Line
    {
        QString label;
        DayLine::Strip strip;
    };
    void showLines(const DayLine::View &view, const QList<Line> &lines,
                   const std::optional<DayLine::Stretch> &everyone);

    // Sizes the labels' column for the labels the strips will show; asked
    // first, for stripWidth to be the width the view is worked out for.
    void fitLabels(const QStringList &labels);
    // The width the strips are drawn in, for the view the window asks for:
    // the widget's less the labels' column.
    double stripWidth() const;
    // Where the strips begin, right of the labels.
    int stripLeft() const { return m_labelWidth; }
    const DayLine::View &view() const { return m_view; }

Q_SIGNALS:
    // A click or a drag picked a moment, in milliseconds since the epoch.
    void momentPicked(std::int64_t moment);
    // The wheel stepped so many beats.
    void beatsStepped(int beats);
    // The width changed: the view is to be drawn anew.
    void widthChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class DayStrip;
    void pickAt(double x);
    void stepBy(int beats);

    QVBoxLayout *m_strips;
    DayLine::View m_view;
    std::optional<DayLine::Stretch> m_everyone;
    int m_labelWidth = 0;
};
