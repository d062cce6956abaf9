// The store while another program works on the same file: holding it in an exclusive
// transaction, which keeps every other connection from reading or writing it; adding,
// renaming and deleting notes, which the store takes up at its next operation; and deleting
// the note the store's cursor stands on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "casename.h"
#include "database.h"
#include "lockingprogram.h"
#include "notetable.h"
#include "sqlitefile.h"
#include "storeerror.h"
#include "storefailurewords.h"
#include "tempdir.h"

namespace {

using reliability::LockingProgram;
using testing::HasSubstr;
using testsupport::PrintTo;
using testsupport::SqliteFile;

// Longer than a read of the current note waits, with room to spare for a slow machine, and
// shorter than the busy timeout: a read that waited the busy timeout would get through.
constexpr int kLongLockMs = 1500;
// Well within the busy timeout, for the operations that wait it out.
constexpr int kShortLockMs = 800;
// Within the wait for the current note.
constexpr int kBriefLockMs = 100;
constexpr int kHeldUntilReleased = -1;

class OtherProgramTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::makeNotesFile(path(),
                                   {{"题目1", "内容1"}, {"题目2", "内容2"}, {"题目3", "内容3"}});
        ado.open(path());
        table1.open();
    }
    std::string path() const { return dir.file("c.mdb"); }

    testsupport::TempDir dir;
    store::Database ado;
    store::NoteTable table1{ado};
};

// What one operation does while another program holds the file.
struct LockCase {
    const char* name;
    int lockMs;  // how long the lock is held once taken, or kHeldUntilReleased
    std::function<std::string(store::NoteTable&)> act;
    std::optional<std::string> result;  // what the operation gives; nullopt when it fails
};

class LockTest : public OtherProgramTest, public testing::WithParamInterface<LockCase> {};

TEST_P(LockTest, WaitsAsLongAsTheOperationMay) {
    const LockCase& test = GetParam();
    table1.moveTo(1);  // not read yet: the operation has to go to the file
    std::optional<std::string> result;
    std::string failure;
    {
        std::optional<int> hold;
        if (test.lockMs != kHeldUntilReleased) {
            hold = test.lockMs;
        }
        LockingProgram other(path(), hold);
        ASSERT_TRUE(other.locked());
        try {
            result = test.act(table1);
        } catch (const store::StoreError& error) {
            failure = storeFailureInWords(error);
        }
    }
    EXPECT_EQ(result, test.result) << failure;
    if (!test.result) {
        EXPECT_THAT(failure, HasSubstr("另一个程序正在使用它"));
    }
}

std::string gridTitle(store::NoteTable& table1) {
    return table1.gridRow(1).at(0).text;
}

std::string currentTitle(store::NoteTable& table1) {
    return table1.fieldText(0);
}

std::string addNote(store::NoteTable& table1) {
    table1.append();
    table1.setField("题目", "新");
    table1.setField("内容", "新内容");
    table1.post();
    return table1.fieldText(0);
}

std::string findContent(store::NoteTable& table1) {
    return std::to_string(table1.findContaining(1, "内容3", 0).value_or(-1));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, LockTest,
    testing::Values(
        // A row of the grid is never waited for: the grid shows it when it next paints.
        LockCase{"GridRowDoesNotWait", kLongLockMs, gridTitle, std::nullopt},
        // The current note waits long enough for another program's commit, no longer.
        LockCase{"NoteReadWaitsOutABriefLock", kBriefLockMs, currentTitle, "题目2"},
        LockCase{"NoteReadGivesUpOnALongLock", kLongLockMs, currentTitle, std::nullopt},
        // Commands wait up to the busy timeout.
        LockCase{"WriteWaitsOutALockShorterThanTheBusyTimeout", kShortLockMs, addNote, "新"},
        LockCase{"WriteFailsUnderALockThatOutlastsIt", kHeldUntilReleased, addNote, std::nullopt},
        LockCase{"SearchWaitsOutALockShorterThanTheBusyTimeout", kShortLockMs, findContent, "2"},
        LockCase{"SearchFailsUnderALockThatOutlastsIt", kHeldUntilReleased, findContent,
                 std::nullopt}),
    testsupport::CaseName());

// Once the other program lets go, what could not be read reads, and a refused write is still
// pending and goes in.
TEST_F(OtherProgramTest, AfterTheLockGoesEverythingReadsAndThePendingNoteIsWritten) {
    {
        LockingProgram other(path());
        ASSERT_TRUE(other.locked());
        EXPECT_THROW(table1.gridRow(2), store::StoreError);
        EXPECT_THROW(addNote(table1), store::StoreError);
    }
    EXPECT_EQ(table1.gridRow(2).at(0).text, "题目3");
    EXPECT_TRUE(table1.hasPending());
    table1.first();
    EXPECT_EQ(SqliteFile(path()).notes().back(), (testsupport::Note{"新", "新内容"}));
}

