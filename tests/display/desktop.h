// What a user at the display sees and does, through xdotool: which windows are up, by name;
// clicks at places in a window's client area; keys and typing to the window that has the
// focus, after giving it the focus as a user would. Input is real X input (XTest): it passes
// through the server, the window manager, the program's modality and its focus like a user's.
// The waits poll with a timeout and say false (or nothing) when the time runs out.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "xsession.h"

namespace display {

// Long enough for a program to start or a box to come on a machine busy with other tests.
constexpr int kWindowTimeoutMs = 15000;

class Desktop {
public:
    explicit Desktop(const XSession& session) : session_(session) {}

    // The visible windows whose whole name matches the pattern (an extended regular
    // expression), in the order xdotool finds them.
    std::vector<WindowId> windows(const QString& namePattern) const;
    // The first visible window so named that is not among `known`.
    std::optional<WindowId> waitForWindow(const QString& namePattern,
                                          int timeoutMs = kWindowTimeoutMs,
                                          const std::set<WindowId>& known = {}) const;
    bool waitUntilGone(WindowId window, int timeoutMs = kWindowTimeoutMs) const;
    bool isVisible(WindowId window) const;
    // The visible windows of a process, named or not (a menu has no name).
    std::set<WindowId> windowsOf(qint64 processId) const;
    // The first visible window of the process that is not among `known`.
    std::optional<WindowId> waitForWindowOf(qint64 processId, const std::set<WindowId>& known,
                                            int timeoutMs = kWindowTimeoutMs) const;

    enum class Button { Left = 1, Middle = 2, Right = 3 };
    // A click at a place in the window's client area.
    void click(WindowId window, QPoint place, Button button = Button::Left) const;
    // Moves the pointer to a place in the window's client area; with press() and release() of
    // the left button, the steps of a drag.
    void moveTo(WindowId window, QPoint place) const;
    void press() const;
    void release() const;

    // Gives the window the focus and presses the keys there, one after the other, as
    // xdotool names them ("Return", "alt+F4").
    void keys(WindowId window, const QStringList& keys) const;
    // Presses the keys where the focus is: in a menu, which takes the keyboard while it is up.
    void keysToFocus(const QStringList& keys) const;
    // Types the text into the focused window.
    void type(const QString& text) const;

    // The visible windows that have a name, a line each: id and name.
    std::string describeWindows() const;
    const XSession& session() const { return session_; }

private:
    QString xdotool(const QStringList& arguments, int* exitCode = nullptr) const;
    QPoint onScreen(WindowId window, QPoint place) const;

    const XSession& session_;
};

}  // namespace display
