// The program's Song (Ming) face at 12 pixels, with the Chinese faces to fall back on where
// the first is missing. A missing face is not a failure: the font system picks the next one.
// On a screen of about one device pixel to the pixel, a Song face's strokes are one pixel wide
// and are drawn without anti-aliasing, crisp and in the text's own colour, as the face is made
// to be shown at that size; at 1.5 times and more they are drawn smooth.
#pragma once

#include <QFont>

namespace platform {

QFont songFont(qreal devicePixelRatio);

}  // namespace platform
