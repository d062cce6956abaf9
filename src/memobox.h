// The editor's content box: a plain text box whose triple click selects the line under the
// pointer, and whose drag or Shift+click from there goes on by lines. Qt's box selects the block
// instead, which in a document of a note of megabytes holds many lines (see memodocument.h); in any
// other document a line is a block, and the two are the same.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPoint>
#include <QTextCursor>

class MemoBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool isThirdClick(const QMouseEvent& event) const;
    // The line at `point` selected with the line break after it, as a triple click selects it.
    QTextCursor lineAt(QPoint point) const;
    QPoint scrollPosition() const;
    // Selects from the line a triple click selected to `pointed`, whole lines.
    void extendTo(const QTextCursor& pointed, QPoint scrolled);
    // Selects from `anchor` to `position`, the view scrolled as it was before Qt's box
    // selected its block.
    void select(int anchor, int position, QPoint scrolled);

    QElapsedTimer sinceDoubleClick_;
    QPoint doubleClickedAt_;
    // The line a triple click selected, until a click elsewhere; it follows the text's edits.
    QTextCursor clickedLine_;
};
