/*
 * Builds one set of the program's windows over a folder and finds their controls by object name.
 * The constructor derives two paths from the folder, the program's and the runtime folder's, and
 * hands both to the WindowSet. The accessors go through controlOfKind(), which has controlOf()
 * make the search and then checks the class, so a wrong name or a wrong class ends in
 * std::logic_error.
 */
#include "folderwindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include <stdexcept>

#include "Unit1.h"
#include "add.h"
#include "find.h"

namespace testsupport {

namespace {

// A folder only its owner may enter, as a runtime folder must be.
QString runtimeFolderIn(const std::filesystem::path& folder) {
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directories(runtime);
    // Set on each call, since create_directories() leaves an existing folder's mode alone. The
    // default option replaces the mode, so group and others lose their bits.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    return QString::fromStdString(runtime.string());
}

template <typename Control>
Control& controlOfKind(const QWidget& window, const char* name) {
    auto* control = qobject_cast<Control*>(&controlOf(window, name));
    if (control == nullptr) {
        throw std::logic_error(window.objectName().toStdString() + "'s " + name +
                               " is not of the kind looked for");
    }
    return *control;
}

}  // namespace

// runtimeFolderIn() runs as an argument, so its folder exists before the WindowSet's constructor
// starts.
FolderWindows::FolderWindows(const std::filesystem::path& folder, platform::Dialogs& dialogs,
                             int progressDelayMs)
    : windows_(dialogs, QString::fromStdString((folder / "Project1").string()), progressDelayMs,
               runtimeFolderIn(folder)) {}

QTableView& FolderWindows::grid() const {
    return controlOfKind<QTableView>(main(), "grid1");
}

ContentView& FolderWindows::content() const {
    return controlOfKind<ContentView>(main(), "DBMemo1");
}

QLabel& FolderWindows::countLine() const {
    return controlOfKind<QLabel>(main(), "barPanel0");
}

QLineEdit& FolderWindows::titleBox() const {
    return controlOfKind<QLineEdit>(editor(), "edittm");
}

QPlainTextEdit& FolderWindows::contentBox() const {
    return controlOfKind<QPlainTextEdit>(editor(), "Memo1");
}

QWidget& controlOf(const QWidget& window, const char* name) {
    // The search goes down through children of children but leaves out the window itself.
    auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
    if (control == nullptr) {
        // Thrown rather than dereferenced: the test stops with the name it looked for.
        throw std::logic_error(window.objectName().toStdString() + " has no control " + name);
    }
    return *control;
}

}  // namespace testsupport
