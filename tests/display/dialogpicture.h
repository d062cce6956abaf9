// The buttons along the bottom of a dialog, found in its picture as a user finds them: where
// the style's margins, the font and the captions' widths have put them, without assuming any
// of these. The lowest band of rows holding anything other than the dialog's background (its
// colour at the bottom left corner) is the row of buttons; in it, each run of columns holding
// something is a button.
#pragma once

#include <QImage>
#include <QRect>

#include <vector>

namespace display {

// Left to right; none in a picture not yet painted or of a single colour.
std::vector<QRect> buttonsAlongBottom(const QImage& dialog);

}  // namespace display
