// What the program's three windows share in their look: a name, a caption and an icon, the
// title-bar buttons, a fixed border round the design's client size, the Song font, a
// background colour of their own, and the place on the screen where each first appears.
#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace platform {

struct WindowLook {
    QString name;  // the window's design name, its object name
    QString caption;
    QString icon;  // a picture among the program's resources
    Qt::WindowFlags flags;
    QSize clientSize;
    QColor background;
    // Where the window first appears; none: centred on the screen.
    std::optional<QPoint> position;
};

void applyWindowLook(QWidget& window, const WindowLook& look);

// Fills the widget's background with the colour; its children show through where they
// draw none of their own.
void paintBackground(QWidget& widget, const QColor& colour);

// Puts the window's client area in the middle of the primary screen. Called once, before
// the first showing: later showings leave the window where the user put it.
void centreOnScreen(QWidget& window);

}  // namespace platform
