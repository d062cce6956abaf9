// A one-line text box that lets the user type at most a given number of bytes of Chinese ANSI
// text, as ansiWidth() counts them. The limit holds for what the user does (typing, pasting,
// dropping, input methods); undo and redo bring back earlier texts as they were. A text the
// program puts in with setText() is shown whole however long it is, and the user may then
// shorten it but never lengthen it. An insertion that does not fit is cut to the room left,
// whole characters only, as the platform's own edit box cuts a paste; one of which nothing
// fits leaves the text as it was. A cut edit is an ordinary edit of the box: it can be
// undone, and it leaves the box modified. An input method's composition (the pinyin being
// typed) is never cut; only the characters it commits count. A text set from a handler of
// the box's own signals, while it handles a key, counts as typed. It cannot fail.
#pragma once

#include <QLineEdit>

#include <optional>

namespace platform {

class AnsiLineEdit final : public QLineEdit {
public:
    explicit AnsiLineEdit(qsizetype maxAnsiWidth, QWidget* parent = nullptr);

    // What an edit that turned `before` into `after`, with the cursor left at `cursor`, keeps
    // of itself under the limit: the text and where the cursor then stands; and, for an edit
    // that had to be cut, the same as an edit of `before`: `replaced` characters from `from`
    // on give way to the kept text from `from` up to the cursor.
    struct Kept {
        QString text;
        qsizetype cursor = 0;
        qsizetype from = 0;
        qsizetype replaced = 0;
    };
    static Kept keptOfEdit(const QString& before, const QString& after, qsizetype cursor,
                           qsizetype maxAnsiWidth);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    class WidthValidator;

    // The widest text the user may leave: the limit, or a wider text the program put in.
    qsizetype allowedWidth() const;
    // False, keeping what fits for later, when a user's edit is too wide.
    bool acceptsEdit(const QString& after, qsizetype cursor);
    void makeKeptEdit(const Kept& kept);

    qsizetype maxAnsiWidth_;
    // The text as it stood after the last change: what an edit is measured against.
    QString settledText_;
    // True while the box handles one of its own events, other than undo and redo: every
    // change made then is the user's.
    bool judgesEdits_ = false;
    // What fits of an edit refused while an event was handled, made when it is done.
    std::optional<Kept> refusedEdit_;
};

}  // namespace platform
