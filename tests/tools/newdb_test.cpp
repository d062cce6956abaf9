// The preparation tool makes a file the store opens, with text fields that keep "0123" text,
// and never overwrites a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "database.h"
#include "notetable.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

// The path goes through a shell in single quotes, so it must not contain one itself. WEXITSTATUS
// takes the exit code out of the wait status that system() returns.
int runNewdb(const std::string& path) {
    const std::string command = std::string(NEWDB_PATH) + " '" + path + "' 2>/dev/null";
    return WEXITSTATUS(std::system(command.c_str()));
}

TEST(NewdbTest, CreatesAnEmptyNotesFileThatKeepsTextAsText) {
    testsupport::TempDir dir;
    const std::string path = dir.file("c.mdb");
    ASSERT_EQ(runNewdb(path), 0);
    // Queried before the store opens the file, so the counter must come from the tool.
    EXPECT_EQ(testsupport::SqliteFile(path).query("SELECT n FROM c_count"),
              (std::vector<std::vector<std::optional<std::string>>>{{"0"}}))
        << "the note counter is made with the table";

    store::Database ado;
    store::NoteTable table1(ado);
    ado.open(path);
    table1.open();
    EXPECT_EQ(table1.count(), 0);
    EXPECT_EQ(table1.fields()[0].size, 50);
    EXPECT_EQ(table1.fields()[1].kind, store::FieldKind::LongText);
    table1.append();
    table1.setField("题目", "0123");
    table1.setField("内容", "007");
    table1.post();

    testsupport::SqliteFile file(path);
    // typeof shows how the values were stored: in a column with numeric affinity "0123" would have
    // become the integer 123. The counter has followed the one posted record from 0 to 1.
    EXPECT_EQ(
        file.query(R"(SELECT typeof("题目"), typeof("内容"), (SELECT n FROM c_count) FROM c)"),
        (std::vector<std::vector<std::optional<std::string>>>{{"text", "text", "1"}}));
}

TEST(NewdbTest, RefusesToOverwriteAnExistingFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("c.mdb");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool runs.
    std::ofstream(path) << "precious";
    EXPECT_NE(runNewdb(path), 0);
    std::ifstream file(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "precious");
}

}  // namespace
