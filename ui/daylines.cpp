/*
 * Draws a stack of day strips on one shared time scale and turns the mouse on them into signals.
 * The owner calls fitLabels first, works out its lines for the stripWidth that results, then hands
 * them to showLines, which stores the shared view and repaints the strips. A click, drag or wheel
 * turn changes nothing here: it goes from the strip through pickAt or stepBy out as a signal, and
 * the picture moves when showLines is called again.
 */
#include "daylines.h"

#include "look.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Working hours in a quiet green, the span that suits everyone over them.
const QColor workingTint(206, 234, 200);
// Translucent, with an alpha of 70 out of 255, so the night and working colours still show
// through.
const QColor everyoneShade(60, 160, 60, 70);
const QColor momentColour(200, 30, 30);
const QColor tickColour(120, 120, 120);

} // namespace

// One city's strip: its label at the left, its day to the right.
class DayStrip : public QWidget
{
public:
    DayStrip(DayLines &lines) : QWidget(&lines), m_lines(lines)
    {
        setObjectName(u"dayStrip"_s);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void showLine(const DayLines::Line &line)
    {
        m_line = line;
        // The strip is painted by hand, so a screen reader has only this text to go by.
        setAccessibleName(line.strip.spoken);
        update();
    }

    // Two text rows and 4 pixels: the hour figures above, the bar below. With a font 16 high the
    // strip is 36, and its bar starts at 16 and is 18 high.
    QSize sizeHint() const override { return {200, fontMetrics().height() * 2 + 4}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int left = m_lines.stripLeft();
        const int labelHeight = fontMetrics().height();
        const QRectF bar(left, labelHeight, width() - left, height() - labelHeight - 2);
        const auto shadeStretch = [&](const DayLine::Stretch &stretch, const QColor &colour,
                                      QRectF in) {
            painter.fillRect(
                QRectF(left + stretch.from, in.top(), stretch.to - stretch.from, in.height()),
                colour);
        };
        painter.fillRect(bar, palette().base());
        for (const DayLine::Stretch &stretch : m_line.strip.night)
            shadeStretch(stretch, Look::nightShade, bar);
        for (const DayLine::Stretch &stretch : m_line.strip.working)
            shadeStretch(stretch, workingTint, bar);
        // Fills the strip's whole height, not just the bar; as the layout leaves no gap between
        // strips, the span reads as one band across all cities.
        if (m_lines.m_everyone)
            shadeStretch(*m_lines.m_everyone, everyoneShade, rect());
        painter.setPen(palette().color(QPalette::WindowText));
        const QString label = fontMetrics().elidedText(m_line.label, Qt::ElideRight, left - 6);
        painter.drawText(QRectF(2, 0, left - 4, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        // As many hours labelled as their texts leave room for: every
        // hour, or every second, third or sixth.
        const double hourWidth = m_lines.stripWidth() / 24.0;
        const double textWidth = fontMetrics().horizontalAdvance(u"00"_s) + 4;
        // With 240 pixels for the day an hour has 10; if a text needs 18, step 1 fails and step 2
        // gives 20, so even hours are labelled. If no step fits, 12 remains.
        int every = 1;
        for (const int step : {1, 2, 3, 6, 12}) {
            every = step;
            if (hourWidth * step >= textWidth)
                break;
        }
        for (const DayLine::HourMark &mark : m_line.strip.hours) {
            const double x = left + mark.x;
            painter.setPen(tickColour);
            painter.drawLine(QPointF(x, bar.top()), QPointF(x, bar.top() + bar.height() / 3));
            if (mark.hour % every != 0)
                continue;
            const QString text = QString::number(mark.hour).rightJustified(2, u'0');
            const double half = fontMetrics().horizontalAdvance(text) / 2.0;
            // A figure that would run into the label column or past the right edge is left out;
            // its tick is already drawn.
            if (x - half < left || x + half > width())
                continue;
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(QPointF(x - half, fontMetrics().ascent()), text);
        }
        // Taken from the shared view, not from this city's line, so the red line stands at the
        // same x in every strip.
        const double momentX = left + DayLine::xOf(m_lines.m_view, m_lines.m_view.moment);
        painter.setPen(QPen(momentColour, 2));
        painter.drawLine(QPointF(momentX, 0), QPointF(momentX, height()));
    }

    void mousePressEvent(QMouseEvent *event) override { pick(event); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() & Qt::LeftButton)
            pick(event);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        const int direction = event->angleDelta().y() > 0 ? 1 : -1;
        // A purely sideways scroll has no vertical part, and would otherwise count as a step back.
        if (event->angleDelta().y() == 0)
            return;
        m_lines.stepBy(direction * (event->modifiers() & Qt::ShiftModifier ? 10 : 1));
        event->accept();
    }

private:
    void pick(QMouseEvent *event)
    {
        // Measured from the strip's start, as momentAt expects; presses and drags over the label
        // column pick nothing.
        if (event->buttons() & Qt::LeftButton && event->position().x() >= m_lines.stripLeft())
            m_lines.pickAt(event->position().x() - m_lines.stripLeft());
    }

    DayLines &m_lines;
    DayLines::Line m_line;
};

DayLines::DayLines(QWidget *parent) : QWidget(parent), m_strips(new QVBoxLayout(this))
{
    setObjectName(u"dayLines"_s);
    setAccessibleName(u"Day lines"_s);
    m_strips->setContentsMargins(0, 0, 0, 0);
    m_strips->setSpacing(0);
    m_strips->addStretch(1);
}

void DayLines::showLines(const DayLine::View &view, const QList<Line> &lines,
                         const std::optional<DayLine::Stretch> &everyone)
{
    m_view = view;
    m_everyone = everyone;
    // The last layout item is the stretch, hence the count less one. Strips are reused for
    // whatever line comes at their place, so an unchanged number of lines deletes none, not even
    // during a drag. takeAt gives up the item, and the widget must be deleted separately.
    while (m_strips->count() - 1 > lines.size()) {
        QLayoutItem *item = m_strips->takeAt(0);
        delete item->widget();
        delete item;
    }
    while (m_strips->count() - 1 < lines.size())
        m_strips->insertWidget(m_strips->count() - 1, new DayStrip(*this));
    for (qsizetype i = 0; i < lines.size(); ++i)
        static_cast<DayStrip *>(m_strips->itemAt(int(i))->widget())->showLine(lines[i]);
}

// At a width of 400, a longest label of 150 asks for 158 but gets 100, and is elided when painted.
// Eight average characters are allowed even where a quarter of the width is less. Nothing is
// repainted or signalled here.
void DayLines::fitLabels(const QStringList &labels)
{
    int widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, fontMetrics().horizontalAdvance(label));
    // The labels' column as wide as the longest, within a quarter of the
    // width, so that the strips keep the most of it.
    m_labelWidth =
        std::min(widest + 8, std::max(width() / 4, fontMetrics().averageCharWidth() * 8));
}

double DayLines::stripWidth() const
{
    // At least 1, so that a scale worked out from it never has a zero or negative width.
    return std::max(1, width() - m_labelWidth);
}

void DayLines::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The stretches and hour marks are held in pixels for the old width, so the owner has to work
    // them out afresh.
    Q_EMIT widthChanged();
}

void DayLines::pickAt(double x)
{
    Q_EMIT momentPicked(DayLine::momentAt(m_view, x));
}

void DayLines::stepBy(int beats)
{
    Q_EMIT beatsStepped(beats);
}
