// The program's three windows, created as the program creates them, over a notes file in a
// temporary folder, with scripted boxes. The globals form1, ad and fin point at them while
// the fixture lives. The editor and the search window are opened as the user opens them: by a
// click on the main window's button, through the window system (userinput.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "folderwindows.h"
#include "scripteddialogs.h"
#include "sqlitefile.h"
#include "tempdir.h"

class Tad;
class Tfin;
class Tform1;
class QLineEdit;
class QWidget;
class QTableView;
class QPlainTextEdit;

namespace testsupport {

class ProgramWindows {
public:
    // An empty temporary folder and no windows yet: the test prepares c.mdb (or leaves it
    // missing), then calls start().
    ProgramWindows();
    // c.mdb holding these notes, and the windows started over it.
    explicit ProgramWindows(const std::vector<Note>& notes);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Creates form1, ad and fin, as the program's entry does, and shows the main window.
    void start();

    std::string databasePath() const { return dir_.file("c.mdb"); }
    // The notes in the file, read through a connection of its own.
    std::vector<Note> fileNotes() const;

    Tform1& main() const { return windows_->main(); }
    Tad& editor() const { return windows_->editor(); }
    Tfin& search() const { return windows_->search(); }

    // The main window's grid and content view.
    QTableView& grid() const;
    ContentView& content() const;
    // The editor's title and content boxes.
    QLineEdit& editorTitle() const;
    QPlainTextEdit& editorContent() const;
    // The status bar's count line, as UTF-8.
    std::string countLine() const;
    // A control of the main window, the editor or the search window by its name; the test
    // fails (and stops) when the window has none.
    QWidget& inMain(const char* name) const;
    QWidget& inEditor(const char* name) const;
    QWidget& inSearch(const char* name) const;

    enum class EditorMode { Add, Modify };
    // A click on 添加 or 修改; the test fails unless the editor is then the active window.
    void openEditor(EditorMode mode) const;
    // A click on 查找; the test fails unless the search window is then the active window.
    void openSearch() const;

    ScriptedDialogs dialogs;
    // How long the program's long work runs before its progress window shows; set before
    // start().
    int progressDelayMs = 500;

private:
    TempDir dir_;
    std::unique_ptr<FolderWindows> windows_;
};
// Waits until the window is the active one, where the user's keys go, as a user waits for a
// window to come up before typing. False, after failing the test, when it never becomes so.
bool becomesActive(QWidget& window);
// Clicks the button, through the window system, and waits for the window it opens to become
// the active one. False, after failing the test, when it does not.
bool clickToOpen(QWidget& button, QWidget& window);

}  // namespace testsupport
