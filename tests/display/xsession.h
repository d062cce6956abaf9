// The X display the display tests run on: an Xvfb of its own on a free display number,
// openbox on it (frames, focus, stay-on-top, Alt+F4), and a private runtime folder. Started
// once for the whole run; the object's end stops both. Besides, a connection of the test's
// own to the display for what xdotool does not tell right: where a window's client area lies
// on the screen (xdotool getwindowgeometry adds the frame's offset to it under openbox) and
// the pixels it shows. Starting throws with the servers' output when either does not come up;
// a window that is gone gives an empty picture and no place rather than ending the test.
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>

#include <optional>

#include "tempdir.h"

struct _XDisplay;

namespace display {

// An X window, as xdotool prints it.
using WindowId = unsigned long;

class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // For every process a test starts on the display: DISPLAY, Qt on X (not offscreen), and
    // the private runtime folder.
    const QProcessEnvironment& environment() const { return environment_; }

    // True while the window is mapped and its parents too: on the screen, if perhaps covered.
    bool isViewable(WindowId window) const;
    // The client area's top left corner on the screen; nothing for a window that is gone.
    std::optional<QPoint> origin(WindowId window) const;
    // What the window shows, as the screen shows it; a null image for a window not shown.
    QImage grab(WindowId window) const;
    // The whole screen.
    QImage grabScreen() const;

private:
    void startServer();
    void startWindowManager();
    void stop();

    testsupport::TempDir runtime_;
    QProcess server_;
    QProcess windowManager_;
    _XDisplay* connection_ = nullptr;
    QProcessEnvironment environment_;
};

}  // namespace display
