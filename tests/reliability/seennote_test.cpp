// A modify or a delete changes only the note the user saw, as the windows showed it, while
// another program - SQLite's shell, a process of its own - changes the file under them: it
// deletes the note, changes it, puts a note of its own at its rowid, or renumbers the rows
// with VACUUM. When the file no longer holds the note as shown, nothing is overwritten or
// deleted blind: a modify is kept as a note of its own, a delete deletes nothing, and the user
// is told; a note that only moved to another rowid is still the one written or deleted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "add.h"
#include "find.h"
#include "programwindows.h"
#include "readable.h"
#include "sqliteshell.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using reliability::SqliteShell;
using testing::ElementsAreArray;
using testsupport::click;
using testsupport::messageBox;
using testsupport::Note;
using testsupport::ProgramWindows;
using testsupport::questionBox;
using testsupport::retype;
using Kind = testsupport::ScriptedDialogs::Kind;
using Entry = testsupport::ScriptedDialogs::Entry;
using Mode = ProgramWindows::EditorMode;
using namespace testsupport::texts;

const std::vector<Note> kThree = {{"题目1", "内容1"}, {"题目2", "内容2"}, {"题目3", "内容3"}};

// What the other program does, as SQL for SQLite's shell.
const std::string kDeleteSecond = R"(DELETE FROM c WHERE "题目" = '题目2';)";
const std::string kChangeSecond = R"(UPDATE c SET "内容" = '他写的' WHERE "题目" = '题目2';)";
const std::string kRetitleSecond = R"(UPDATE c SET "题目" = '他的题目' WHERE "题目" = '题目2';)";
// The last note goes and a note of the other program's takes its rowid, as SQLite gives the
// highest rowid again.
const std::string kReplaceLast =
    R"(DELETE FROM c WHERE "题目" = '题目3'; INSERT INTO c VALUES ('丁', '丁的内容');)";
// The first note goes and VACUUM renumbers the others: each moves to the rowid before its own.
const std::string kRenumber = R"(DELETE FROM c WHERE "题目" = '题目1'; VACUUM;)";

struct SeenCase {
    const char* name;
    int row;  // the note the user chooses in the grid
    // What the user does; `other` runs the other program's SQL at the moment the case
    // chooses.
    std::function<void(ProgramWindows&, const std::function<void()>& other)> act;
    std::string otherProgram;
    std::vector<Entry> boxes;
    std::vector<Note> fileAfter;
};

void PrintTo(const SeenCase& test, std::ostream* out) {
    *out << test.name;
}

// The user opens the editor on the note, the other program acts, the user retypes the content
// (or changes nothing) and presses 修改.
auto modifyWhileOpen(const char* content) {
    return [content](ProgramWindows& program, const std::function<void()>& other) {
        program.openEditor(Mode::Modify);
        other();
        if (content != nullptr) {
            retype(program.editorContent(), QString::fromUtf8(content));
        }
        click(program.inEditor("BitBtn1"));
    };
}

// The user presses 删除 and answers Yes; the other program acts while the question is up.
void deleteWhileAsked(ProgramWindows& program, const std::function<void()>& other) {
    program.dialogs.onShow([&other](const Entry& box) {
        if (box.kind == Kind::Confirm) {
            other();
        }
    });
    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));
}

// The same, and while the question is up the user minimises the main window and restores it,
// which shows it the file as it is now: Yes still deletes only the note the question named.
void deleteWhileAskedAndLookedAgain(ProgramWindows& program, const std::function<void()>& other) {
    QWindow* mainWindow = program.main().windowHandle();
    program.dialogs.onShow([&other, mainWindow](const Entry& box) {
        if (box.kind == Kind::Confirm) {
            other();
            mainWindow->showMinimized();
            mainWindow->showNormal();
        }
    });
    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));
}

class SeenNoteTest : public testing::TestWithParam<SeenCase> {};

TEST_P(SeenNoteTest, OnlyTheNoteAsShownIsWritten) {
    const SeenCase& test = GetParam();
    ProgramWindows program(kThree);
    QTableView& grid = program.grid();
    click(grid, grid.visualRect(grid.model()->index(test.row, 0)).center());
    SqliteShell shell(program.databasePath());

    test.act(program, [&] { shell.run(test.otherProgram); });

    EXPECT_THAT(program.dialogs.shown(), ElementsAreArray(test.boxes));
    EXPECT_EQ(program.fileNotes(), test.fileAfter);
    EXPECT_FALSE(program.main().notes().hasPending());
    // The windows show the file as it now is.
    EXPECT_EQ(grid.model()->rowCount(), static_cast<int>(test.fileAfter.size()));
}

