/*
 * Turns a test's wish, such as a click on a widget or a text typed, into input for a window. Mouse
 * functions find the surface a user would point at, translate the point into window coordinates
 * with windowPoint and hand it to QTest or the window system interface; key functions look up the
 * focus window for each key. Both lookups fail the test themselves and return nothing, so callers
 * just skip the input. Input methods are the exception to the window route: their events go to the
 * focus object. The overloads that take a box first give it the focus with clickInto and then call
 * the plain ones.
 */
#include "userinput.h"

#include <gtest/gtest.h>

#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace testsupport {

namespace {

// The surface a user points at: a scroll area's viewport rather than its frame.
QWidget& pointedSurface(QWidget& target) {
    auto* area = qobject_cast<QAbstractScrollArea*>(&target);
    return area != nullptr ? *area->viewport() : target;
}

// The window the widget is shown in and the point of it in that window's coordinates; none,
// after failing the test, when the widget is not on screen.
struct WindowPoint {
    QWindow* window = nullptr;
    QPoint point;
};

std::optional<WindowPoint> windowPoint(QWidget& target, std::optional<QPoint> at) {
    QWidget* top = target.window();
    QWindow* window = top->windowHandle();
    // A window can be visible to Qt before it is exposed, that is, really shown; input sent in
    // between would not match what a user can do.
    if (!target.isVisible() || window == nullptr || !window->isExposed()) {
        ADD_FAILURE() << "the user cannot point at " << target.objectName().toStdString()
                      << ": it is not on screen";
        return std::nullopt;
    }
    // QTest's window functions want window coordinates. A widget of 100 by 30 placed at (10, 20)
    // in its window has its centre at (49, 14), which becomes (59, 34).
    return WindowPoint{window, target.mapTo(top, at.value_or(target.rect().center()))};
}

QWindow* focusWindow() {
    QWindow* window = QGuiApplication::focusWindow();
    if (window == nullptr) {
        ADD_FAILURE() << "no window has the focus: the keys go nowhere";
    }
    return window;
}

// The entry's text as a menu shows it, without its "&" and its shortcut.
QString entryText(const QAction& action) {
    QString text = action.text();
    // "&Paste\tCtrl+V" is cut at the tab to "&Paste", and the next line makes it "Paste"; a text
    // without a tab is kept whole.
    text = text.left(text.indexOf(u'\t') < 0 ? text.size() : text.indexOf(u'\t'));
    return text.remove(u'&');
}

void typeCharacter(QWindow& window, const QString& character) {
    // front() needs a text that is not empty; eachCharacter hands over pieces of one or two code
    // units.
    const char16_t code = character.front().unicode();
    // The keys 0x20 to 0x7E are printable ASCII and have a key in QTest. Anything else but "\n", a
    // tab or a surrogate pair included, takes the last branch and travels as the event's text.
    if (character == u"\n") {
        QTest::keyClick(&window, Qt::Key_Return);
    } else if (character.size() == 1 && code >= 0x20 && code < 0x7F) {
        QTest::keyClick(&window, static_cast<char>(code));
    } else {
        QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

// The text's characters one by one, a surrogate pair as one.
template <typename Send>
void eachCharacter(const QString& text, Send send) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // For "a" followed by an emoji, three code units, the loop sends unit 0 alone, then units
        // 1 and 2 together and steps over the second. A surrogate without its partner is sent by
        // itself.
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        send(text.mid(i, pair ? 2 : 1));
        i += pair ? 1 : 0;
    }
}

}  // namespace

void click(QWidget& target, std::optional<QPoint> at, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers) {
    // The given point counts from the surface's corner, so for a scroll area it is a point of the
    // viewport and not of the frame.
    QWidget& surface = pointedSurface(target);
    if (const auto place = windowPoint(surface, at)) {
        QTest::mouseClick(place->window, button, modifiers, place->point);
    }
}

void doubleClick(QWidget& target, std::optional<QPoint> at) {
    QWidget& surface = pointedSurface(target);
    if (const auto place = windowPoint(surface, at)) {
        QTest::mouseDClick(place->window, Qt::LeftButton, {}, place->point);
    }
}

