// A notes file made elsewhere, whose schema carries triggers of its own: one that never ends
// is stopped after the time limit and the write fails as any failed write does, with the note
// kept pending and the file sound; a statement kept waiting by a slow disk is not stopped;
// long work on its own connections has no such limit; a trigger that writes into a virtual
// table's shadow tables is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "casename.h"
#include "database.h"
#include "faultvfs.h"
#include "notetable.h"
#include "sqlitefile.h"
#include "storeerror.h"
#include "storefailurewords.h"
#include "tempdir.h"
#include "watchdog.h"

namespace {

using std::chrono::milliseconds;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testsupport::Note;
using testsupport::PrintTo;
using testsupport::SqliteFile;

const std::vector<Note> kTwo = {{"一", "1"}, {"二", "2"}};

// A query that counts for ever, and one that counts for about a second.
constexpr const char* kEndless =
    "SELECT count(*) FROM (WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
    "SELECT x FROM r)";
constexpr const char* kAboutASecond =
    "SELECT count(*) FROM (WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r "
    "WHERE x < 3000000) SELECT x FROM r)";

std::string trigger(const char* event, const char* query) {
    return std::string("CREATE TRIGGER t AFTER ") + event + " ON c BEGIN " + query + "; END";
}

class FileFromElsewhereTest : public testing::Test {
protected:
    void openWith(const std::vector<std::string>& schema) {
        testsupport::makeNotesFile(path(), kTwo);
        for (const std::string& sql : schema) {
            SqliteFile(path()).exec(sql);
        }
        ado.open(path());
        table1.open();
    }
    std::string path() const { return dir.file("c.mdb"); }
    std::vector<Note> fileNotes() { return SqliteFile(path()).notes(); }
    std::string integrity() {
        return SqliteFile(path()).query("PRAGMA integrity_check").at(0).at(0).value_or("");
    }
    // The message of the write's failure; empty when it succeeded.
    std::string failureOf(const std::function<void()>& write) {
        const testsupport::Watchdog watchdog(std::chrono::seconds(60), "a write");
        try {
            write();
        } catch (const store::StoreError& error) {
            return storeFailureInWords(error);
        }
        return {};
    }

