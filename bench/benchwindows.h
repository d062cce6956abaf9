// The program's three windows over a notes file, created as the program's entry creates them,
// with boxes that answer Yes and remember what they showed, for the benchmarks that drive the
// windows' handlers: the tests' FolderWindows, whose sets can live side by side; makeCurrent()
// points form1, ad and fin at this set.
// Creating a set whose store fails to open throws, naming the error the window showed.
#pragma once

#include <filesystem>
#include <memory>

#include <QString>

#include "dialogs.h"
#include "folderwindows.h"

class QTableView;
class Tad;
class Tfin;
class Tform1;

namespace bench {

class BenchDialogs final : public platform::Dialogs {
public:
    void message(const QString& text) override { lastShown_ = text; }
    bool confirm(const QString& text) override {
        lastShown_ = text;
        return true;
    }
    void error(const QString& failure) override { lastShown_ = platform::errorBoxText(failure); }

    // The text of the last box shown, empty when none was.
    const QString& lastShown() const { return lastShown_; }
    void forget() { lastShown_.clear(); }

private:
    QString lastShown_;
};

class BenchWindows {
public:
    // folder holds c.mdb; the windows look for it there as the program looks beside itself.
    explicit BenchWindows(const std::filesystem::path& folder);
    ~BenchWindows();
    BenchWindows(const BenchWindows&) = delete;
    BenchWindows& operator=(const BenchWindows&) = delete;

    void makeCurrent() { windows_->makeCurrent(); }

    Tform1& main() const { return windows_->main(); }
    Tad& editor() const { return windows_->editor(); }
    Tfin& search() const { return windows_->search(); }
    QTableView& grid() const;

    BenchDialogs dialogs;

private:
    std::unique_ptr<testsupport::FolderWindows> windows_;
};

}  // namespace bench