void turnWheel(QWidget& target, int notches) {
    constexpr int kNotch = 120;  // a wheel's step in eighths of a degree
    QWidget& surface = pointedSurface(target);
    if (const auto place = windowPoint(surface, std::nullopt)) {
        // The pixel delta stays empty, as with a plain wheel; two notches towards the user give an
        // angle delta of -240.
        QWindowSystemInterface::handleWheelEvent(place->window, place->point,
                                                 place->window->mapToGlobal(place->point), {},
                                                 QPoint(0, notches * kNotch));
        // Delivers the queued wheel event now, so that the caller can check its effect on return.
        QWindowSystemInterface::flushWindowSystemEvents();
    }
}

namespace {

// A window system gives the focus back to the window a menu popped up from once the menu is
// gone; the offscreen platform leaves no window with the focus, and is helped here.
void refocusAfterMenu(QWindow* window) {
    // A null window means that none had the focus before the menu or that it was destroyed since;
    // a window the chosen entry hid is left alone too.
    if (window != nullptr && window->isVisible() && QGuiApplication::focusWindow() != window) {
        window->requestActivate();
        // Activation is a request that takes effect later; keys sent before it does would find no
        // focus window.
        if (!QTest::qWaitForWindowActive(window)) {
            ADD_FAILURE() << "the window of the context menu did not get the focus back";
        }
    }
}

}  // namespace

void chooseFromContextMenu(QWidget& target, const QString& entry, std::optional<QPoint> at) {
    // Held in a QPointer because the chosen entry may destroy the window, which then reads as null
    // at the end.
    const QPointer<QWindow> focused = QGuiApplication::focusWindow();
    click(target, at, Qt::RightButton);
    // The menu is looked for as soon as the click returns, which suits a menu shown with popup();
    // one run with exec() would hold the click until it closed.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        ADD_FAILURE() << "a right click on " << target.objectName().toStdString()
                      << " opened no menu";
        return;
    }
    const auto chosen = [&](const QAction* action) {
        // A disabled or hidden entry does not count as found, since a user could not choose it
        // either.
        return entryText(*action) == entry && action->isEnabled() && action->isVisible();
    };
    const QList<QAction*> actions = menu->actions();
    const auto found = std::find_if(actions.begin(), actions.end(), chosen);
    if (found != actions.end()) {
        // actionGeometry is in the menu's own coordinates, which is what click expects for the
        // menu as its target.
        click(*menu, menu->actionGeometry(*found).center());
    } else {
        ADD_FAILURE() << "the context menu has no enabled entry " << entry.toStdString();
        // Closes the menu, which would otherwise catch the input that follows.
        pressKey(Qt::Key_Escape);
    }
    refocusAfterMenu(focused);
}

void pressMouseButton(QWidget& target, QPoint at, Qt::MouseButton button) {
    // Each step of a drag looks the window up again, so the widget has to be on screen at every
    // step and not just at the first.
    if (const auto place = windowPoint(pointedSurface(target), at)) {
        QTest::mousePress(place->window, button, {}, place->point);
    }
}

void moveMouse(QWidget& target, QPoint to) {
    if (const auto place = windowPoint(pointedSurface(target), to)) {
        QTest::mouseMove(place->window, place->point);
    }
}

void releaseMouseButton(QWidget& target, QPoint at, Qt::MouseButton button) {
    if (const auto place = windowPoint(pointedSurface(target), at)) {
        QTest::mouseRelease(place->window, button, {}, place->point);
    }
}

void moveWindow(QWidget& window, QPoint topLeft) {
    QWindow* handle = window.windowHandle();
    if (!window.isWindow() || handle == nullptr || !handle->isExposed()) {
        ADD_FAILURE() << "the user cannot move " << window.objectName().toStdString()
                      << ": it is not a window on screen";
        return;
    }
    const QMargins frame = handle->frameMargins();
    // topLeft is the frame's corner, while the window system reports the area inside the frame.
    // With margins of 4 at the left and 30 at the top, a move to (100, 100) reports (104, 130);
    // the size stays.
    const QRect client(topLeft + QPoint(frame.left(), frame.top()), handle->geometry().size());
    // Synchronous delivery has the program handle the move before this function returns.
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
        handle, client);
}