// A note another program deleted while the cursor stood on it, then changed through the
// store: the change is kept as a note of its own, after the last, with the note's other fields
// as the store read them; the cursor stands on it.
struct DeletedCase {
    const char* name;
    bool readBeforeTheDelete;
    // The new row: rowid, title, content, extra field.
    std::vector<std::optional<std::string>> newRow;
};

class DeletedNoteTest : public testing::TestWithParam<DeletedCase> {};

TEST_P(DeletedNoteTest, ChangeIsKeptAsANoteOfItsOwn) {
    const DeletedCase& test = GetParam();
    testsupport::TempDir dir;
    const std::string path = dir.file("c.mdb");
    SqliteFile other(path);
    other.exec(R"(CREATE TABLE c("题目" VARCHAR(50), "内容" TEXT, "编号" INTEGER))");
    other.exec(R"(INSERT INTO c VALUES ('a', 'A', 1), ('b', 'B', 2), ('c', 'C', 3))");
    store::Database ado;
    store::NoteTable table1(ado);
    ado.open(path);
    table1.open();
    table1.moveTo(1);
    if (test.readBeforeTheDelete) {
        EXPECT_EQ(table1.fieldText(0), "b");
    }

    other.exec(R"(DELETE FROM c WHERE "题目" = 'b')");
    table1.beginEdit();
    table1.setField("内容", "changed");
    store::Posted posted = store::Posted::AsShown;
    ASSERT_NO_THROW(posted = table1.post());

    EXPECT_EQ(posted, store::Posted::AsNewNote);
    EXPECT_FALSE(table1.hasPending());
    EXPECT_EQ(table1.count(), 3);
    EXPECT_EQ(table1.currentRow(), 2);
    EXPECT_EQ(table1.fieldText(1), "changed");
    using Row = std::vector<std::optional<std::string>>;
    EXPECT_EQ(other.query(R"(SELECT rowid, "题目", "内容", "编号" FROM c ORDER BY rowid)"),
              (std::vector<Row>{{"1", "a", "A", "1"}, {"3", "c", "C", "3"}, test.newRow}));
}

INSTANTIATE_TEST_SUITE_P(
    Notes, DeletedNoteTest,
    testing::Values(
        // What the store read of the note before it went is kept beside the change.
        DeletedCase{"ReadBeforeItWent", true, {"4", "b", "changed", "2"}},
        // Never read: only the change is there to keep.
        DeletedCase{"NeverRead", false, {"4", std::nullopt, "changed", std::nullopt}}),
    testsupport::CaseName());

// Deleting a note another program deleted already leaves the file as it is and the cursor
// without it; one another program changed is not deleted.
class DeletedElsewhereTest : public testing::Test {
protected:
    DeletedElsewhereTest() {
        testsupport::makeNotesFile(path, {{"a", "A"}, {"b", "B"}});
        ado.open(path);
        table1.open();
    }

    testsupport::TempDir dir;
    const std::string path = dir.file("c.mdb");
    store::Database ado;
    store::NoteTable table1{ado};
};

TEST_F(DeletedElsewhereTest, DeletingItAgainRemovesItFromTheCursorQuietly) {
    SqliteFile(path).exec(R"(DELETE FROM c WHERE "题目" = 'a')");
    EXPECT_NO_THROW(table1.remove());
    EXPECT_EQ(table1.count(), 1);
    EXPECT_EQ(table1.fieldText(0), "b");
    EXPECT_EQ(SqliteFile(path).notes(), (std::vector<testsupport::Note>{{"b", "B"}}));
}

TEST_F(DeletedElsewhereTest, DeletingOneAnotherProgramChangedDeletesNothing) {
    ASSERT_EQ(table1.fieldText(1), "A");
    SqliteFile(path).exec(R"(UPDATE c SET "内容" = 'A2' WHERE "题目" = 'a')");
    EXPECT_THROW(table1.remove(), store::NoteChangedElsewhere);
    EXPECT_EQ(table1.count(), 2);
    EXPECT_EQ(table1.fieldText(1), "A2");
    EXPECT_EQ(SqliteFile(path).notes(), (std::vector<testsupport::Note>{{"a", "A2"}, {"b", "B"}}));
}

