#include "runningprogram.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include "Unit1.h"
#include "add.h"
#include "find.h"

namespace faultmatrix {

RunningProgram::RunningProgram(const std::filesystem::path& folder) {
    // A runtime folder of its own, so that the instance lock of another test's program
    // running beside this one does not stop it.
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QString::fromStdString(runtime.string())));

    windows_ = std::make_unique<WindowSet>(dialogs,
                                           QString::fromStdString((folder / "Project1").string()));
    main().show();
    QCoreApplication::processEvents();
}

RunningProgram::~RunningProgram() = default;

QTableView& RunningProgram::grid() const {
    return *main().findChild<QTableView*>(QStringLiteral("grid1"));
}

QLineEdit& RunningProgram::titleBox() const {
    return *editor().findChild<QLineEdit*>(QStringLiteral("edittm"));
}

QPlainTextEdit& RunningProgram::contentBox() const {
    return *editor().findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
}

QString RunningProgram::countLine() const {
    return main().findChild<QLabel*>(QStringLiteral("barPanel0"))->text();
}

void RunningProgram::openEditor(EditorMode mode, const QString& title,
                                const QString& content) const {
    if (mode == EditorMode::Add) {
        main().btnnewClick();
    } else {
        main().btneditClick();
    }
    ASSERT_TRUE(editor().isVisible()) << "the editor did not open";
    titleBox().setText(title);
    contentBox().setPlainText(content);
}

}  // namespace faultmatrix