    testsupport::TempDir dir;
    store::Database ado;
    store::NoteTable table1{ado};
};

// A write whose trigger never ends: stopped at the limit, nothing written, the note kept.
struct EndlessCase {
    const char* name;
    const char* event;
    // The limit the test sets; none: the connection's own.
    std::optional<milliseconds> limit;
    std::function<void(store::NoteTable&)> write;
    bool keepsPending;
    // What the file holds once the trigger is gone and the write is tried again.
    std::vector<Note> afterRetry;
};

class EndlessTriggerTest : public FileFromElsewhereTest,
                           public testing::WithParamInterface<EndlessCase> {};

TEST_P(EndlessTriggerTest, StopsTheWriteAtTheLimitAndLosesNothing) {
    const EndlessCase& tested = GetParam();
    openWith({trigger(tested.event, kEndless)});
    if (tested.limit) {
        ado.setStatementTimeLimit(*tested.limit);
    }
    const std::string limitText =
        tested.limit ? std::to_string(tested.limit->count()) + " 毫秒" : "5 秒";

    const std::string message = failureOf([&] { tested.write(table1); });

    EXPECT_THAT(message, HasSubstr("无法写入数据库文件 " + path()));
    EXPECT_THAT(message, HasSubstr("运行超过 " + limitText + "，已被停止"));
    EXPECT_THAT(message, HasSubstr("文件完好"));
    EXPECT_EQ(table1.hasPending(), tested.keepsPending);
    EXPECT_EQ(integrity(), "ok");
    EXPECT_THAT(fileNotes(), ElementsAreArray(kTwo));
    EXPECT_EQ(table1.count(), 2);

    // With the trigger gone the write goes through: the note was kept.
    SqliteFile(path()).exec("DROP TRIGGER t");
    EXPECT_EQ(failureOf([&] {
                  if (table1.hasPending()) {
                      table1.post();
                  } else {
                      tested.write(table1);
                  }
              }),
              "");
    EXPECT_THAT(fileNotes(), ElementsAreArray(tested.afterRetry));
}

void add(store::NoteTable& table) {
    table.append();
    table.setField("题目", "三");
    table.setField("内容", "3");
    table.post();
}

void modify(store::NoteTable& table) {
    table.beginEdit();
    table.setField("内容", "改过");
    table.post();
}

INSTANTIATE_TEST_SUITE_P(
    Writes, EndlessTriggerTest,
    testing::Values(
        EndlessCase{
            "Add", "INSERT", milliseconds(300), add, true, {{"一", "1"}, {"二", "2"}, {"三", "3"}}},
        EndlessCase{
            "Modify", "UPDATE", milliseconds(300), modify, true, {{"一", "改过"}, {"二", "2"}}},
        EndlessCase{"Delete",
                    "DELETE",
                    milliseconds(300),
                    [](store::NoteTable& table) { table.remove(); },
                    false,
                    {{"二", "2"}}},
        // The program sets no limit of its own: the connection's is a few seconds.
        EndlessCase{"AddWithTheDefaultLimit",
                    "INSERT",
                    std::nullopt,
                    add,
                    true,
                    {{"一", "1"}, {"二", "2"}, {"三", "3"}}}),
    testsupport::CaseName());

// A slow disk - every read waits, as on a USB stick - keeps a statement long past the limit
// while it burns next to no processor time: it is never stopped for that. The title lookup
// reads every title, and finds the one asked for rather than failing.
TEST_F(FileFromElsewhereTest, AStatementWaitingForASlowDiskIsNotStopped) {
    std::vector<Note> many;
    for (int i = 0; i < 3000; ++i) {
        many.push_back({"题目" + std::to_string(i), std::string(600, 'x')});
    }
    testsupport::makeNotesFile(path(), many);
    testsupport::FaultVfs slowDisk;
    slowDisk.setReadDelay(std::chrono::microseconds(1000));
    ado.open(path());
    table1.open();
    ado.setStatementTimeLimit(milliseconds(100));

    const auto started = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(EXPECT_TRUE(table1.findTitle("题目2999")));
    EXPECT_GT(std::chrono::steady_clock::now() - started, milliseconds(300))
        << "the disk was not slow: the lookup did not wait past the limit";
    // The slow disk goes first: nothing may stay open on it.
    table1.close();
    ado.close();
}

// Long work runs on connections of its own for as long as it takes; the main connection's
// statements stop at the limit.
TEST_F(FileFromElsewhereTest, LongWorkIsNotStoppedAtTheLimit) {
    openWith({trigger("DELETE", kAboutASecond)});
    ado.setStatementTimeLimit(milliseconds(50));

    EXPECT_THAT(failureOf([&] { table1.remove(); }), HasSubstr("已被停止"));
    EXPECT_EQ(failureOf([&] { table1.removeAll(); }), "");
    EXPECT_THAT(fileNotes(), testing::IsEmpty());
    EXPECT_EQ(table1.count(), 0);
}

// SQLite's defensive mode keeps ordinary SQL, a trigger's included, out of a virtual table's
// shadow tables, whose damage would corrupt the virtual table.
TEST_F(FileFromElsewhereTest, ATriggerWritingIntoAShadowTableIsRefused) {
    openWith({"CREATE VIRTUAL TABLE f USING fts5(x)", "INSERT INTO f VALUES ('一个词')",
              "CREATE TRIGGER t AFTER INSERT ON c BEGIN DELETE FROM f_data; END"});
    const auto shadowRows = [&] { return SqliteFile(path()).query("SELECT count(*) FROM f_data"); };
    const auto before = shadowRows();

    const std::string message = failureOf([&] { add(table1); });

    EXPECT_THAT(message, HasSubstr("无法写入数据库文件 " + path()));
    EXPECT_THAT(message, HasSubstr("f_data"));
    EXPECT_TRUE(table1.hasPending());
    EXPECT_EQ(shadowRows(), before);
    EXPECT_NO_THROW(SqliteFile(path()).exec("INSERT INTO f(f) VALUES ('integrity-check')"));
    EXPECT_THAT(fileNotes(), ElementsAreArray(kTwo));
    // The notes are read all the same.
    EXPECT_EQ(table1.gridRow(0).at(0).text, "一");
}

// A schema that changes what a write does - a conflict clause that drops the new row or
// deletes another note, a trigger that skips the row or writes other notes - fails the write
// before it is committed: nothing of it is in the file, and nothing else changed.
struct ChangedWriteCase {
    const char* name;
    // The note table and what comes with it; the two notes are put in after it.
    std::vector<std::string> schema;
    std::function<void(store::NoteTable&)> write;
};

class ChangedWriteTest : public FileFromElsewhereTest,
                         public testing::WithParamInterface<ChangedWriteCase> {};

TEST_P(ChangedWriteTest, FailsTheWriteAndLeavesTheFileAsItWas) {
    {
        SqliteFile file(path());
        for (const std::string& sql : GetParam().schema) {
            file.exec(sql);
        }
        file.exec(R"(INSERT INTO c ("题目", "内容") VALUES ('一', '1'), ('二', '2'))");
    }
    ado.open(path());
    table1.open();

    const std::string message = failureOf([&] { GetParam().write(table1); });

    EXPECT_THAT(message, HasSubstr("无法写入数据库文件 " + path()));
    EXPECT_THAT(fileNotes(), ElementsAreArray(kTwo));
    EXPECT_EQ(integrity(), "ok");
    EXPECT_EQ(table1.count(), 2);
}

constexpr const char* kNoteTable = R"(CREATE TABLE c ("题目" VARCHAR(50), "内容" TEXT))";
constexpr const char* kContentReplaces =
    R"(CREATE TABLE c ("题目" VARCHAR(50), "内容" TEXT UNIQUE ON CONFLICT REPLACE))";
constexpr const char* kContentIgnores =
    R"(CREATE TABLE c ("题目" VARCHAR(50), "内容" TEXT UNIQUE ON CONFLICT IGNORE))";

void addWithContentOfTheFirst(store::NoteTable& table) {
    table.append();
    table.setField("题目", "三");
    table.setField("内容", "1");
    table.post();
}

void modifyToContentOfTheSecond(store::NoteTable& table) {
    table.beginEdit();
    table.setField("内容", "2");
    table.post();
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, ChangedWriteTest,
    testing::Values(
        ChangedWriteCase{"AddReplacingANote", {kContentReplaces}, addWithContentOfTheFirst},
        ChangedWriteCase{"AddIgnored", {kContentIgnores}, addWithContentOfTheFirst},
        ChangedWriteCase{"AddSkippedByATrigger",
                         {kNoteTable,
                          "CREATE TRIGGER t BEFORE INSERT ON c WHEN NEW.\"题目\" = "
                          "'三' BEGIN SELECT RAISE(IGNORE); END"},
                         add},
        ChangedWriteCase{"AddDeletingAnotherNote",
                         {kNoteTable,
                          "CREATE TRIGGER t AFTER INSERT ON c WHEN NEW.\"题目\" = '三' "
                          "BEGIN DELETE FROM c WHERE \"题目\" = '二'; END"},
                         add},
        ChangedWriteCase{"ModifyReplacingANote", {kContentReplaces}, modifyToContentOfTheSecond},
        ChangedWriteCase{"ModifyIgnored", {kContentIgnores}, modifyToContentOfTheSecond},
        ChangedWriteCase{
            "ModifySkippedByATrigger",
            {kNoteTable, "CREATE TRIGGER t BEFORE UPDATE ON c BEGIN SELECT RAISE(IGNORE); END"},
            modify},
        ChangedWriteCase{"ModifyChangingAnotherNote",
                         {kNoteTable,
                          "CREATE TRIGGER t AFTER UPDATE ON c WHEN NEW.\"题目\" = "
                          "'一' BEGIN UPDATE c SET \"内容\" = 'x' WHERE \"题目\" "
                          "= '二'; END"},
                         modify},
        ChangedWriteCase{
            "DeleteSkippedByATrigger",
            {kNoteTable, "CREATE TRIGGER t BEFORE DELETE ON c BEGIN SELECT RAISE(IGNORE); END"},
            [](store::NoteTable& table) { table.remove(); }},
        ChangedWriteCase{
            "DeleteDeletingAnotherNote",
            {kNoteTable, "CREATE TRIGGER t AFTER DELETE ON c BEGIN DELETE FROM c; END"},
            [](store::NoteTable& table) { table.remove(); }}),
    testsupport::CaseName());

}  // namespace