// What the store shows after another program changed the file, once any operation has
// looked: every value it keeps, the count, the title hashes and the cursor's note.
struct ChangeCase {
    const char* name;
    std::string otherProgram;  // SQL run by the other program
    int currentBefore;
    int countAfter;
    int currentAfter;
    std::string currentTitleAfter;
    std::optional<std::string> foundTitle;  // a title findTitle() must now find
    std::string goneTitle;                  // a title it must no longer find
};

class OtherProgramChangeTest : public OtherProgramTest,
                               public testing::WithParamInterface<ChangeCase> {};

TEST_P(OtherProgramChangeTest, IsTakenUpAtTheNextOperation) {
    const ChangeCase& test = GetParam();
    table1.moveTo(test.currentBefore);
    // Every cache filled: the current note's values and the title hashes.
    ASSERT_FALSE(table1.fieldText(0).empty());
    ASSERT_TRUE(table1.findTitle("题目1"));
    table1.moveTo(test.currentBefore);

    SqliteFile(path()).exec(test.otherProgram);
    EXPECT_EQ(table1.fieldText(0), test.currentTitleAfter);
    EXPECT_EQ(table1.count(), test.countAfter);
    EXPECT_EQ(table1.currentRow(), test.currentAfter);
    EXPECT_FALSE(table1.findTitle(test.goneTitle));
    if (test.foundTitle) {
        EXPECT_TRUE(table1.findTitle(*test.foundTitle));
        EXPECT_EQ(table1.fieldText(0), *test.foundTitle);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OtherProgramChangeTest,
    testing::Values(
        ChangeCase{"RenamedTheCurrentNote", R"(UPDATE c SET "题目" = 'renamed' WHERE rowid = 2)", 1,
                   3, 1, "renamed", "renamed", "题目2"},
        ChangeCase{"AddedANote", R"(INSERT INTO c VALUES ('题目4', '内容4'))", 1, 4, 1, "题目2",
                   "题目4", "题目5"},
        ChangeCase{"DeletedANoteBeforeTheCurrent", "DELETE FROM c WHERE rowid = 1", 2, 2, 1,
                   "题目3", "题目3", "题目1"},
        // The note that followed it is current, as after the program's own delete.
        ChangeCase{"DeletedTheCurrentNote", "DELETE FROM c WHERE rowid = 2", 1, 2, 1, "题目3",
                   "题目1", "题目2"},
        ChangeCase{"DeletedTheLastNoteWhileCurrent", "DELETE FROM c WHERE rowid = 3", 2, 2, 1,
                   "题目2", "题目2", "题目3"},
        ChangeCase{"DeletedEveryNote", "DELETE FROM c", 1, 0, -1, "", std::nullopt, "题目1"}),
    testsupport::CaseName());

// Looking costs nothing when nothing changed: the observers hear of no reset. The program's
// own writes are not another program's.
TEST_F(OtherProgramTest, NothingChangedMeansNoRefresh) {
    struct ResetCounter final : store::TableObserver {
        void tableReset() override { ++resets; }
        int resets = 0;
    } counter;
    table1.addObserver(&counter);
    table1.append();
    table1.setField("题目", "新");
    table1.post();
    table1.remove();
    EXPECT_FALSE(table1.refreshIfChangedElsewhere());
    table1.first();
    table1.next();
    EXPECT_EQ(counter.resets, 0);

    SqliteFile(path()).exec(R"(UPDATE c SET "内容" = 'x' WHERE rowid = 1)");
    EXPECT_TRUE(table1.refreshIfChangedElsewhere());
    EXPECT_EQ(counter.resets, 1);
    EXPECT_FALSE(table1.refreshIfChangedElsewhere());
    table1.removeObserver(&counter);
}

// A note another program adds while a change of the program's is pending: the rows stay as
// they are until the change is written, then the new note is there too.
TEST_F(OtherProgramTest, ChangeOfAnotherProgramWaitsForThePendingRecord) {
    table1.moveTo(1);
    table1.beginEdit();
    table1.setField("内容", "改过");
    SqliteFile(path()).exec(
        R"(DELETE FROM c WHERE rowid = 1; INSERT INTO c VALUES ('题目4', '内容4'))");
    EXPECT_TRUE(table1.refreshIfChangedElsewhere());
    EXPECT_EQ(table1.count(), 3);
    EXPECT_EQ(table1.currentRow(), 1);
    EXPECT_EQ(table1.fieldText(1), "改过");
    table1.post();
    EXPECT_EQ(table1.count(), 3);
    EXPECT_EQ(table1.currentRow(), 0);
    EXPECT_EQ(table1.fieldText(0), "题目2");
    EXPECT_EQ(SqliteFile(path()).notes(),
              (std::vector<testsupport::Note>{
                  {"题目2", "改过"}, {"题目3", "内容3"}, {"题目4", "内容4"}}));
}

}  // namespace
