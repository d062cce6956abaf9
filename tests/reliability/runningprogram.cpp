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

    form_ =
        std::make_unique<Tform1>(dialogs, QString::fromStdString((folder / "Project1").string()));
    form1 = form_.get();
    editor_ = std::make_unique<Tad>(dialogs);
    ad = editor_.get();
    search_ = std::make_unique<Tfin>(dialogs);
    fin = search_.get();
    form_->show();
    QCoreApplication::processEvents();
}

RunningProgram::~RunningProgram() {
    search_.reset();
    editor_.reset();
    form_.reset();
    fin = nullptr;
    ad = nullptr;
    form1 = nullptr;
}

QTableView& RunningProgram::grid() const {
    return *form_->findChild<QTableView*>(QStringLiteral("grid1"));
}

QLineEdit& RunningProgram::titleBox() const {
    return *editor_->findChild<QLineEdit*>(QStringLiteral("edittm"));
}

QPlainTextEdit& RunningProgram::contentBox() const {
    return *editor_->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
}

QString RunningProgram::countLine() const {
    return form_->findChild<QLabel*>(QStringLiteral("barPanel0"))->text();
}

void RunningProgram::openEditor(EditorMode mode, const QString& title,
                                const QString& content) const {
    if (mode == EditorMode::Add) {
        form_->btnnewClick();
    } else {
        form_->btneditClick();
    }
    ASSERT_TRUE(editor_->isVisible()) << "the editor did not open";
    titleBox().setText(title);
    contentBox().setPlainText(content);
}

}  // namespace faultmatrix