INSTANTIATE_TEST_SUITE_P(
    OtherPrograms, SeenNoteTest,
    testing::Values(
        SeenCase{"ModifyAfterItWasDeleted",
                 1,
                 modifyWhileOpen("我写的"),
                 kDeleteSecond,
                 {messageBox(kSavedAsNew)},
                 {{"题目1", "内容1"}, {"题目3", "内容3"}, {"题目2", "我写的"}}},
        // The other program's change stays; the user's is beside it.
        SeenCase{
            "ModifyAfterItWasChanged",
            1,
            modifyWhileOpen("我写的"),
            kChangeSecond,
            {messageBox(kSavedAsNew)},
            {{"题目1", "内容1"}, {"题目2", "他写的"}, {"题目3", "内容3"}, {"题目2", "我写的"}}},
        // A field the change does not write may change meanwhile: the change goes in place,
        // and the other program's value stays.
        SeenCase{"ModifyAfterAnotherFieldWasChanged",
                 1,
                 modifyWhileOpen("我写的"),
                 kRetitleSecond,
                 {messageBox(kModified)},
                 {{"题目1", "内容1"}, {"他的题目", "我写的"}, {"题目3", "内容3"}}},
        SeenCase{"ModifyAfterAnotherNoteTookItsRowid",
                 2,
                 modifyWhileOpen("我写的"),
                 kReplaceLast,
                 {messageBox(kSavedAsNew)},
                 {{"题目1", "内容1"}, {"题目2", "内容2"}, {"丁", "丁的内容"}, {"题目3", "我写的"}}},
        // Nothing typed: what the boxes showed is kept all the same, as 修改 then says.
        SeenCase{"ModifyChangingNothingAfterItWasChanged",
                 1,
                 modifyWhileOpen(nullptr),
                 kChangeSecond,
                 {messageBox(kSavedAsNew)},
                 {{"题目1", "内容1"}, {"题目2", "他写的"}, {"题目3", "内容3"}, {"题目2", "内容2"}}},
        SeenCase{"ModifyAfterVacuumRenumbered",
                 1,
                 modifyWhileOpen("我写的"),
                 kRenumber,
                 {messageBox(kModified)},
                 {{"题目2", "我写的"}, {"题目3", "内容3"}}},
        SeenCase{"DeleteAfterAnotherNoteTookItsRowid",
                 2,
                 deleteWhileAsked,
                 kReplaceLast,
                 {questionBox(askDelete("题目3")), messageBox(kChangedElsewhere)},
                 {{"题目1", "内容1"}, {"题目2", "内容2"}, {"丁", "丁的内容"}}},
        SeenCase{"DeleteAfterItWasChanged",
                 1,
                 deleteWhileAsked,
                 kChangeSecond,
                 {questionBox(askDelete("题目2")), messageBox(kChangedElsewhere)},
                 {{"题目1", "内容1"}, {"题目2", "他写的"}, {"题目3", "内容3"}}},
        SeenCase{"DeleteAfterItWasChangedAndTheWindowShowedTheChange",
                 1,
                 deleteWhileAskedAndLookedAgain,
                 kChangeSecond,
                 {questionBox(askDelete("题目2")), messageBox(kChangedElsewhere)},
                 {{"题目1", "内容1"}, {"题目2", "他写的"}, {"题目3", "内容3"}}},
        SeenCase{"DeleteAfterVacuumRenumbered",
                 1,
                 deleteWhileAsked,
                 kRenumber,
                 {questionBox(askDelete("题目2")), messageBox(kDeleted)},
                 {{"题目3", "内容3"}}},
        // Gone already, as the user asked.
        SeenCase{"DeleteAfterItWasDeleted",
                 1,
                 deleteWhileAsked,
                 kDeleteSecond,
                 {questionBox(askDelete("题目2")), messageBox(kDeleted)},
                 {{"题目1", "内容1"}, {"题目3", "内容3"}}},
        // The other program's change is taken up as soon as the user acts: the editor opens
        // on the note now current, the question names it, a search finds what the file holds.
        SeenCase{"ModifyAfterwards",
                 1,
                 [](ProgramWindows& program, const std::function<void()>& other) {
                     other();
                     program.openEditor(Mode::Modify);
                     EXPECT_EQ(program.editorTitle().text(), QString::fromUtf8("题目3"));
                     retype(program.editorContent(), QString::fromUtf8("我写的"));
                     click(program.inEditor("BitBtn1"));
                 },
                 kDeleteSecond,
                 {messageBox(kModified)},
                 {{"题目1", "内容1"}, {"题目3", "我写的"}}},
        SeenCase{"DeleteAfterwards",
                 1,
                 [](ProgramWindows& program, const std::function<void()>& other) {
                     other();
                     program.dialogs.answerNext(true);
                     click(program.inMain("btndel"));
                 },
                 kDeleteSecond,
                 {questionBox(askDelete("题目3")), messageBox(kDeleted)},
                 {{"题目1", "内容1"}}},
        SeenCase{"FindItAfterwards",
                 1,
                 [](ProgramWindows& program, const std::function<void()>& other) {
                     other();
                     program.openSearch();
                     click(program.inSearch("che2"));
                     retype(program.inSearch("Edit1"), QString::fromUtf8("内容2"));
                     click(program.inSearch("SpeedButton1"));
                     program.search().windowHandle()->close();
                 },
                 kDeleteSecond,
                 {messageBox(kNotFoundFromFirst)},
                 {{"题目1", "内容1"}, {"题目3", "内容3"}}}),
    testsupport::CaseName());

