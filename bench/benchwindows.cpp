/*
 * Builds a set of the program's windows for a benchmark to drive. The constructor prepares the
 * runtime folder, creates the windows, rejects a set that opened with a box, then waits until the
 * main window is exposed.
 */
#include "benchwindows.h"

#include <stdexcept>

#include <QFile>
#include <QTableView>
#include <QTest>

#include "Unit1.h"
#include "add.h"
#include "find.h"

namespace bench {

namespace {

// The instance lock lives in XDG_RUNTIME_DIR, read when the main window is made.
void useRuntimeFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QString::fromStdString(folder.string())));
}

}  // namespace

BenchWindows::BenchWindows(const std::filesystem::path& folder) {
    useRuntimeFolder(folder / "runtime");
    const QString executable = QString::fromStdString((folder / "Project1").string());
    // dialogs is declared before windows_, so it is ready here and is destroyed only after the
    // windows that were given it.
    windows_ = std::make_unique<WindowSet>(dialogs, executable);
    // Any text at this point, even a plain message, counts as a failed start.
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
    return *main().findChild<QTableView*>(QStringLiteral("grid1"));
}

}  // namespace bench
