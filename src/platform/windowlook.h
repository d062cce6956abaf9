// Small settings the program's windows share: a background colour of their own, and the
// place on the screen where a window first appears.
#pragma once

#include <QColor>

class QWidget;

namespace platform {

// Fills the widget's background with the colour; its children show through where they
// draw none of their own.
void paintBackground(QWidget& widget, const QColor& colour);

// Puts the window's client area in the middle of the primary screen. Called once, before
// the first showing: later showings leave the window where the user put it.
void centreOnScreen(QWidget& window);

}  // namespace platform
