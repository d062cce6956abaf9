#include "memobox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>

void MemoBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        sinceDoubleClick_.start();
        doubleClickedAt_ = event->position().toPoint();
    }
}

// As Qt's box tells a triple click: a press near a double click, soon after it.
bool MemoBox::isThirdClick(const QMouseEvent& event) const {
    return event.button() == Qt::LeftButton && sinceDoubleClick_.isValid() &&
           !sinceDoubleClick_.hasExpired(QApplication::doubleClickInterval()) &&
           (event.position().toPoint() - doubleClickedAt_).manhattanLength() <
               QApplication::startDragDistance();
}

void MemoBox::mousePressEvent(QMouseEvent* event) {
    const bool shiftClick = event->button() == Qt::LeftButton &&
                            event->modifiers() == Qt::ShiftModifier && clickedLine_.hasSelection();
    const bool thirdClick = !shiftClick && isThirdClick(*event);
    if (!shiftClick && !thirdClick) {
        clickedLine_ = QTextCursor();
        QPlainTextEdit::mousePressEvent(event);
        return;
    }
    // Found before Qt's box selects its block, which scrolls the view to the block's end.
    const QTextCursor pointed = lineAt(event->position().toPoint());
    const QPoint scrolled = scrollPosition();
    QPlainTextEdit::mousePressEvent(event);
    if (thirdClick) {
        sinceDoubleClick_.invalidate();
        clickedLine_ = pointed;
    }
    extendTo(pointed, scrolled);
}

void MemoBox::mouseMoveEvent(QMouseEvent* event) {
    if (!clickedLine_.hasSelection() || !(event->buttons() & Qt::LeftButton)) {
        QPlainTextEdit::mouseMoveEvent(event);
        return;
    }
    const QTextCursor pointed = lineAt(event->position().toPoint());
    const QPoint scrolled = scrollPosition();
    // Qt's box extends its own selection, and scrolls while the pointer is outside it.
    QPlainTextEdit::mouseMoveEvent(event);
    extendTo(pointed, scrolled);
}

QTextCursor MemoBox::lineAt(QPoint point) const {
    QTextCursor line = cursorForPosition(point);
    line.movePosition(QTextCursor::StartOfLine);
    line.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    line.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return line;
}

void MemoBox::extendTo(const QTextCursor& pointed, QPoint scrolled) {
    if (pointed.selectionStart() < clickedLine_.selectionStart()) {
        select(clickedLine_.selectionEnd(), pointed.selectionStart(), scrolled);
    } else {
        select(clickedLine_.selectionStart(), pointed.selectionEnd(), scrolled);
    }
}

QPoint MemoBox::scrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// The view goes back to where it was, then as far as the caret needs.
void MemoBox::select(int anchor, int position, QPoint scrolled) {
    QTextCursor selection(document());
    selection.setPosition(anchor);
    selection.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(selection);
    horizontalScrollBar()->setValue(scrolled.x());
    verticalScrollBar()->setValue(scrolled.y());
    ensureCursorVisible();
}
