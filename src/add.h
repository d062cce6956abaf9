// The note editor `ad`: the one window in which notes are written. Its mode is nothing but
// the caption of its confirm button: add mode while it reads kAddCaption, modify mode
// otherwise. The main window's btnnewClick and btneditClick fill it and show it; confirm
// writes through the store it is given and cancel gives up. It says what happened through its
// signals: fileNeeded() as a confirm begins, written() once a note is written, finished() when
// the main window is to come back (after a written note, a cancel, or a close from the title
// bar), otherFileOpened() when another file replaced the notes file meanwhile. A failed write
// shows one fixed message, with the cause on a second line when the store knows it, and leaves
// the editor open with its text, the note still pending in the store.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "dialogs.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextDocument;

namespace store {
class FileReplaced;
class NoteTable;
class ValueReader;
class WorkRunner;
}  // namespace store

namespace platform {
class AnsiLineEdit;
}

class Tad final : public QWidget {
    Q_OBJECT

public:
    static constexpr char16_t kAddCaption[] = u"添加(&A)";
    static constexpr char16_t kEditCaption[] = u"修改(&E)";

    // Writes into `notes`, the store the main window shares.
    Tad(platform::Dialogs& dialogs, store::NoteTable& notes, QWidget* parent = nullptr);

    // Shows the editor in add mode; the boxes keep what they hold (empty after any confirm
    // or cancel).
    void openForAdd();
    // Shows the editor in modify mode with the current note's title and content as the
    // windows show them (lines joined by LF).
    void openForModify(const QString& title, const QString& content);

    // A large content made ready for the content box away from the window's thread: its
    // text laid into a document, and the content as read.
    struct PreparedContent {
        std::unique_ptr<QTextDocument> document;
        std::string stored;
    };
    // Reads the content and lays it out on the runner's thread, as long work that the user
    // may stop (WorkStopped) or that fails as a read does (StoreError).
    PreparedContent prepareContent(store::WorkRunner& runner, const store::ValueReader& reader);
    // The same as the other openForModify(), with the content made ready.
    void openForModify(const QString& title, PreparedContent content);

    void BitBtn1Click();
    void BitBtn2Click();

signals:
    // A note was written: the count of notes may have changed.
    void written();
    // The editor is done: the main window is to be shown and brought to the front.
    void finished();
    // A confirm is about to write: the notes file is to be open, if it can be.
    void fileNeeded();
    // Another file is open in the place of the one the editor was opened on: the main window is
    // to show it, behind the editor, for the user to look at before confirming again.
    void otherFileOpened();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createLayout();
    void connectSignals();
    void showInMode(const char16_t* caption);
    QString fileGoneMessage(const store::FileReplaced& replaced) const;
    void emptyBoxes();
    std::string storedContent(QString content);
    bool contentChanged(const QString& content) const;

    platform::Dialogs& dialogs_;
    store::NoteTable& notes_;
    platform::AnsiLineEdit* edittm = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    // The last document made ready for the content box, which the box shows until the next.
    QTextDocument* preparedDocument_ = nullptr;
    // A full document the content box let go of when it was emptied, deleted in a later turn.
    std::unique_ptr<QTextDocument> emptiedDocument_;
    // What modify put in the boxes, as they hold it. A content made ready apart is not kept a
    // second time, being megabytes: its box was changed if it was edited at all.
    QString filledTitle_;
    std::optional<QString> filledContent_ = QString();
    bool contentEdited_ = false;
};

extern Tad* ad;