void clickInto(QWidget& box) {
    // A click would move the cursor and drop the selection, so a box that has the focus keeps
    // both.
    if (box.hasFocus()) {
        return;
    }
    const QWidget& surface = pointedSurface(box);
    // Three pixels inside the right edge and half way down: a surface of 200 by 20 is clicked at
    // (197, 10).
    click(box, QPoint(surface.width() - 3, surface.height() / 2));
    // A click can arrive and still give no focus, for instance when the box is disabled or a modal
    // dialog blocks its window.
    if (!box.hasFocus()) {
        ADD_FAILURE() << "a click into " << box.objectName().toStdString()
                      << " did not give it the focus";
    }
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (QWindow* window = focusWindow()) {
        QTest::keyClick(window, key, modifiers);
    }
}

void typeKeys(const QString& text) {
    eachCharacter(text, [](const QString& character) {
        // Looked up for every key: one may bring up another window.
        if (QWindow* window = focusWindow()) {
            typeCharacter(*window, character);
        }
    });
}

void sendCharacterKeys(const QString& text) {
    eachCharacter(text, [](const QString& character) {
        if (QWindow* window = focusWindow()) {
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, character, Qt::NoModifier);
        }
    });
}

void retype(const QString& text) {
    pressKey(Qt::Key_A, Qt::ControlModifier);
    // Deleting is a step of its own, so that retyping an empty text leaves the box empty instead
    // of selected.
    pressKey(Qt::Key_Delete);
    typeKeys(text);
}

void paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    pressKey(Qt::Key_V, Qt::ControlModifier);
}

void pasteWithShiftInsert(const QString& text) {
    QApplication::clipboard()->setText(text);
    pressKey(Qt::Key_Insert, Qt::ShiftModifier);
}

void pasteFromContextMenu(QWidget& box, const QString& text) {
    QApplication::clipboard()->setText(text);
    chooseFromContextMenu(box, QStringLiteral("Paste"));
}

void commitFromInputMethod(const QString& text) {
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr) {
        ADD_FAILURE() << "nothing has the focus: the input method commits to nothing";
        return;
    }
    // An event built without a composing text ends a composition in progress, which is how the
    // commit takes the place of "pinyin" in composeAndCommit.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(focus, &commit);
}

void composeAndCommit(const QString& text) {
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr) {
        ADD_FAILURE() << "nothing has the focus: the input method composes for nothing";
        return;
    }
    QInputMethodEvent composing(QStringLiteral("pinyin"), {});
    QCoreApplication::sendEvent(focus, &composing);
    // Looks the focus object up again, since handling the composition may have moved the focus.
    commitFromInputMethod(text);
}

void composeFromInputMethod(const QString& composing, const QString& commit) {
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr) {
        ADD_FAILURE() << "nothing has the focus: the input method composes for nothing";
        return;
    }
    // The attribute's start is the cursor's position and a length other than 0 makes it visible:
    // composing "ni" puts a visible cursor at 2.
    const QList<QInputMethodEvent::Attribute> cursorAtEnd{
        {QInputMethodEvent::Cursor, static_cast<int>(composing.size()), 1}};
    QInputMethodEvent step(composing, cursorAtEnd);
    step.setCommitString(commit);
    QCoreApplication::sendEvent(focus, &step);
}

void dropText(QWidget& target, const QString& text, std::optional<QPoint> at) {
    QWidget& surface = pointedSurface(target);
    const auto place = windowPoint(surface, at);
    if (!place) {
        return;
    }
    QMimeData data;
    data.setText(text);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // The drag comes first because it lets a widget accept the data; Qt gives the drop to the
    // widget that accepted.
    QWindowSystemInterface::handleDrag(place->window, &data, place->point, actions, Qt::LeftButton,
                                       {});
    QWindowSystemInterface::handleDrop(place->window, &data, place->point, actions, Qt::LeftButton,
                                       {});
    // Lets the program handle what the drop posted before the test looks.
    QCoreApplication::processEvents();
}

void typeKeys(QWidget& box, const QString& text) {
    clickInto(box);
    typeKeys(text);
}

void sendCharacterKeys(QWidget& box, const QString& text) {
    clickInto(box);
    sendCharacterKeys(text);
}

void retype(QWidget& box, const QString& text) {
    clickInto(box);
    retype(text);
}

void paste(QWidget& box, const QString& text) {
    clickInto(box);
    paste(text);
}

void commitFromInputMethod(QWidget& box, const QString& text) {
    clickInto(box);
    commitFromInputMethod(text);
}

void composeAndCommit(QWidget& box, const QString& text) {
    clickInto(box);
    composeAndCommit(text);
}

}  // namespace testsupport
