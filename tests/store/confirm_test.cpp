// The editor's confirm as the store takes it, on a real file, checked through a connection of
// its own: what each mode writes, what it refuses, and that a box is converted only when it is
// written.
#include "confirm.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "casename.h"
#include "database.h"
#include "notetable.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

using store::Confirmed;
using store::ConfirmMode;
using testsupport::Note;
using testsupport::PrintTo;
using testsupport::SqliteFile;

// One confirm and its outcome. The test builds a file from notes, applies meanwhile, confirms with
// the mode and the boxes, then compares both the returned value and the rows left in the file.
struct ConfirmCase {
    const char* name;
    std::vector<Note> notes;
    // What another program does after the windows showed the first note; nothing when empty.
    std::string meanwhile;
    ConfirmMode mode;
    // What the two boxes hold at the confirm: first goes in as the title, second as the content.
    Note boxes;
    // The changed flags are given by hand, not worked out from boxes, so a case can pair a stale
    // text with an unchanged flag.
    bool titleChanged;
    bool contentChanged;
    Confirmed expected;
    // The whole table in order: a missing, extra or reordered note fails the case just as a wrong
    // text does.
    std::vector<Note> inFile;
};

// Members are destroyed in reverse order: table1 before the ado it was built on, and both before
// dir, so the folder outlives the connection to the file in it.
class ConfirmTest : public testing::TestWithParam<ConfirmCase> {
protected:
    testsupport::TempDir dir;
    store::Database ado;
    store::NoteTable table1{ado};
};

TEST_P(ConfirmTest, WritesWhatTheModeAndTheBoxesSay) {
    const ConfirmCase& tested = GetParam();
    const std::string path = dir.file("c.mdb");
    // The file has to exist before the open, which does not create one.
    testsupport::makeNotesFile(path, tested.notes);
    ado.open(path);
    table1.open();
    // The value is dropped; the call is here for its place in the order, reading the first note's
    // content before the other program's change.
    table1.fieldText(1);
    if (!tested.meanwhile.empty()) {
        SqliteFile(path).exec(tested.meanwhile);
    }
    // The box lambdas capture by reference, which holds because the case outlives this call.
    const Confirmed confirmed = store::confirm(
        table1, tested.mode, {[&] { return tested.boxes.first; }, tested.titleChanged},
        {[&] { return tested.boxes.second; }, tested.contentChanged});
    // A wrong result does not end the test here, so the file is still compared and a failure shows
    // both.
    EXPECT_EQ(confirmed, tested.expected);
    // A new connection sees only what was committed, not what table1 holds.
    EXPECT_EQ(SqliteFile(path).notes(), tested.inFile);
}

// The two cases with a meanwhile depend on the file's state at the confirm, not at the open. In
// the Add one, 乙 is inserted after table1 opened, so the result is Duplicate and the row keeps 别处,
// not 二. In the Modify one, the content box still says 一 while the file says 别处; its flag is
// false, so only the title becomes 丙 and 别处 stays. With an empty table there is no note to modify,
// so Modify adds 甲.
INSTANTIATE_TEST_SUITE_P(Confirms, ConfirmTest,
                         testing::Values(ConfirmCase{"AddWritesANewNote",
                                                     {{"甲", "一"}},
                                                     "",
                                                     ConfirmMode::Add,
                                                     {"乙", "二"},
                                                     true,
                                                     true,
                                                     Confirmed::Written,
                                                     {{"甲", "一"}, {"乙", "二"}}},
                                         ConfirmCase{"AddOfATitleThereWritesNothing",
                                                     {{"甲", "一"}},
                                                     "",
                                                     ConfirmMode::Add,
                                                     {"甲", "二"},
                                                     true,
                                                     true,
                                                     Confirmed::Duplicate,
                                                     {{"甲", "一"}}},
                                         ConfirmCase{"AddSeesATitleAnotherProgramWroteMeanwhile",
                                                     {{"甲", "一"}},
                                                     R"(INSERT INTO c VALUES ('乙', '别处'))",
                                                     ConfirmMode::Add,
                                                     {"乙", "二"},
                                                     true,
                                                     true,
                                                     Confirmed::Duplicate,
                                                     {{"甲", "一"}, {"乙", "别处"}}},
                                         ConfirmCase{"ModifyWritesOnlyTheBoxTheUserChanged",
                                                     {{"甲", "一"}},
                                                     R"(UPDATE c SET "内容" = '别处')",
                                                     ConfirmMode::Modify,
                                                     {"丙", "一"},
                                                     true,
                                                     false,
                                                     Confirmed::Written,
                                                     {{"丙", "别处"}}},
                                         ConfirmCase{"ModifyOfAnEmptyTableWritesANewNote",
                                                     {},
                                                     "",
                                                     ConfirmMode::Modify,
                                                     {"甲", "一"},
                                                     true,
                                                     true,
                                                     Confirmed::Written,
                                                     {{"甲", "一"}}}),
                         testsupport::CaseName());

// A content of hundreds of megabytes costs its conversion: a change to the title alone does
// not convert it.
TEST(ConfirmBoxesTest, AnUnchangedBoxIsNotConvertedForAModify) {
    testsupport::TempDir dir;
    const std::string path = dir.file("c.mdb");
    testsupport::makeNotesFile(path, {{"甲", "一"}});
    store::Database ado;
    ado.open(path);
    store::NoteTable table1{ado};
    table1.open();
    table1.fieldText(1);
    // Counts calls of the content box's function. That function returns 一, the text already in the
    // file, so a needless conversion and write would leave the same row and only this count would
    // show it.
    int conversions = 0;
    const Confirmed confirmed =
        store::confirm(table1, ConfirmMode::Modify, {[] { return std::string("乙"); }, true},
                       {[&] {
                            ++conversions;
                            return std::string("一");
                        },
                        false});
    EXPECT_EQ(confirmed, Confirmed::Written);
    EXPECT_EQ(conversions, 0);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(SqliteFile(path).notes(), (std::vector<Note>{{"乙", "一"}}));
}

}  // namespace
