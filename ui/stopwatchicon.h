#pragma once

#include <QIcon>
#include <QPixmap>

// The program's stopwatch: a white face with red hour marks, black hands and
// a red second hand, in a grey case with a crown and two side buttons. Drawn
// in the sixteen colours of a classic desktop palette, crisp at 16 and 32
// pixels.
QPixmap stopwatchPixmap(int size);
QIcon stopwatchIcon();
