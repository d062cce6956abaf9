// A one-line text box that lets the user type at most a given number of bytes of Chinese ANSI
// text, as ansiWidth() counts them. The limit holds for what the user does (typing, pasting,
// dropping, input methods, undo and redo); a text the program puts in with setText() is shown
// whole however long it is, and the user may then shorten it but never lengthen it. An
// insertion that does not fit is cut to the room left, whole characters only, as the
// platform's own edit box cuts a paste; one of which nothing fits leaves the text as it was.
// A text set from a handler of the box's own signals, while it handles a key, counts as
// typed. It cannot fail.
#pragma once

#include <QLineEdit>

namespace platform {

class AnsiLineEdit final : public QLineEdit {
public:
    explicit AnsiLineEdit(qsizetype maxAnsiWidth, QWidget* parent = nullptr);

    // What an edit that turned `before` into `after`, with the cursor left at `cursor`, keeps
    // of itself under the limit: the text and where the cursor then stands.
    struct Kept {
        QString text;
        qsizetype cursor = 0;
    };
    static Kept keptOfEdit(const QString& before, const QString& after, qsizetype cursor,
                           qsizetype maxAnsiWidth);

protected:
    bool event(QEvent* event) override;

private:
    class WidthValidator;

    qsizetype maxAnsiWidth_;
    // The text as it stood after the last change: what an edit is measured against.
    QString settledText_;
    // True while the box handles one of its own events: every change made then is the user's.
    bool inUserEvent_ = false;
};

}  // namespace platform
