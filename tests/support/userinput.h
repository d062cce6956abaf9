// What a user does with the mouse and the keyboard, delivered as the platform delivers it:
// to the window under the mouse or the window with the focus, through the window system's
// queue, so that the application's event filters, shortcuts, modality and focus take part.
// Nothing here sends an event straight to a widget or calls a slot. Text also arrives the
// other ways a user brings it: the clipboard through Ctrl+V, Shift+Insert or the context
// menu, an input method, and a drop.
//
// Each function fails the current test (and does nothing more) when the input cannot go
// where it is meant to: no window has the focus, or the widget is not on screen.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <optional>

class QWidget;

namespace testsupport {

// ---- the mouse, at a point of a widget (its centre unless given), through its window

void click(QWidget& target, std::optional<QPoint> at = std::nullopt,
           Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
void doubleClick(QWidget& target, std::optional<QPoint> at = std::nullopt);
// Turns the mouse wheel over the widget by notches (positive: away from the user).
void turnWheel(QWidget& target, int notches);
// Right-clicks the widget and chooses the context menu's entry with this text, "&" and
// shortcut left out ("Paste"). Fails the test when the menu has no such enabled entry.
void chooseFromContextMenu(QWidget& target, const QString& entry,
                           std::optional<QPoint> at = std::nullopt);
// A drag in its steps, each at a point of the widget: the button pressed, the mouse moved with
// the button held, the button let go.
void pressMouseButton(QWidget& target, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void moveMouse(QWidget& target, QPoint to);
void releaseMouseButton(QWidget& target, QPoint at, Qt::MouseButton button = Qt::LeftButton);
// The user drags the window by its title bar to a new place: the window manager moves it and
// the window system tells the program where its frame now stands.
void moveWindow(QWidget& window, QPoint topLeft);
// Gives a text box the focus the way a user does: a click at its right end, which leaves the
// cursor after a text that fits. Nothing happens when it has the focus already.
void clickInto(QWidget& box);

// ---- the keyboard, to the window that has the focus

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
// One key at a time, as a keyboard sends them: an ASCII character by its own key, "\n" as
// Enter, any other character as a key press carrying it (no key of QTest's has it).
void typeKeys(const QString& text);
// Every character, ASCII and control characters included, as a key press that carries it and
// names no key, as a device that sends text sends it. A control character sent so inserts
// nothing.
void sendCharacterKeys(const QString& text);
// Selects everything with Ctrl+A, deletes it and types the text.
void retype(const QString& text);

// ---- text from elsewhere, into the widget with the focus

// Puts the text on the clipboard and presses Ctrl+V.
void paste(const QString& text);
// Puts the text on the clipboard and presses Shift+Insert.
void pasteWithShiftInsert(const QString& text);
// Puts the text on the clipboard and chooses Paste from the box's context menu.
void pasteFromContextMenu(QWidget& box, const QString& text);
// An input method commits the text at once; it gives it to the focus object, as the
// platform's input context does.
void commitFromInputMethod(const QString& text);
// An input method composes "pinyin" first, then commits the text in its place.
void composeAndCommit(const QString& text);
// One step of an input method at work: what it is composing now, drawn in the box with the
// cursor after it (empty: the composition ends), and what it commits with this step.
void composeFromInputMethod(const QString& composing, const QString& commit = {});
// Another program's text dragged over the widget and dropped at a point of it.
void dropText(QWidget& target, const QString& text, std::optional<QPoint> at = std::nullopt);

// ---- the same into a given box: each clicks into it first (clickInto), as a user would

void typeKeys(QWidget& box, const QString& text);
void sendCharacterKeys(QWidget& box, const QString& text);
void retype(QWidget& box, const QString& text);
void paste(QWidget& box, const QString& text);
void commitFromInputMethod(QWidget& box, const QString& text);
void composeAndCommit(QWidget& box, const QString& text);

}  // namespace testsupport
