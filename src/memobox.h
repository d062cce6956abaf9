// The editor's content box: a plain text box whose triple click selects the line under the
// pointer, and whose drag from there goes on by lines. Qt's box selects the block instead, which
// in a document of a note of megabytes holds many lines (see memodocument.h); in any other
// document a line is a block, and the two are the same.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPoint>

#include <optional>

class MemoBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Span {
        int start;
        int end;
    };

    bool isThirdClick(const QMouseEvent& event) const;
    // The line at `point` with the line break after it, as a triple click selects it.
    Span lineAt(QPoint point) const;
    QPoint scrollPosition() const;
    // Selects from `anchor` to `position`, the view scrolled as it was before Qt's box
    // selected its block.
    void select(int anchor, int position, QPoint scrolled);

    QElapsedTimer sinceDoubleClick_;
    QPoint doubleClickedAt_;
    // The line a triple click selected, while its button is held.
    std::optional<Span> clickedLine_;
};
