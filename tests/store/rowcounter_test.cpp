// The note counter the file keeps: made for files that lack it, kept right by other programs'
// writes, mended when found wrong, and never forced on a file that cannot take it.
#include "rowcounter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "casename.h"
#include "database.h"
#include "filebytes.h"
#include "notetable.h"
#include "readonly.h"
#include "sqlitefile.h"
#include "storeerror.h"
#include "storefailurewords.h"
#include "tempdir.h"

namespace {

using testsupport::Note;
using testsupport::PrintTo;
using testsupport::SqliteFile;
using CounterAndCount = std::pair<std::string, std::string>;

const std::vector<Note> kThree = {{"a", "1"}, {"b", "2"}, {"c", "3"}};

class RowCounterTest : public testing::Test {
protected:
    std::string path() const { return dir.file("c.mdb"); }
    void openStore() {
        ado.open(path());
        table1.open();
    }
    // The counter's value and the true count, read through a separate connection.
    CounterAndCount counterAndCount() {
        SqliteFile file(path());
        const auto rows = file.query("SELECT (SELECT n FROM c_count), (SELECT count(*) FROM c)");
        return {rows.at(0).at(0).value_or("none"), rows.at(0).at(1).value_or("none")};
    }

    testsupport::TempDir dir;
    store::Database ado;
    store::NoteTable table1{ado};
};

TEST_F(RowCounterTest, AFileWithoutOneGetsItWhenOpened) {
    testsupport::makeNotesFileWithoutCounter(path(), kThree);
    openStore();
    EXPECT_EQ(table1.count(), 3);
    EXPECT_EQ(counterAndCount(), CounterAndCount("3", "3"));
    EXPECT_EQ(store::readRowCounter(ado, "rowid"), 3);
}

TEST_F(RowCounterTest, AReadOnlyFileWithoutOneIsCountedAndLeftAsItIs) {
    testsupport::makeNotesFileWithoutCounter(path(), kThree);
    const std::optional<std::string> before = testsupport::fileBytes(path());
    testsupport::ReadOnlyFile readOnly(path());
    if (!readOnly.effective()) {
        GTEST_SKIP() << "this file system cannot make the file read-only for this user";
    }
    openStore();
    EXPECT_EQ(table1.count(), 3);
    table1.last();
    EXPECT_EQ(table1.fieldText(0), "c");
    readOnly.release();
    EXPECT_EQ(testsupport::fileBytes(path()), before);
}

TEST_F(RowCounterTest, ACounterTableOfAnotherShapeIsLeftAlone) {
    testsupport::makeNotesFileWithoutCounter(path(), kThree);
    SqliteFile(path()).exec("CREATE TABLE c_count (what TEXT); INSERT INTO c_count VALUES ('x')");
    openStore();
    EXPECT_EQ(table1.count(), 3);
    EXPECT_EQ(SqliteFile(path()).query("SELECT what FROM c_count"),
              (std::vector<std::vector<std::optional<std::string>>>{{"x"}}));
    EXPECT_EQ(store::readRowCounter(ado, "rowid"), std::nullopt);
}

TEST_F(RowCounterTest, AWrongCounterIsMendedWhenOpeningShowsIt) {
    testsupport::makeNotesFile(path(), kThree);
    for (const char* wrong : {"99", "0", "1"}) {
        SqliteFile(path()).exec(std::string("UPDATE c_count SET n = ") + wrong);
        openStore();
        EXPECT_EQ(table1.count(), 3) << "counter at " << wrong;
        EXPECT_EQ(counterAndCount(), CounterAndCount("3", "3")) << wrong;
        ado.close();
    }
}

// The counter's triggers as newdb has always made them, to the byte.
const std::string kCounterTriggers = R"sql(
CREATE TRIGGER c_count_insert BEFORE INSERT ON c
    WHEN NEW.rowid = -1 OR NOT EXISTS (SELECT 1 FROM c WHERE rowid = NEW.rowid)
    BEGIN UPDATE c_count SET n = n + 1; END;
CREATE TRIGGER c_count_delete AFTER DELETE ON c
    BEGIN UPDATE c_count SET n = n - 1; END;
)sql";
// The counter as newdb makes it, with the file's stamp beside the count.
const std::string kCounterAsNewdbMakesIt = R"sql(
CREATE TABLE c_count (n INTEGER NOT NULL, stamp INTEGER);
INSERT INTO c_count (n, stamp) SELECT count(*), random() FROM c;
)sql" + kCounterTriggers;
// The counter as newdb made it before the stamp: a file that holds it keeps it as it is.
const std::string kCounterWithoutStamp = R"sql(
CREATE TABLE c_count (n INTEGER NOT NULL);
INSERT INTO c_count (n) SELECT count(*) FROM c;
)sql" + kCounterTriggers;

