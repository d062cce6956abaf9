// Delete one note and delete all: the questions, what goes, what the user is told, and
// silence whenever anything fails. The file is checked through a connection of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include "Unit1.h"
#include "add.h"
#include "programwindows.h"
#include "readable.h"
#include "readonly.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testsupport::click;
using testsupport::clickInto;
using testsupport::messageBox;
using testsupport::Note;
using testsupport::pressKey;
using testsupport::PrintTo;
using testsupport::ProgramWindows;
using testsupport::questionBox;
using testsupport::turnWheel;
using testsupport::typeKeys;
using Kind = testsupport::ScriptedDialogs::Kind;
using Entry = testsupport::ScriptedDialogs::Entry;
using namespace testsupport::texts;

// The titles differ, so the list left after a deletion shows which note went.
const std::vector<Note> kThree = {{"一", "1"}, {"二", "2"}, {"三", "3"}};
const std::vector<Note> kFive = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}};

TEST(DeleteTest, DeletesTheCurrentNoteAndTheFollowingOneBecomesCurrent) {
    ProgramWindows program(kThree);
    // Rows count from 0, so row 1 is the second note, "二", the title the question must then name.
    program.main().notes().moveTo(1);
    // The answer has to be waiting before the click, because the question comes up while the click
    // is still being handled.
    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));

    EXPECT_THAT(program.dialogs.shown(),
                ElementsAre(questionBox(askDelete("二")), messageBox(kDeleted)));
    EXPECT_THAT(program.fileNotes(), ElementsAre(Note{"一", "1"}, Note{"三", "3"}));
    EXPECT_EQ(program.main().notes().fieldText(0), "三");
    // The row number stays at 1 while the notes below move up: "三" was row 2 and is now row 1, so
    // the current note is the one that followed the deleted one.
    EXPECT_EQ(program.grid().currentIndex().row(), 1);
    EXPECT_EQ(program.grid().model()->rowCount(), 2);
    EXPECT_EQ(program.countLine(), countLine(2));
}

// An empty store still brings up the question, but the Yes leads to no "deleted" message, unlike
// delete-all, which reports success on an empty store too.
TEST(DeleteTest, WithNoNotesAsksWithAnEmptyTitleAndYesDoesNothing) {
    ProgramWindows program(std::vector<Note>{});
    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));
    EXPECT_THAT(program.dialogs.shown(), ElementsAre(questionBox(askDelete(""))));
    EXPECT_TRUE(program.fileNotes().empty());
    EXPECT_EQ(program.countLine(), countLine(0));
}

// A title of megabytes from another program: the question names its start, cut at a whole
// character, and an ellipsis; the grid shows its start too. Yes deletes the note all the same.
TEST(DeleteTest, ALongTitleIsNamedByItsStart) {
    // A letter and its combining accent straddle the cut: they stay together.
    const std::string start = std::string(199, 'x') + "e\xCC\x81";
    const std::string title = start + std::string(1'000'000, 'y');
    ProgramWindows program(std::vector<Note>{{"一", "1"}, {title, "2"}});
    program.main().notes().moveTo(1);
    EXPECT_EQ(program.grid().model()->index(1, 0).data().toString().size(), 256);

    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));

    EXPECT_THAT(program.dialogs.shown(),
                ElementsAre(questionBox(askDelete(std::string(199, 'x') + "\xE2\x80\xA6")),
                            messageBox(kDeleted)));
    EXPECT_THAT(program.fileNotes(), ElementsAre(Note{"一", "1"}));
}

// A title of 10 MB from another program, through every command a user gives it: the grid
// shows it and scrolls over it, 修改 opens it, the content typed into is written with the title
// as it was, and the question before the delete names its start.
TEST(DeleteTest, ATenMegabyteTitleGoesThroughEveryCommand) {
    const std::string title = "长题目" + std::string(10'000'000, 'y');
    std::vector<Note> notes;
    for (int note = 0; note < 40; ++note) {
        notes.emplace_back("题目" + std::to_string(note), "内容");
    }
    notes.emplace_back(title, "长的");
    ProgramWindows program(notes);
    QTableView& grid = program.grid();
    click(grid, grid.visualRect(grid.model()->index(0, 0)).center());
    pressKey(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(grid.currentIndex().row(), 40);
    turnWheel(grid, 5);
    turnWheel(grid, -5);
    EXPECT_TRUE(grid.model()->index(40, 0).data().toString().startsWith(u"长题目yyy"));

    click(program.inMain("btnedit"));
    ASSERT_TRUE(program.editor().isVisible());
    clickInto(program.editorContent());
    pressKey(Qt::Key_End, Qt::ControlModifier);
    typeKeys(QStringLiteral("尾"));
    click(program.inEditor("BitBtn1"));
    EXPECT_THAT(program.dialogs.shown(), ElementsAre(messageBox(kModified)));
    EXPECT_EQ(program.fileNotes().back(), (Note{title, "长的尾"}));

    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));
    EXPECT_THAT(
        program.dialogs.shown(),
        ElementsAre(messageBox(kModified),
                    questionBox(askDelete("长题目" + std::string(197, 'y') + "\xE2\x80\xA6")),
                    messageBox(kDeleted)));
    EXPECT_EQ(program.fileNotes().size(), 40u);
}

