// Delete one note and delete all: the questions, what goes, what the user is told, and
// silence whenever anything fails. The file is checked through a connection of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTableView>

#include "Unit1.h"
#include "programwindows.h"
#include "readable.h"
#include "readonly.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testsupport::click;
using testsupport::messageBox;
using testsupport::Note;
using testsupport::PrintTo;
using testsupport::ProgramWindows;
using testsupport::questionBox;
using Kind = testsupport::ScriptedDialogs::Kind;
using Entry = testsupport::ScriptedDialogs::Entry;
using namespace testsupport::texts;

const std::vector<Note> kThree = {{"一", "1"}, {"二", "2"}, {"三", "3"}};
const std::vector<Note> kFive = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}};

TEST(DeleteTest, DeletesTheCurrentNoteAndTheFollowingOneBecomesCurrent) {
    ProgramWindows program(kThree);
    program.main().notes().moveTo(1);
    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));

    EXPECT_THAT(program.dialogs.shown(),
                ElementsAre(questionBox(askDelete("二")), messageBox(kDeleted)));
    EXPECT_THAT(program.fileNotes(), ElementsAre(Note{"一", "1"}, Note{"三", "3"}));
    EXPECT_EQ(program.main().notes().fieldText(0), "三");
    EXPECT_EQ(program.grid().currentIndex().row(), 1);
    EXPECT_EQ(program.grid().model()->rowCount(), 2);
    EXPECT_EQ(program.countLine(), countLine(2));
}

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
    std::string question;
};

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
    EXPECT_EQ(program.fileNotes(), kFive);
    EXPECT_EQ(program.main().notes().currentRow(), 2);
}

INSTANTIATE_TEST_SUITE_P(Commands, RefusalTest, testing::ValuesIn(kDeleteCommandsOnTheThirdNote),
                         testsupport::CaseName());

class ReadOnlyDeleteTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ReadOnlyDeleteTest, FailsSilentlyAndKeepsEveryNote) {
    ProgramWindows program;
    testsupport::makeNotesFile(program.databasePath(), kFive);
    testsupport::ReadOnlyFile readOnly(program.databasePath());
    if (!readOnly.effective()) {
        GTEST_SKIP() << "this file system cannot make the file read-only for this user";
    }
    program.start();
    program.main().notes().moveTo(2);
    program.dialogs.answerNext(true);
    click(program.inMain(GetParam().button));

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
    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));
    click(program.inMain("btndelall"));
    EXPECT_THAT(program.dialogs.shown(),
                ElementsAre(testing::Field(&Entry::kind, Kind::Error), questionBox(kAskDeleteAll)));
}

}  // namespace