// A count the table cannot have - more rows than its rowids or its pages allow - is outside
// input gone wrong: the table is counted again and the counter mended, where believed it became
// the rows the windows lay out (gigabytes of them) or a crash at the grid's end. On a table
// larger than the rows read at opening, which would show the count wrong by themselves.
TEST_F(RowCounterTest, ACountTheTableCannotHaveIsCountedAgainAndMended) {
    std::vector<Note> thousand;
    for (int i = 0; i < 1000; ++i) {
        thousand.emplace_back("题目" + std::to_string(i), "内容");
    }
    for (const char* wrong : {"1000000000", "2147483646", "1001"}) {
        SCOPED_TRACE(wrong);
        // The table's statements first: until they go, the file stays open (and on Windows
        // cannot be removed).
        table1.close();
        ado.close();
        std::filesystem::remove(path());
        testsupport::makeNotesFile(path(), thousand);
        SqliteFile(path()).exec(std::string("UPDATE c_count SET n = ") + wrong);
        openStore();
        EXPECT_EQ(table1.count(), 1000);
        EXPECT_EQ(counterAndCount(), CounterAndCount("1000", "1000"));
    }
}

// More notes than the grid can hold rows, in a file that could hold them: the file is refused by
// name before any row is laid out, where the count became the grid's rows and crashed it at every
// start. The file has the room for them as a sparse file: pages of nothing past its own.
TEST_F(RowCounterTest, MoreNotesThanTheGridHoldsAreRefusedNamingTheFile) {
    testsupport::makeNotesFile(path(), kThree);
    constexpr std::int64_t kCount = 3'000'000'000;
    SqliteFile(path()).exec(
        "INSERT INTO c (rowid, 题目, 内容) VALUES (4000000000, 'd', '4');"
        "UPDATE c_count SET n = " +
        std::to_string(kCount));
    // Five bytes a note at the least, whole notes to a page; the header's page count says the file
    // is that large.
    constexpr std::uint32_t kPageSize = 4096;
    ASSERT_EQ(SqliteFile(path()).query("PRAGMA page_size").at(0).at(0), "4096");
    constexpr std::uint32_t kPages = kCount / (kPageSize / 5) + 1;
    std::error_code error;
    std::filesystem::resize_file(path(), std::uintmax_t{kPages} * kPageSize, error);
    if (error) {
        GTEST_SKIP() << "this file system cannot hold a sparse file of 15 GB: " << error.message();
    }
    {
        std::fstream file(path(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(28);
        for (const int shift : {24, 16, 8, 0}) {
            file.put(static_cast<char>((kPages >> shift) & 0xff));
        }
    }

    try {
        openStore();
        FAIL() << "opened with " << table1.count() << " rows";
    } catch (const store::StoreError& refused) {
        EXPECT_EQ(refused.kind(), store::Failure::TooManyNotes) << refused.what();
        EXPECT_EQ(storeFailureInWords(refused), "数据库文件 " + path() +
                                                    " 中的笔记多于本程序能显示的 2147483647 "
                                                    "条，无法打开");
    }
    EXPECT_EQ(counterAndCount(), CounterAndCount(std::to_string(kCount), "4"));
}

TEST_F(RowCounterTest, AWholeCounterIsLeftAsItIs) {
    for (const std::string& counter : {kCounterAsNewdbMakesIt, kCounterWithoutStamp}) {
        SCOPED_TRACE(counter);
        table1.close();
        ado.close();
        std::filesystem::remove(path());
        testsupport::makeNotesFileWithoutCounter(path(), kThree);
        SqliteFile(path()).exec(counter);
        const std::optional<std::string> before = testsupport::fileBytes(path());
        openStore();
        EXPECT_EQ(table1.count(), 3);
        table1.close();
        ado.close();
        EXPECT_EQ(testsupport::fileBytes(path()), before);
    }
}

// A part of the counter gone or changed, by another program or by hand: a writable file gets
// it whole again when opened, a read-only one is counted by reading and left as it is.
struct PartialCounter {
    const char* name;
    const char* damage;
};

const PartialCounter kPartialCounters[] = {
    {"TableWithoutTriggers", "DROP TRIGGER c_count_insert; DROP TRIGGER c_count_delete"},
    // Every insert and delete fails while the triggers write a table that is not there.
    {"TriggersWithoutTable", "DROP TABLE c_count"},
    {"InsertTriggerMissing", "DROP TRIGGER c_count_insert"},
    {"DeleteTriggerMissing", "DROP TRIGGER c_count_delete"},
    {"InsertTriggerThatDoesNotCount",
     "DROP TRIGGER c_count_insert; "
     "CREATE TRIGGER c_count_insert BEFORE INSERT ON c BEGIN SELECT 1; END"},
    {"WrongCount", "UPDATE c_count SET n = 99"},
    {"NoCount", "DELETE FROM c_count"},
    {"TwoCounts", "INSERT INTO c_count (n) VALUES (3)"},
    {"CountNotANumber", "UPDATE c_count SET n = 'three'"},
};

class PartialCounterTest : public RowCounterTest,
                           public testing::WithParamInterface<PartialCounter> {
protected:
    void SetUp() override {
        testsupport::makeNotesFile(path(), kThree);
        SqliteFile(path()).exec(GetParam().damage);
    }
    // The file's counter parts, each trigger with its SQL.
    std::vector<std::vector<std::optional<std::string>>> counterParts() {
        return SqliteFile(path()).query(
            "SELECT type, name, sql FROM sqlite_schema WHERE name LIKE 'c_count%' ORDER BY name");
    }
};

TEST_P(PartialCounterTest, AWritableFileGetsItWholeAndWritesKeepItRight) {
    openStore();
    EXPECT_EQ(table1.count(), 3);
    SqliteFile made(dir.file("made.mdb"));
    made.exec(testsupport::kNotesSchema);
    made.exec(kCounterAsNewdbMakesIt);
    EXPECT_EQ(counterParts(),
              made.query("SELECT type, name, sql FROM sqlite_schema WHERE name LIKE 'c_count%' "
                         "ORDER BY name"));
    EXPECT_EQ(counterAndCount(), CounterAndCount("3", "3"));

    table1.append();
    table1.setField("题目", "d");
    ASSERT_NO_THROW(table1.post());
    EXPECT_EQ(counterAndCount(), CounterAndCount("4", "4"));
    ASSERT_NO_THROW(table1.remove());
    EXPECT_EQ(counterAndCount(), CounterAndCount("3", "3"));
    SqliteFile(path()).exec(R"(INSERT INTO c ("题目") VALUES ('e'))");
    EXPECT_EQ(counterAndCount(), CounterAndCount("4", "4"));
    table1.last();
    EXPECT_EQ(table1.count(), 4);
    EXPECT_EQ(table1.fieldText(0), "e");
}

TEST_P(PartialCounterTest, AReadOnlyFileIsCountedByReadingAndLeftAsItIs) {
    const std::optional<std::string> before = testsupport::fileBytes(path());
    testsupport::ReadOnlyFile readOnly(path());
    if (!readOnly.effective()) {
        GTEST_SKIP() << "this file system cannot make the file read-only for this user";
    }
    openStore();
    EXPECT_EQ(table1.count(), 3);
    table1.last();
    EXPECT_EQ(table1.fieldText(0), "c");
    table1.first();
    EXPECT_EQ(table1.fieldText(1), "1");
    ado.close();
    readOnly.release();
    EXPECT_EQ(testsupport::fileBytes(path()), before);
}

INSTANTIATE_TEST_SUITE_P(States, PartialCounterTest, testing::ValuesIn(kPartialCounters),
                         testsupport::CaseName());

// Other programs write the file with statements of every kind; the triggers keep up.
TEST_F(RowCounterTest, OtherProgramsWritesKeepItRight) {
    testsupport::makeNotesFile(path(), kThree);
    const char* const statements[] = {
        R"(INSERT INTO c ("题目") VALUES ('d'))",
        R"(INSERT INTO c ("题目", "内容") SELECT "题目", "内容" FROM c)",
        R"(INSERT INTO c (rowid, "题目") VALUES (NULL, 'auto'))",
        R"(INSERT INTO c (rowid, "题目") VALUES (100, 'given'))",
        R"(INSERT OR REPLACE INTO c (rowid, "题目") VALUES (100, 'replaced'))",
        R"(INSERT OR IGNORE INTO c (rowid, "题目") VALUES (100, 'ignored'))",
        R"(INSERT INTO c (rowid, "题目") VALUES (100, 'upsert') ON CONFLICT DO NOTHING)",
        R"(INSERT INTO c (rowid, "题目") VALUES (-5, 'negative'))",
        R"(UPDATE c SET "题目" = 'x' WHERE rowid = 1)",
        R"(DELETE FROM c WHERE rowid = 2)",
        R"(DELETE FROM c WHERE "题目" = 'a')",
        "DELETE FROM c",
        R"(INSERT INTO c ("题目") VALUES ('after'))",
    };
    for (const char* statement : statements) {
        // A statement that fails would leave the counter right without showing anything.
        ASSERT_NO_THROW(SqliteFile(path()).exec(statement)) << statement;
        const auto [counter, count] = counterAndCount();
        EXPECT_EQ(counter, count) << statement;
    }
}

// The program's own writes, on a connection that does not trust the file's schema, run the
// triggers all the same: they use core SQL only.
TEST_F(RowCounterTest, TheProgramsOwnWritesKeepItRight) {
    testsupport::makeNotesFile(path(), kThree);
    openStore();
    const auto add = [&] {
        table1.append();
        table1.setField("题目", "d");
        table1.post();
    };
    // Delete-all sets the counter's triggers aside while it empties the table: they count
    // again after it.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"add", add},
        {"modify",
         [&] {
             table1.beginEdit();
             table1.setField("内容", "changed");
             table1.post();
         }},
        {"delete", [&] { table1.remove(); }},
        {"delete all", [&] { table1.removeAll(); }},
        {"add after delete all", add},
    };
    for (const auto& [name, write] : writes) {
        write();
        const auto [counter, count] = counterAndCount();
        EXPECT_EQ(counter, std::to_string(table1.count())) << name;
        EXPECT_EQ(counter, count) << name;
    }
}

// Another program deletes notes in the part of a large table not yet read: the store finds
// out when it reads there, takes the count it finds, and tells the views.
TEST_F(RowCounterTest, NotesDeletedMeanwhileWhereNotYetReadCorrectTheCount) {
    std::vector<Note> notes;
    for (int i = 0; i < 3000; ++i) {
        notes.emplace_back("笔记 " + std::to_string(i), std::to_string(i));
    }
    testsupport::makeNotesFile(path(), notes);
    struct Resets final : store::TableObserver {
        void tableReset() override { ++count; }
        int count = 0;
    } resets;
    table1.addObserver(&resets);
    openStore();
    table1.last();
    EXPECT_EQ(table1.fieldText(0), "笔记 2999");
    SqliteFile(path()).exec("DELETE FROM c WHERE rowid BETWEEN 1501 AND 1600");
    resets.count = 0;

    std::vector<Note> seen;
    for (table1.first(); seen.size() < 4000; table1.next()) {
        seen.emplace_back(table1.fieldText(0), table1.fieldText(1));
        if (table1.position() == table1.count()) {
            break;
        }
    }
    EXPECT_EQ(table1.count(), 2900);
    EXPECT_EQ(seen, SqliteFile(path()).notes());
    EXPECT_EQ(resets.count, 1);
    table1.removeObserver(&resets);
}

}  // namespace
