/*
 * Builds the windows for one benchmark folder and refuses to continue if creating them showed a
 * box or the main window was not exposed.
 */
#include "benchwindows.h"

#include <stdexcept>

#include <QTableView>
#include <QTest>

#include "Unit1.h"
#include "add.h"
#include "find.h"

namespace bench {

BenchWindows::BenchWindows(const std::filesystem::path& folder)
    : windows_(std::make_unique<testsupport::FolderWindows>(folder, dialogs)) {
    if (!dialogs.lastShown().isEmpty()) {
        throw std::runtime_error("the main window over " + folder.string() +
                                 " showed: " + dialogs.lastShown().toStdString());
    }
    main().show();
    if (!QTest::qWaitForWindowExposed(&main())) {
        throw std::runtime_error("the main window over " + folder.string() + " was never shown");
    }
}

BenchWindows::~BenchWindows() = default;

QTableView& BenchWindows::grid() const {
    return windows_->grid();
}

}  // namespace bench
