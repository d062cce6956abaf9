// The note editor `ad`: the one window in which notes are written. Its mode is nothing but
// the caption of its confirm button: add mode while it reads kAddCaption, modify mode
// otherwise. The main window's btnnewClick and btneditClick fill it and show it; confirm
// writes through the main window's store and cancel gives up, and both lead back to the
// main window, as does closing the editor from its title bar. A failed write shows one fixed
// message and leaves the editor open with its text, the note still pending in the store.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>

#include "dialogs.h"
#include "notesfile.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class AnsiLineEdit;
}

class Tad final : public QWidget {
    Q_OBJECT

public:
    static constexpr char16_t kAddCaption[] = u"添加(&A)";
    static constexpr char16_t kEditCaption[] = u"修改(&E)";

    explicit Tad(platform::Dialogs& dialogs, QWidget* parent = nullptr);

    // Shows the editor in add mode; the boxes keep what they hold (empty after any confirm
    // or cancel).
    void openForAdd();
    // Shows the editor in modify mode with the current note's title and content as the
    // windows show them (lines joined by LF).
    void openForModify(const QString& title, const QString& content);

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createLayout();
    void connectSignals();
    void showInMode(const char16_t* caption);
    void emptyBoxes();
    // Shows the main window and brings it to the front.
    void showMainWindow();

    platform::Dialogs& dialogs_;
    platform::AnsiLineEdit* edittm = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    // What modify put in the boxes, as they hold it.
    QString filledTitle_;
    QString filledContent_;
};

extern Tad* ad;
