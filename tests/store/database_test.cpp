// Opening: which files open, and the failure each bad file gives.
#include "database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "badfiles.h"
#include "casename.h"
#include "notetable.h"
#include "readonly.h"
#include "sqlitefile.h"
#include "storeerror.h"
#include "storefailurewords.h"
#include "tempdir.h"
#include "watchdog.h"

namespace {

using testing::HasSubstr;
using testsupport::SqliteFile;
using testsupport::TempDir;

class BadFileTest : public testing::TestWithParam<testsupport::BadFile> {};

TEST_P(BadFileTest, OpenFailsNamingTheProblem) {
    TempDir dir;
    const std::string path = dir.file("c.mdb");
    GetParam().make(path);

    store::Database ado;
    store::NoteTable table1(ado);
    std::string message;
    try {
        const testsupport::Watchdog watchdog(std::chrono::seconds(30), "opening " + path);
        ado.open(path);
        table1.open();
    } catch (const store::StoreError& error) {
        message = storeFailureInWords(error);
    }
    ASSERT_FALSE(message.empty()) << "opened without a failure";
    EXPECT_THAT(message, HasSubstr(path));
    for (const char* part : GetParam().messageParts) {
        EXPECT_THAT(message, HasSubstr(part));
    }
    EXPECT_FALSE(table1.isOpen());
    EXPECT_THROW(table1.count(), store::StoreError);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, testing::ValuesIn(testsupport::badFiles()),
                         testsupport::CaseName());

// A path the user gives a tool may name a device: it is refused as what it is, where reading it
// would read the device (and wait on some for ever).
TEST(DatabaseTest, RefusesADeviceByItsKind) {
    const std::string device = testsupport::nullDevicePath();
    store::Database ado;
    try {
        ado.open(device);
        FAIL() << device << " opened";
    } catch (const store::StoreError& refused) {
        EXPECT_EQ(refused.kind(), store::Failure::SpecialFile) << refused.what();
        EXPECT_EQ(storeFailureInWords(refused),
                  "数据库文件 " + device + " 是一个字符设备，不是普通文件，无法打开");
    }
}

// SQLite by default creates a missing file when it opens one, so the test checks both the
// exception and that no file was left behind.
TEST(DatabaseTest, NeverCreatesTheFile) {
    TempDir dir;
    const std::string path = dir.file("c.mdb");
    store::Database ado;
    EXPECT_THROW(ado.open(path), store::StoreError);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(DatabaseTest, OpensAFileMadeByTheCommandLineToolWithExtraFields) {
    TempDir dir;
    const std::string path = dir.file("c.mdb");
    {
        SqliteFile file(path);
        file.exec(R"(CREATE TABLE c("题目" VARCHAR(50), "内容" TEXT, extra INTEGER))");
        // Rowid 5 goes in before rowid 3, so only a read ordered by rowid puts 'a' first.
        file.exec(R"(INSERT INTO c(rowid, "题目", "内容", extra) VALUES (5, 'b', 'B', 2))");
        file.exec(R"(INSERT INTO c(rowid, "题目", "内容", extra) VALUES (3, 'a', 'A', 1))");
    }
    store::Database ado;
    store::NoteTable table1(ado);
    ado.open(path);
    table1.open();

    // Asserted, not expected, because the checks below index up to field 2.
    ASSERT_EQ(table1.fields().size(), 3u);
    EXPECT_EQ(table1.fields()[0].name, "题目");
    EXPECT_EQ(table1.fields()[0].kind, store::FieldKind::FixedText);
    EXPECT_EQ(table1.fields()[0].size, 50);
    EXPECT_EQ(table1.fields()[1].kind, store::FieldKind::LongText);
    EXPECT_EQ(table1.fields()[2].kind, store::FieldKind::Other);
    ASSERT_EQ(table1.count(), 2);
    EXPECT_EQ(table1.fieldText(0), "a");  // rowid order, not insertion order
    EXPECT_EQ(table1.fieldText(2), "1");
    table1.next();
    EXPECT_EQ(table1.fieldText(0), "b");
}

// Deep in folders named in Chinese, with spaces, past the 260 characters Windows once allowed a
// path: the path goes from the program to SQLite and to the file calls as UTF-8 or wide, never
// through the ANSI code page or a buffer of the old size. (SQLite itself takes paths of up to
// 512 bytes of UTF-8 on Unix, 1,040 on Windows.)
TEST(DatabaseTest, ANotesFileDeepInFoldersNamedInChineseIsReadAndWritten) {
    TempDir dir;
    std::filesystem::path folder = dir.path();
    for (int depth = 1; depth <= 6; ++depth) {
        folder /= std::u8string(u8"笔记本 my notes folder, level ") +
                  static_cast<char8_t>(u8'0' + depth) + u8" of the six 第几层";
    }
    std::filesystem::create_directories(folder);
    const std::u8string utf8 = (folder / u8"c.mdb").u8string();
    const std::string path(utf8.begin(), utf8.end());
    const auto characters =
        std::ranges::count_if(utf8, [](char8_t byte) { return (byte & 0xC0) != 0x80; });
    ASSERT_GT(characters, 260);
    testsupport::makeNotesFile(path, {{"甲", "第一条"}});

    {
        store::Database ado;
        store::NoteTable table1(ado);
        ado.open(path);
        table1.open();
        EXPECT_EQ(table1.fieldText(0), "甲");
        table1.append();
        table1.setField("题目", "乙");
        table1.setField("内容", "第二条");
        table1.post();
        EXPECT_TRUE(ado.isFileAtPath());
    }
    store::Database ado;
    store::NoteTable table1(ado);
    ado.open(path);
    table1.open();
    EXPECT_EQ(table1.count(), 2);
    const std::vector<testsupport::Note> expected = {{"甲", "第一条"}, {"乙", "第二条"}};
    EXPECT_EQ(SqliteFile(path).notes(), expected);
}

TEST(DatabaseTest, ReadOnlyFileOpensAndReadsButRefusesWritesKeepingThemPending) {
    TempDir dir;
    const std::string path = dir.file("c.mdb");
    testsupport::makeNotesFile(path, {{"t", "c"}});
    testsupport::ReadOnlyFile readOnly(path);
    if (!readOnly.effective()) {
        GTEST_SKIP() << "this file system cannot make the file read-only for this user";
    }

    store::Database ado;
    store::NoteTable table1(ado);
    ado.open(path);
    table1.open();
    EXPECT_EQ(table1.fieldText(0), "t");

    table1.append();
    table1.setField("题目", "new");
    try {
        table1.post();
        FAIL() << "post on a read-only file succeeded";
    } catch (const store::StoreError& error) {
        EXPECT_THAT(storeFailureInWords(error), HasSubstr("它是只读的（写保护）"));
        EXPECT_THAT(storeFailureInWords(error), HasSubstr(path));
    }
    EXPECT_TRUE(table1.hasPending());
    EXPECT_EQ(table1.fieldText(0), "new");
    EXPECT_THROW(table1.first(), store::StoreError);  // settling retries the write
    EXPECT_EQ(table1.count(), 1);

    // Made writable again while the program runs: the next settling writes the note.
    readOnly.release();
    table1.first();
    EXPECT_FALSE(table1.hasPending());
    EXPECT_EQ(table1.count(), 2);
    EXPECT_EQ(SqliteFile(path).notes().size(), 2u);
}

}  // namespace