// A note of megabytes, whose fields the windows read apart from the rest of the record: a
// modify still writes only to the note as the editor showed it. The other program changes a
// field while the editor is open, and the user types into a box.
struct LargeSeenCase {
    const char* name;
    std::string otherProgram;
    bool titleTyped;
    bool contentTyped;
    std::vector<Entry> boxes;
    std::vector<Note> fileAfter;
};

void PrintTo(const LargeSeenCase& test, std::ostream* out) {
    *out << test.name;
}

const std::string kLarge = [] {
    std::string text;
    for (int line = 1; text.size() < 5'000'000; ++line) {
        text += "第" + std::to_string(line) + "行 一条长的笔记 a long note\r\n";
    }
    return text;
}();

const std::string kChangeLarge = R"(UPDATE c SET "内容" = '他写的' WHERE "题目" = '大';)";
const std::string kRetitleLarge = R"(UPDATE c SET "题目" = '他的题目' WHERE "题目" = '大';)";

class LargeSeenNoteTest : public testing::TestWithParam<LargeSeenCase> {};

TEST_P(LargeSeenNoteTest, OnlyTheNoteAsTheEditorShowedItIsWritten) {
    const LargeSeenCase& test = GetParam();
    ProgramWindows program({{"小", "small"}, {"大", kLarge}});
    QTableView& grid = program.grid();
    click(grid, grid.visualRect(grid.model()->index(1, 0)).center());
    SqliteShell shell(program.databasePath());
    click(program.inMain("btnedit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.editor().isVisible(); }, 20'000));

    shell.run(test.otherProgram);
    if (test.titleTyped) {
        testsupport::typeKeys(program.editorTitle(), QString::fromUtf8("新"));
    }
    if (test.contentTyped) {
        testsupport::clickInto(program.editorContent());
        testsupport::pressKey(Qt::Key_End, Qt::ControlModifier);
        testsupport::typeKeys(QString::fromUtf8("我"));
    }
    click(program.inEditor("BitBtn1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.main().isVisible(); }, 20'000));

    EXPECT_THAT(program.dialogs.shown(), ElementsAreArray(test.boxes));
    const std::vector<Note> file = program.fileNotes();
    ASSERT_EQ(file.size(), test.fileAfter.size());
    for (std::size_t i = 0; i < file.size(); ++i) {
        EXPECT_EQ(file[i].first, test.fileAfter[i].first) << "note " << i;
        EXPECT_TRUE(file[i].second == test.fileAfter[i].second)
            << "note " << i << " holds " << file[i].second.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    OtherPrograms, LargeSeenNoteTest,
    testing::Values(LargeSeenCase{"ContentTypedAfterTheContentWasChanged",
                                  kChangeLarge,
                                  false,
                                  true,
                                  {messageBox(kSavedAsNew)},
                                  {{"小", "small"}, {"大", "他写的"}, {"大", kLarge + "我"}}},
                    LargeSeenCase{"TitleTypedAfterTheTitleWasChanged",
                                  kRetitleLarge,
                                  true,
                                  false,
                                  {messageBox(kSavedAsNew)},
                                  {{"小", "small"}, {"他的题目", kLarge}, {"大新", kLarge}}},
                    // A field the change does not write may change meanwhile, as on any note.
                    LargeSeenCase{"TitleTypedAfterTheContentWasChanged",
                                  kChangeLarge,
                                  true,
                                  false,
                                  {messageBox(kModified)},
                                  {{"小", "small"}, {"大新", "他写的"}}}),
    testsupport::CaseName());

}  // namespace
