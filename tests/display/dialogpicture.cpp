/*
 * Scans the picture's pixels twice: by rows from the bottom edge up to find a band, then by
 * columns across that band to split it into rectangles. Any colour not exactly equal to the
 * background counts as something.
 */
#include "dialogpicture.h"

namespace display {

namespace {

bool rowHoldsSomething(const QImage& picture, int y, QRgb background) {
    for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, y) != background) {
            return true;
        }
    }
    return false;
}

bool columnHoldsSomething(const QImage& picture, int x, int top, int bottom, QRgb background) {
    for (int y = top; y <= bottom; ++y) {
        if (picture.pixel(x, y) != background) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<QRect> buttonsAlongBottom(const QImage& dialog) {
    if (dialog.isNull()) {
        return {};
    }
    const QRgb background = dialog.pixel(0, dialog.height() - 1);
    int bottom = dialog.height() - 1;
    // In a picture of one colour this ends at -1, and the empty result is returned below.
    while (bottom >= 0 && !rowHoldsSomething(dialog, bottom, background)) {
        --bottom;
    }
    int top = bottom;
    while (top > 0 && rowHoldsSomething(dialog, top - 1, background)) {
        --top;
    }
    std::vector<QRect> buttons;
    if (bottom < 0) {
        return buttons;
    }
    int left = -1;
    // Goes one column past the edge to close a run that touches it.
    for (int x = 0; x <= dialog.width(); ++x) {
        const bool holds =
            x < dialog.width() && columnHoldsSomething(dialog, x, top, bottom, background);
        if (holds && left < 0) {
            left = x;
        } else if (!holds && left >= 0) {
            // Both corners belong to the rectangle: columns 3 to 6 close at x = 7 and give a width
            // of 4.
            buttons.emplace_back(QPoint(left, top), QPoint(x - 1, bottom));
            left = -1;
        }
    }
    return buttons;
}

}  // namespace display