struct DeleteAllCase {
    const char* name;
    std::vector<Note> notes;
};

class DeleteAllTest : public testing::TestWithParam<DeleteAllCase> {};

TEST_P(DeleteAllTest, LeavesNoNoteAndSaysSo) {
    ProgramWindows program(GetParam().notes);
    program.dialogs.answerNext(true);
    click(program.inMain("btndelall"));
    EXPECT_THAT(program.dialogs.shown(),
                ElementsAre(questionBox(kAskDeleteAll), messageBox(kAllDeleted)));
    EXPECT_TRUE(program.fileNotes().empty());
    EXPECT_EQ(program.grid().model()->rowCount(), 0);
    EXPECT_TRUE(program.content().shownText().isEmpty());
    EXPECT_EQ(program.countLine(), countLine(0));
}

INSTANTIATE_TEST_SUITE_P(Stores, DeleteAllTest,
                         testing::Values(DeleteAllCase{"FiveNotes", kFive},
                                         DeleteAllCase{"NoNotes", {}}),
                         testsupport::CaseName());

// Refusing, by No or by closing the box, is the same answer: nothing changes.
struct RefusalCase {
    const char* name;
    const char* button;
    // The exact text the command must ask; both the refusal and the read-only tests compare it
    // with the one box shown.
    std::string question;
};

// "c" is the title at row 2 of kFive, the row both test bodies move to. Changing that row or the
// list means changing this title as well.
const RefusalCase kDeleteCommandsOnTheThirdNote[] = {
    {"DeleteOne", "btndel", askDelete("c")},
    {"DeleteAll", "btndelall", kAskDeleteAll},
};

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, LeavesTheFileUntouched) {
    ProgramWindows program(kFive);
    program.main().notes().moveTo(2);
    program.dialogs.answerNext(false);
    click(program.inMain(GetParam().button));
    EXPECT_THAT(program.dialogs.shown(), ElementsAre(questionBox(GetParam().question)));
    // The whole list is compared, so a changed title, text or order fails the test just as a
    // missing note does.
    EXPECT_EQ(program.fileNotes(), kFive);
    EXPECT_EQ(program.main().notes().currentRow(), 2);
}

INSTANTIATE_TEST_SUITE_P(Commands, RefusalTest, testing::ValuesIn(kDeleteCommandsOnTheThirdNote),
                         testsupport::CaseName());

class ReadOnlyDeleteTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ReadOnlyDeleteTest, FailsSilentlyAndKeepsEveryNote) {
    // Constructed without notes, so that the file can be filled and made read-only before start()
    // opens it; the order of these steps matters.
    ProgramWindows program;
    testsupport::makeNotesFile(program.databasePath(), kFive);
    testsupport::ReadOnlyFile readOnly(program.databasePath());
    // Some users, such as root, can write in spite of the permission bits. The deletion would then
    // succeed, so the test is skipped instead of failing.
    if (!readOnly.effective()) {
        GTEST_SKIP() << "this file system cannot make the file read-only for this user";
    }
    program.start();
    program.main().notes().moveTo(2);
    // Yes is needed here: the deletion must really be tried for its failure to be seen. With No
    // this would only repeat the refusal test.
    program.dialogs.answerNext(true);
    click(program.inMain(GetParam().button));

    // The question is the sole box allowed, so neither a success message nor an error box may
    // follow the failed deletion.
    EXPECT_THAT(program.dialogs.shown(), ElementsAre(questionBox(GetParam().question)));
    EXPECT_EQ(program.fileNotes(), kFive);
    EXPECT_EQ(program.grid().model()->rowCount(), 5);
    EXPECT_EQ(program.countLine(), countLine(5));
}

INSTANTIATE_TEST_SUITE_P(Commands, ReadOnlyDeleteTest,
                         testing::ValuesIn(kDeleteCommandsOnTheThirdNote), testsupport::CaseName());

TEST(DeleteTest, StoreThatFailedToOpenKeepsBothCommandsSilent) {
    ProgramWindows program;
    program.start();  // no c.mdb: the error box at start-up
    // One answer is enough for two clicks: without an open store the single delete asks nothing,
    // and delete-all alone puts its question. The start-up error box is matched by kind only, its
    // text being left open.
    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));
    click(program.inMain("btndelall"));
    EXPECT_THAT(program.dialogs.shown(),
                ElementsAre(testing::Field(&Entry::kind, Kind::Error), questionBox(kAskDeleteAll)));
}

}  // namespace
