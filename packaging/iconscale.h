// The program's picture at an icon's size, for the icon theme and the Windows icon alike.
#pragma once

#include <QImage>

// A whole multiple of the picture repeats its pixels, so that the small drawing stays sharp;
// any other size is scaled smoothly.
inline QImage scaledIcon(const QImage& picture, int size) {
    const bool wholeMultiple = size % picture.width() == 0 && size % picture.height() == 0;
    return picture.scaled(size, size, Qt::IgnoreAspectRatio,
                          wholeMultiple ? Qt::FastTransformation : Qt::SmoothTransformation);
}
