// A one-line text box that lets the user type at most a given number of bytes of GB2312 text,
// as ansiWidth() counts them. The limit holds for whatever way the user brings text in:
// typing, an input method, Ctrl+V, Shift+Insert, the context menu's Paste, the middle button
// (the X selection) and a drop; undo and redo bring back texts of the box's history, which
// starts afresh whenever the program puts a text in. A text the program puts in with
// showText() is shown whole however wide it is, and the user may then change it but never
// make it wider or longer (in characters) than that text, so that a field that holds as many
// characters as that text holds what the user leaves. An insertion that does not fit is cut to the
// room left, whole characters only, as the platform's own edit box cuts a paste; one of which
// nothing fits leaves the text as it was. A cut edit is an ordinary edit of the box: it can be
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

    // Puts the program's text in (an empty one to empty the box): shown whole, the widest the
    // user may make the text from now on when it is wider than the limit, and the start of a
    // new undo history, so that undo cannot bring back a text from before it.
    void showText(const QString& text);

    // The texts the user may leave in the box: any at most maxWidth bytes wide, and any no
    // wider than shownWidth and no longer than shownCharacters, the text the program put in.
    struct Room {
        qsizetype maxWidth = 0;
        qsizetype shownWidth = 0;
        qsizetype shownCharacters = 0;

        // The limit, with the given text as the program's.
        static Room around(qsizetype maxWidth, QStringView shown);
        bool holds(qsizetype width, qsizetype characters) const;
        bool holds(QStringView text) const;
    };

    // What an edit that turned `before` into `after`, with the cursor left at `cursor`, keeps
    // of itself within the room: the text and where the cursor then stands; and, for an edit
    // that had to be cut, the same as an edit of `before`: `replaced` characters from `from`
    // on give way to the kept text from `from` up to the cursor.
    struct Kept {
        QString text;
        qsizetype cursor = 0;
        qsizetype from = 0;
        qsizetype replaced = 0;
    };
    static Kept keptOfEdit(const QString& before, const QString& after, qsizetype cursor,
                           const Room& room);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    class WidthValidator;

    // False, keeping what fits for later, when a user's edit is too wide or too long.
    bool acceptsEdit(const QString& after, qsizetype cursor);
    // Runs a change of the user's made outside the box's own events (the context menu's
    // Paste) as one of them: held to the limit, and what fits of it kept.
    template <typename Change>
    void asUserEdit(Change change);
    void makeKeptEdit(const Kept& kept);

    // The limit, and the text the program last put in.
    Room room_;
    // The text as it stood after the last change: what an edit is measured against.
    QString settledText_;
    // True while the box handles one of its own events, other than undo and redo: every
    // change made then is the user's.
    bool judgesEdits_ = false;
    // What fits of an edit refused while an event was handled, made when it is done.
    std::optional<Kept> refusedEdit_;
};

}  // namespace platform
