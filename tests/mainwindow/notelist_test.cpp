// The grid and the content view as the user meets them: letters typed into the read-only grid
// do nothing, a note that could not be read while another program held the file shows once
// the file is free again, and a new note the file refused is marked in the grid where the
// content view shows it. Input goes through the window system; the other program is a real
// process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

#include "Unit1.h"
#include "lockingprogram.h"
#include "programwindows.h"
#include "readable.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testsupport::click;
using testsupport::messageBox;
using testsupport::Note;
using testsupport::pressKey;
using testsupport::PrintTo;
using testsupport::ProgramWindows;
using testsupport::typeKeys;
using Entry = testsupport::ScriptedDialogs::Entry;
using reliability::LockingProgram;
using namespace testsupport::texts;

constexpr int kWaitMs = 5000;

QString cell(const ProgramWindows& program, int row, int column = 0) {
    const QAbstractItemModel& model = *program.grid().model();
    return model.data(model.index(row, column)).toString();
}

// Letters other than the buttons' access letters would start the view's search for a row by
// its first letters, which reads every row: the grid takes none of them.
TEST(NoteListTest, LettersTypedIntoTheGridMoveNothing) {
    ProgramWindows program({{"甲", "一"}, {"xyz", "二"}, {"qrs", "三"}});
    click(program.grid(), program.grid().visualRect(program.grid().model()->index(0, 0)).center());
    typeKeys(QStringLiteral("xqQXbz"));
    EXPECT_EQ(program.grid().currentIndex().row(), 0);
    EXPECT_EQ(program.main().notes().currentRow(), 0);
    EXPECT_EQ(program.content().shownText(), QStringLiteral("一"));
    EXPECT_TRUE(program.dialogs.shown().empty());
    EXPECT_TRUE(program.main().isVisible());
}

// The note moved to while another program held the file could not be read; the other program
// lets the file go without writing anything, so nothing tells the program the file changed.
TEST(NoteListTest, ANoteThatCouldNotBeReadShowsOnceTheFileIsFree) {
    ProgramWindows program({{"甲", "第一条"}, {"乙", "第二条"}});
    click(program.grid(), program.grid().visualRect(program.grid().model()->index(0, 0)).center());
    LockingProgram other(program.databasePath());
    ASSERT_TRUE(other.locked());
    pressKey(Qt::Key_Down);
    // The windows finish what the key started while the file is still held: the grid paints,
    // then looks at the file.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(program.grid().currentIndex().row(), 1);
    EXPECT_EQ(program.content().shownText(), QString());
    other.release();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.content().shownText() == QStringLiteral("第二条"); }, kWaitMs))
        << "the content view still shows \"" << program.content().shownText().toStdString() << '"';
}

// The cursor moved while the main window was hidden (the editor's duplicate check made an
// existing note current): when the window comes back, the grid shows that note, and a click on
// a row the grid shows moves there.
TEST(NoteListTest, AfterTheEditorTheGridShowsTheCurrentNoteAndTakesClicks) {
    std::vector<Note> notes;
    for (int i = 0; i < 40; ++i) {
        notes.emplace_back("题目" + std::to_string(i), "内容" + std::to_string(i));
    }
    ProgramWindows program(notes);
    click(program.inMain("btnnew"));
    typeKeys(program.editorTitle(), QStringLiteral("题目30"));
    typeKeys(program.editorContent(), QStringLiteral("别的"));
    click(program.inEditor("BitBtn1"));
    ASSERT_THAT(program.dialogs.shown(), ElementsAre(messageBox(kDuplicate)));
    click(program.inEditor("BitBtn2"));
    ASSERT_TRUE(program.main().isVisible());
    QTableView& grid = program.grid();
    ASSERT_EQ(grid.currentIndex().row(), 30);
    const QRect shown = grid.visualRect(grid.currentIndex());
    EXPECT_TRUE(grid.viewport()->rect().contains(shown.center())) << "row 30 is not in view";
    const int target = grid.rowAt(grid.viewport()->height() / 2);
    ASSERT_NE(target, 30);
    click(grid, grid.visualRect(grid.model()->index(target, 0)).center());
    EXPECT_EQ(grid.currentIndex().row(), target);
    EXPECT_EQ(program.main().notes().currentRow(), target);
}

// A new note the file refused stays pending: the main window comes back with it marked as a
// row after the last, its title in the grid and its content in the content view, until a move
// writes it or Esc drops it.
class RefusedNewNoteTest : public testing::Test {
protected:
    RefusedNewNoteTest() : program_({{"甲", "第一条"}, {"乙", "第二条"}}) {
        // Another program's lock outlasts the add's wait; a short wait keeps the test quick.
        program_.main().notes().database().setBusyTimeout(100);
        other_ = std::make_unique<LockingProgram>(program_.databasePath());
        click(program_.inMain("btnnew"));
        typeKeys(program_.editorTitle(), QStringLiteral("丙"));
        typeKeys(program_.editorContent(), QStringLiteral("第三条"));
        click(program_.inEditor("BitBtn1"));
        click(program_.inEditor("BitBtn2"));
    }

    ProgramWindows program_;
    std::unique_ptr<LockingProgram> other_;
};

TEST_F(RefusedNewNoteTest, GridMarksThePendingNoteTheContentViewShows) {
    EXPECT_THAT(program_.dialogs.shown(),
                ElementsAre(messageBox(writeFailedBecause(kBecauseBusy))));
    ASSERT_TRUE(program_.main().isVisible());
    EXPECT_EQ(program_.grid().model()->rowCount(), 3);
    EXPECT_EQ(program_.grid().currentIndex().row(), 2);
    EXPECT_EQ(cell(program_, 2), QStringLiteral("丙"));
    EXPECT_EQ(program_.grid().model()->headerData(2, Qt::Vertical).toString(),
              QString::fromUtf16(u"\u25B6"));
    EXPECT_EQ(program_.content().shownText(), QStringLiteral("第三条"));
}

TEST_F(RefusedNewNoteTest, AMoveOnceTheFileIsFreeWritesIt) {
    other_->release();
    pressKey(Qt::Key_Up);
    EXPECT_EQ(program_.fileNotes(),
              (std::vector<Note>{{"甲", "第一条"}, {"乙", "第二条"}, {"丙", "第三条"}}));
    EXPECT_EQ(program_.grid().model()->rowCount(), 3);
    // The move ends on the note it wrote.
    EXPECT_EQ(program_.grid().currentIndex().row(), 2);
    EXPECT_EQ(program_.content().shownText(), QStringLiteral("第三条"));
    EXPECT_FALSE(program_.main().notes().hasPending());
}

TEST_F(RefusedNewNoteTest, AMoveWhileTheFileIsLockedKeepsItMarked) {
    pressKey(Qt::Key_Up);
    EXPECT_EQ(program_.dialogs.shown().size(), 2u);
    EXPECT_EQ(program_.grid().currentIndex().row(), 2);
    EXPECT_EQ(program_.content().shownText(), QStringLiteral("第三条"));
}

TEST_F(RefusedNewNoteTest, EscDropsItAndTheGridMarksTheNoteItStoodOn) {
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(program_.grid().model()->rowCount(), 2);
    EXPECT_EQ(program_.grid().currentIndex().row(), 0);
    EXPECT_EQ(program_.content().shownText(), QStringLiteral("第一条"));
    other_->release();
    EXPECT_EQ(program_.fileNotes(), (std::vector<Note>{{"甲", "第一条"}, {"乙", "第二条"}}));
}

}  // namespace
