#pragma once

#include <QGroupBox>

// A group frame in the classic manner: an etched line whose top runs
// through the middle of the caption, so that controls placed just below the
// caption sit clear of it. (Fusion draws the line below the caption, where
// it would run behind the first row.) Drawn by hand rather than by a style
// sheet, which would cost the whole program more memory than both windows.
class ClassicFrame : public QGroupBox
{
public:
    ClassicFrame(const QString &caption, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
