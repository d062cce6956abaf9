// The platform's three boxes, behind one small interface so that windows can be driven by
// tests with scripted answers. QtDialogs shows the real boxes: modal, with no parent window,
// centred on the screen and kept above every window (the main window itself stays on top).
// Their captions and buttons are English whatever the system's language. Showing a box
// cannot fail.
#pragma once

#include <QString>

namespace platform {

// The application title: caption of the plain message box and of the error box.
inline constexpr char16_t kApplicationTitle[] = u"Tarvesh";

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Plain message box: the text, no icon, one "OK" button that answers Enter and Esc,
    // caption "Tarvesh"; modal, centred on the screen.
    virtual void message(const QString& text) = 0;

    // Confirmation box: caption "Information", the information icon, "&Yes" (default, with
    // the focus) and "&No" (answers Esc); Y and N choose, with or without Alt. True only when
    // the answer is Yes; No, Esc and closing the box refuse.
    virtual bool confirm(const QString& text) = 0;

    // Application error box: stop icon, caption "Tarvesh", one OK button, and the failure's
    // text as errorBoxText() gives it.
    virtual void error(const QString& failure) = 0;
};

// The failure's text with a full stop appended when its last character sorts above "."
// (a letter, a digit, "?" or a Chinese character, but not "!", "," or "."); an empty text
// stays empty.
QString errorBoxText(const QString& failure);

class QtDialogs final : public Dialogs {
public:
    void message(const QString& text) override;
    bool confirm(const QString& text) override;
    void error(const QString& failure) override;
};

}  // namespace platform
