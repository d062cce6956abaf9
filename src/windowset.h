// The program's three windows, created once as the program's entry creates them: the main
// window first (its creation runs the single-instance guard, whose lock is in lockFolder or the
// user's runtime folder, and opens the notes file beside executablePath), then the editor and
// the search window, hidden, each given the main window's store. The program-wide references
// form1, ad and fin point at them while they live; makeCurrent() points them here again where
// several sets live side by side, as in the benchmarks.
#pragma once

#include <QString>

#include <memory>

#include "dialogs.h"
#include "progresswindow.h"

class Tad;
class Tfin;
class Tform1;

class WindowSet {
public:
    WindowSet(platform::Dialogs& dialogs, const QString& executablePath,
              int progressDelayMs = ProgressWindow::kDefaultDelayMs,
              const QString& lockFolder = {});
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    void makeCurrent();

    Tform1& main() const { return *form_; }
    Tad& editor() const { return *editor_; }
    Tfin& search() const { return *search_; }

private:
    std::unique_ptr<Tform1> form_;
    std::unique_ptr<Tad> editor_;
    std::unique_ptr<Tfin> search_;
};
