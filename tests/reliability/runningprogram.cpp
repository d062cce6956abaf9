/*
 * Drives the program's windows as a user would, by clicks and key presses. Construction brings the
 * main window up and active, and the other methods build on that: they find a control by name in
 * one of the three windows, click it, and send keys to whatever then has the focus. Failed steps
 * are reported through gtest assertions, which do not stop the calling test by themselves.
 */
#include "runningprogram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include "Unit1.h"
#include "add.h"
#include "find.h"
#include "programwindows.h"
#include "userinput.h"

namespace faultmatrix {

// dialogs is declared before windows_, so it exists when it is handed over here and outlives the
// windows.
RunningProgram::RunningProgram(const std::filesystem::path& folder, int progressDelayMs)
    : windows_(std::make_unique<testsupport::FolderWindows>(folder, dialogs, progressDelayMs)) {
    main().show();
    main().activateWindow();
    testsupport::becomesActive(main());
}

RunningProgram::~RunningProgram() = default;

QTableView& RunningProgram::grid() const {
    return windows_->grid();
}

QLineEdit& RunningProgram::titleBox() const {
    return windows_->titleBox();
}

QPlainTextEdit& RunningProgram::contentBox() const {
    return windows_->contentBox();
}

QString RunningProgram::countLine() const {
    return windows_->countLine().text();
}

QWidget& RunningProgram::inMain(const char* name) const {
    return testsupport::controlOf(main(), name);
}

QWidget& RunningProgram::inEditor(const char* name) const {
    return testsupport::controlOf(editor(), name);
}

QWidget& RunningProgram::inSearch(const char* name) const {
    return testsupport::controlOf(search(), name);
}

void RunningProgram::clickRow(int row) const {
    const QRect cell = grid().visualRect(grid().model()->index(row, 0));
    // The whole cell must lie inside the viewport, as its centre could otherwise be a point the
    // grid does not show. A failure returns from this method only.
    ASSERT_TRUE(grid().viewport()->rect().contains(cell)) << "row " << row << " is not in view";
    testsupport::click(grid(), cell.center());
}

void RunningProgram::pressInGrid(Qt::Key key, Qt::KeyboardModifiers modifiers) const {
    // pressKey() names no widget, so without this check the key could land in another control.
    ASSERT_EQ(QApplication::focusWidget(), &grid()) << "the grid does not have the focus";
    testsupport::pressKey(key, modifiers);
}

void RunningProgram::goToLastNote() const {
    pressInGrid(Qt::Key_End, Qt::ControlModifier);
}

namespace {

// Selects what the box holds and pastes the text over it.
void pasteOver(QWidget& box, const QString& text) {
    // The click gives the box the focus, and Ctrl+A selects its old text so that the paste
    // replaces it.
    testsupport::clickInto(box);
    testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
    testsupport::paste(text);
}

}  // namespace

void RunningProgram::openEditor(EditorMode mode, const QString& title,
                                const QString& content) const {
    // Add goes through btnnew and Modify through btnedit. If the editor stays shut, the method
    // returns here and nothing is pasted.
    ASSERT_TRUE(
        testsupport::clickToOpen(inMain(mode == EditorMode::Add ? "btnnew" : "btnedit"), editor()))
        << "the editor did not open";
    pasteOver(titleBox(), title);
    pasteOver(contentBox(), content);
}

void RunningProgram::cancelEditor() const {
    testsupport::click(inEditor("BitBtn2"));
    // An expectation rather than an assertion, so the wait for the main window still follows.
    EXPECT_FALSE(editor().isVisible()) << "the editor stayed open";
    testsupport::becomesActive(main());
}

void RunningProgram::openSearch(SearchIn field, const QString& keyword) const {
    ASSERT_TRUE(testsupport::clickToOpen(inMain("btnfind"), search()))
        << "the search window did not open";
    // The field is chosen before the keyword is entered: che1 for Title, che2 for Content.
    testsupport::click(inSearch(field == SearchIn::Title ? "che1" : "che2"));
    pasteOver(inSearch("Edit1"), keyword);
}

}  // namespace faultmatrix
