#include "fixedborder.h"

#include <QWidget>

namespace platform {

// X11 window managers offer no maximise for a window that cannot be resized, and they have
// no other way to stop a drag of the border: the size is fixed, and the button goes with it.
void fixBorder(QWidget& window, QSize clientSize) {
    window.setFixedSize(clientSize);
}

}  // namespace platform
