// The main window `form1`: the list of notes, the content of the current note, the record
// count line, and the toolbar whose commands open the editor and the search window and
// delete notes. It owns the note store (`ado`, the connection; `table1`, the table and the
// cursor every window shares; `DataSource1`, the model that binds the grid and the content
// view to the cursor).
//
// Creating it runs FormCreate: the single-instance guard, then opening the store. A store
// that fails to open is reported in the error box and the window opens empty; the commands
// then fail as each of them says. Closing it asks first; only Yes ends the program.
#pragma once

#include <QMainWindow>

#include <cstdint>
#include <optional>
#include <string>

#include "contentview.h"
#include "database.h"
#include "dialogs.h"
#include "instanceguard.h"
#include "notemodel.h"
#include "notetable.h"
#include "progresswindow.h"

class QFrame;
class QLabel;
class QSplitter;
class QToolButton;

namespace platform {
class DataGrid;
}

class Tform1 final : public QMainWindow {
    Q_OBJECT

public:
    // The notes file is looked for beside executablePath. Long work on it shows its progress
    // window once it has lasted progressDelayMs. The single-instance lock is in lockFolder, or
    // in the user's runtime folder when none is given.
    Tform1(platform::Dialogs& dialogs, const QString& executablePath,
           int progressDelayMs = ProgressWindow::kDefaultDelayMs, const QString& lockFolder = {},
           QWidget* parent = nullptr);
    ~Tform1() override;

    // True when FormCreate found another copy running: this one is to end at once.
    bool terminateRequested() const { return terminateRequested_; }

    // Writes "现在共有内容:<count>条" into the status bar; fails while the store is not open.
    void writeRecordCount();
    // Shows the window and brings it to the front, as the editor asks when it is done.
    void comeBack();
    // Shows the window disabled, for the notes of a file that replaced the one the editor was
    // opened on to be looked at while the editor keeps its text; comeBack() enables it.
    void showBehindEditor();
    // Opens the notes file again when the store is not open - it was moved away, or missing
    // at start, and may be back at its place - as each command and the editor's confirm ask
    // first. Says nothing when it still cannot: the command that follows says why.
    void reopenIfClosed();

    void btnnewClick();
    void btneditClick();
    void btnfindClick();
    void btndelClick();
    void btndelallClick();

    // The note store and its one cursor, which the three windows share.
    store::NoteTable& notes() { return table1; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    void createToolbar();
    void createBindings();
    void connectSignals();
    void FormCreate(const QString& executablePath);
    bool FormCloseQuery();

    void gridRowChanged(int row);
    void cursorMoved(int row);
    void warnOfDiskErrorAfterWrite();
    void showContent();

    platform::Dialogs& dialogs_;
    platform::InstanceGuard instanceGuard_;
    ProgressWindow longWork_;
    // The store: the connection, the table with its cursor, and the model that binds the
    // grid and the content view to the cursor.
    store::Database ado;
    store::NoteTable table1{ado};
    NoteModel DataSource1{table1};
    bool terminateRequested_ = false;
    // Where the notes file is, beside the executable.
    std::string databasePath_;
    // Which note the content view shows, at which of the model's changes.
    struct ShownContent {
        int row;
        std::uint64_t changes;
        bool operator==(const ShownContent&) const = default;
    };
    std::optional<ShownContent> contentShown_;

    QFrame* CoolBar1 = nullptr;
    QToolButton* btnnew = nullptr;
    QToolButton* btnedit = nullptr;
    QToolButton* btnfind = nullptr;
    QFrame* Splitter1 = nullptr;
    QToolButton* btndel = nullptr;
    QToolButton* btndelall = nullptr;
    QSplitter* Splitter2 = nullptr;
    platform::DataGrid* grid1 = nullptr;
    ContentView* DBMemo1 = nullptr;
    QLabel* barPanel0 = nullptr;
};

extern Tform1* form1;
