// The program's three windows over c.mdb in a folder the test keeps, created as the program's
// entry creates them, with scripted boxes. Unlike ProgramWindows it leaves the folder alone
// when it ends, so a test can end the program and start it again over the same file, as a
// user does after a failure or a power cut. The globals form1, ad and fin point at its
// windows while it lives; only one may live at a time.
//
// The user's steps are clicks and keys through the window system (userinput.h), on controls
// found by their names.
#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <string>

#include "folderwindows.h"
#include "progresswindow.h"
#include "scripteddialogs.h"

class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QWidget;
class Tad;
class Tfin;
class Tform1;

namespace faultmatrix {

class RunningProgram {
public:
    // Starts the program as if its executable lay in the folder: it opens folder/c.mdb. Its
    // long work shows the progress window once it has lasted progressDelayMs.
    explicit RunningProgram(const std::filesystem::path& folder,
                            int progressDelayMs = ProgressWindow::kDefaultDelayMs);
    // Ends it: the windows go and the store closes the file.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    Tform1& main() const { return windows_->main(); }
    Tad& editor() const { return windows_->editor(); }
    Tfin& search() const { return windows_->search(); }
    QTableView& grid() const;
    QLineEdit& titleBox() const;
    QPlainTextEdit& contentBox() const;
    QString countLine() const;
    // A control of the main window or the editor by its name; throws when there is none.
    QWidget& inMain(const char* name) const;
    QWidget& inEditor(const char* name) const;
    QWidget& inSearch(const char* name) const;

    // Makes a note current as the user does: a click on its row, which must be in view.
    void clickRow(int row) const;
    // A key pressed in the grid, which has the focus.
    void pressInGrid(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const;
    // Ctrl+End in the grid: the last note becomes current.
    void goToLastNote() const;

    enum class EditorMode { Add, Modify };
    // Opens the editor by a click on its toolbar button and pastes the texts into its boxes in
    // place of what they hold; "\n" in the content is a line break.
    void openEditor(EditorMode mode, const QString& title, const QString& content) const;
    // Leaves the editor by a click on 取消: the main window comes back.
    void cancelEditor() const;
    // Opens the search window by a click on 查找, chooses the field to look in and types the
    // keyword in place of what the box holds.
    enum class SearchIn { Title, Content };
    void openSearch(SearchIn field, const QString& keyword) const;

    testsupport::ScriptedDialogs dialogs;

private:
    std::unique_ptr<testsupport::FolderWindows> windows_;
};

}  // namespace faultmatrix
