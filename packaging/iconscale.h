// The program's picture at an icon's size, for the icon theme and the Windows icon alike, and
// the sizes asked for.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

// A whole multiple of the picture repeats its pixels, so that the small drawing stays sharp;
// any other size is scaled smoothly.
inline QImage scaledIcon(const QImage& picture, int size) {
    const bool wholeMultiple = size % picture.width() == 0 && size % picture.height() == 0;
    return picture.scaled(size, size, Qt::IgnoreAspectRatio,
                          wholeMultiple ? Qt::FastTransformation : Qt::SmoothTransformation);
}

// An icon size given on the command line: a whole number of pixels from 1 to `largest`.
inline std::optional<int> parseIconSize(const char* text, int largest) {
    bool isNumber = false;
    const int size = QString::fromLocal8Bit(text).toInt(&isNumber);
    if (!isNumber || size < 1 || size > largest) {
        return std::nullopt;
    }
    return size;
}
