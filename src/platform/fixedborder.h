// The fixed border of the program's windows: the user cannot resize them by dragging, and the
// window keeps the client size its design gives it. A window with a maximise button can still
// be maximised where the platform's window managers allow it (the window then lays its panes
// out larger, and restoring brings back the design's size).
#pragma once

#include <QSize>

class QWidget;

namespace platform {

// Called once, after the window's flags are set and before it is first shown.
void fixBorder(QWidget& window, QSize clientSize);

}  // namespace platform
