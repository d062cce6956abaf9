// The program's three windows over c.mdb in a folder the test keeps, created as the program's
// entry creates them, with scripted boxes. Unlike ProgramWindows it leaves the folder alone
// when it ends, so a test can end the program and start it again over the same file, as a
// user does after a failure or a power cut. The globals form1, ad and fin point at its
// windows while it lives; only one may live at a time.
//
// The user's steps go through the windows' handlers, as their buttons call them, and through
// the editor's boxes, found by their names.
#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <string>

#include "scripteddialogs.h"
#include "windowset.h"

class QLineEdit;
class QPlainTextEdit;
class QTableView;
class Tad;
class Tfin;
class Tform1;

namespace faultmatrix {

class RunningProgram {
public:
    // Starts the program as if its executable lay in the folder: it opens folder/c.mdb.
    explicit RunningProgram(const std::filesystem::path& folder);
    // Ends it: the windows go and the store closes the file.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    Tform1& main() const { return windows_->main(); }
    Tad& editor() const { return windows_->editor(); }
    QTableView& grid() const;
    QLineEdit& titleBox() const;
    QPlainTextEdit& contentBox() const;
    QString countLine() const;

    enum class EditorMode { Add, Modify };
    // Opens the editor as its toolbar button does and writes the texts into its boxes in place
    // of what they hold; "\n" in the content is a line break.
    void openEditor(EditorMode mode, const QString& title, const QString& content) const;

    testsupport::ScriptedDialogs dialogs;

private:
    std::unique_ptr<WindowSet> windows_;
};

}  // namespace faultmatrix
