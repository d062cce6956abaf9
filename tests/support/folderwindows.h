// The program's three windows over c.mdb in a folder, made as the program's entry makes them,
// for the tests and the benchmarks alike: the single-instance lock in a runtime folder of the
// folder's own, given to the windows rather than put in the process's environment, so that
// sets of windows can live side by side; and the controls the tests and benchmarks reach, found
// by their design names. It knows no test framework. While it lives form1, ad and fin point at
// its windows, as they do at the last set made; makeCurrent() points them here again.
#pragma once

#include <QString>

#include <filesystem>

#include "dialogs.h"
#include "progresswindow.h"
#include "windowset.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QWidget;
class ContentView;
class Tad;
class Tfin;
class Tform1;

namespace testsupport {

class FolderWindows {
public:
    // The windows as if the program lay in the folder: they open folder/c.mdb.
    FolderWindows(const std::filesystem::path& folder, platform::Dialogs& dialogs,
                  int progressDelayMs = ProgressWindow::kDefaultDelayMs);

    void makeCurrent() { windows_.makeCurrent(); }

    Tform1& main() const { return windows_.main(); }
    Tad& editor() const { return windows_.editor(); }
    Tfin& search() const { return windows_.search(); }

    // The main window's grid, content view and count line; the editor's two boxes.
    QTableView& grid() const;
    ContentView& content() const;
    QLabel& countLine() const;
    QLineEdit& titleBox() const;
    QPlainTextEdit& contentBox() const;

private:
    WindowSet windows_;
};

// A control of the window by its object name; throws std::logic_error, naming it, when the
// window has none.
QWidget& controlOf(const QWidget& window, const char* name);

}  // namespace testsupport
