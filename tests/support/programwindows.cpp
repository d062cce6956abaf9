/*
 * Starts the program's windows over a temporary folder, finds their controls by object name and
 * opens the other windows by clicking. The constructor that takes notes writes the database and
 * then calls start(); after the default constructor the test calls start() itself. The window
 * accessors go through windows_, which is empty until then. Opening a window runs through
 * controlOf(), clickToOpen() and becomesActive(): a missing control throws, while a window that
 * stays inactive adds a test failure.
 */
#include "programwindows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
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

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::start() {
    // A runtime folder of its own: tests running side by side must not see each other's
    // instance lock.
    const std::filesystem::path runtime = dir_.path() / "runtime";
    std::filesystem::create_directory(runtime);
    // A runtime folder should be open to its owner alone. Without an option, permissions()
    // replaces the mode, so group and other bits left by the umask go too.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QString::fromStdString(runtime.string())));
    windows_ = std::make_unique<WindowSet>(dialogs, QString::fromStdString(dir_.file("Project1")),
                                           progressDelayMs);
    main().show();
    main().activateWindow();
    if (!QTest::qWaitForWindowActive(&main())) {
        // This records a failure without stopping, so start() still returns normally and the test
        // runs on.
        ADD_FAILURE() << "the main window was never shown and made active";
    }
}

std::vector<Note> ProgramWindows::fileNotes() const {
    return SqliteFile(databasePath()).notes();
}

QTableView& ProgramWindows::grid() const {
    return *main().findChild<QTableView*>("grid1");
}

QPlainTextEdit& ProgramWindows::content() const {
    return *main().findChild<QPlainTextEdit*>("DBMemo1");
}

QLineEdit& ProgramWindows::editorTitle() const {
    return *editor().findChild<QLineEdit*>("edittm");
}

QPlainTextEdit& ProgramWindows::editorContent() const {
    return *editor().findChild<QPlainTextEdit*>("Memo1");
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

// Both modes wait for the same editor window; only the button clicked differs.
void ProgramWindows::openEditor(EditorMode mode) const {
    clickToOpen(inMain(mode == EditorMode::Add ? "btnnew" : "btnedit"), editor());
}

void ProgramWindows::openSearch() const {
    clickToOpen(inMain("btnfind"), search());
}

std::string ProgramWindows::countLine() const {
    return main().findChild<QLabel*>("barPanel0")->text().toStdString();
}

QWidget& controlOf(const QWidget& window, const char* name) {
    // The search goes through nested children at every depth, so a control inside a panel is found
    // too.
    auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
    if (control == nullptr) {
        // Thrown rather than dereferenced: the test stops with the name it looked for.
        throw std::logic_error(window.objectName().toStdString() + " has no control " + name);
    }
    return *control;
}

bool becomesActive(QWidget& window) {
    if (!QTest::qWaitForWindowActive(&window)) {
        // The failure is recorded but does not end the test, so the result tells the caller
        // whether to go on.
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
