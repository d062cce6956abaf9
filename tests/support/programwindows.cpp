/*
 * Keeps a FolderWindows over a temporary folder and drives it by clicks for a test. The notes file
 * has to be in place before start(), which creates the windows; the accessors dereference
 * windows_, so they come after it. Opening a window is a click and then a wait for it to become
 * active, and a wait that fails is recorded as a test failure without stopping the test.
 */
#include "programwindows.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "Unit1.h"
#include "add.h"
#include "find.h"
#include "userinput.h"

namespace testsupport {

ProgramWindows::ProgramWindows() = default;

ProgramWindows::ProgramWindows(const std::vector<Note>& notes) {
    makeNotesFile(databasePath(), notes);
    start();
}

// Members end in reverse order, so windows_ goes before dir_ and dialogs, which the windows use.
ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::start() {
    // A second start() would build the new windows before the old ones are destroyed.
    windows_ = std::make_unique<FolderWindows>(dir_.path(), dialogs, progressDelayMs);
    main().show();
    main().activateWindow();
    if (!QTest::qWaitForWindowActive(&main())) {
        ADD_FAILURE() << "the main window was never shown and made active";
    }
}

std::vector<Note> ProgramWindows::fileNotes() const {
    return SqliteFile(databasePath()).notes();
}

QTableView& ProgramWindows::grid() const {
    return windows_->grid();
}

ContentView& ProgramWindows::content() const {
    return windows_->content();
}

QLineEdit& ProgramWindows::editorTitle() const {
    return windows_->titleBox();
}

QPlainTextEdit& ProgramWindows::editorContent() const {
    return windows_->contentBox();
}

QWidget& ProgramWindows::inMain(const char* name) const {
    return controlOf(main(), name);
}

QWidget& ProgramWindows::inEditor(const char* name) const {
    return controlOf(editor(), name);
}

QWidget& ProgramWindows::inSearch(const char* name) const {
    return controlOf(search(), name);
}

void ProgramWindows::openEditor(EditorMode mode) const {
    clickToOpen(inMain(mode == EditorMode::Add ? "btnnew" : "btnedit"), editor());
}

void ProgramWindows::openSearch() const {
    clickToOpen(inMain("btnfind"), search());
}

std::string ProgramWindows::countLine() const {
    return windows_->countLine().text().toStdString();
}

bool becomesActive(QWidget& window) {
    if (!QTest::qWaitForWindowActive(&window)) {
        ADD_FAILURE() << window.objectName().toStdString() << " did not become the active window";
        return false;
    }
    return true;
}

bool clickToOpen(QWidget& button, QWidget& window) {
    click(button);
    return becomesActive(window);
}

}  // namespace testsupport
