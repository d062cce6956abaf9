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
    form_ = std::make_unique<Tform1>(dialogs, executable);
    if (!dialogs.lastShown().isEmpty()) {
        throw std::runtime_error("the main window over " + folder.string() +
                                 " showed: " + dialogs.lastShown().toStdString());
    }
    editor_ = std::make_unique<Tad>(dialogs);
    search_ = std::make_unique<Tfin>(dialogs);
    makeCurrent();
    form_->show();
    if (!QTest::qWaitForWindowExposed(form_.get())) {
        throw std::runtime_error("the main window over " + folder.string() + " was never shown");
    }
}

BenchWindows::~BenchWindows() {
    if (form1 == form_.get()) {
        form1 = nullptr;
        ad = nullptr;
        fin = nullptr;
    }
    search_.reset();
    editor_.reset();
    form_.reset();
}

void BenchWindows::makeCurrent() {
    form1 = form_.get();
    ad = editor_.get();
    fin = search_.get();
}

QTableView& BenchWindows::grid() const {
    return *form_->findChild<QTableView*>(QStringLiteral("grid1"));
}

}  // namespace bench
