#include "programwindows.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include "Unit1.h"
#include "add.h"
#include "find.h"

namespace testsupport {

ProgramWindows::ProgramWindows() = default;

ProgramWindows::ProgramWindows(const std::vector<Note>& notes) {
    makeNotesFile(databasePath(), notes);
    start();
}

ProgramWindows::~ProgramWindows() {
    search_.reset();
    editor_.reset();
    form_.reset();
    fin = nullptr;
    ad = nullptr;
    form1 = nullptr;
}

void ProgramWindows::start() {
    // A runtime folder of its own: tests running side by side must not see each other's
    // instance lock.
    const std::filesystem::path runtime = dir_.path() / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QString::fromStdString(runtime.string())));
    form_ = std::make_unique<Tform1>(dialogs, QString::fromStdString(dir_.file("Project1")),
                                     progressDelayMs);
    form1 = form_.get();
    editor_ = std::make_unique<Tad>(dialogs);
    ad = editor_.get();
    search_ = std::make_unique<Tfin>(dialogs);
    fin = search_.get();
    form_->show();
    form_->activateWindow();
    if (!QTest::qWaitForWindowActive(form_.get())) {
        ADD_FAILURE() << "the main window was never shown and made active";
    }
}

std::vector<Note> ProgramWindows::fileNotes() const {
    return SqliteFile(databasePath()).notes();
}

QTableView& ProgramWindows::grid() const {
    return *form_->findChild<QTableView*>("grid1");
}

QPlainTextEdit& ProgramWindows::content() const {
    return *form_->findChild<QPlainTextEdit*>("DBMemo1");
}

QLineEdit& ProgramWindows::editorTitle() const {
    return *editor_->findChild<QLineEdit*>("edittm");
}

QPlainTextEdit& ProgramWindows::editorContent() const {
    return *editor_->findChild<QPlainTextEdit*>("Memo1");
}

std::string ProgramWindows::countLine() const {
    return form_->findChild<QLabel*>("barPanel0")->text().toStdString();
}

}  // namespace testsupport
