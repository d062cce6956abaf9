// A write the store reports done survives a power cut right after it, through the fault VFS
// that loses whatever did not reach the disk - the folder's entries included, so that a deleted
// journal comes back unless the folder was synced. And a file that another program put in WAL
// mode is written as soundly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "casename.h"
#include "database.h"
#include "faultvfs.h"
#include "notetable.h"
#include "sqlitefile.h"
#include "statement.h"
#include "tempdir.h"

namespace {

using testing::ElementsAreArray;
using testsupport::FaultVfs;
using testsupport::Note;
using testsupport::PrintTo;
using testsupport::SqliteFile;

const std::vector<Note> kThree = {{"一", "1"}, {"二", "2"}, {"三", "3"}};

// The connection's PRAGMA, as text.
std::string pragma(store::Database& database, const std::string& name) {
    store::Statement query(database.handle(), "PRAGMA " + name);
    return query.step() ? std::string(query.text(0)) : "";
}

struct ReportedWrite {
    const char* name;
    std::function<void(store::NoteTable&)> write;
    std::vector<Note> after;
};

class PowerCutTest : public testing::TestWithParam<ReportedWrite> {
protected:
    std::string path() const { return dir.file("c.mdb"); }

    testsupport::TempDir dir;
};

TEST_P(PowerCutTest, RightAfterAReportedWriteLosesNothing) {
    testsupport::makeNotesFile(path(), kThree);
    {
        // Made before it, the file is all on the disk; from here on the disk is the VFS's.
        FaultVfs vfs;
        {
            store::Database ado;
            store::NoteTable table1(ado);
            ado.open(path());
            table1.open();
            EXPECT_EQ(pragma(ado, "synchronous"), "3");
            ASSERT_NO_THROW(GetParam().write(table1));
        }
        vfs.simulatePowerLoss();
    }
    SqliteFile file(path());
    EXPECT_EQ(file.query("PRAGMA integrity_check").at(0).at(0), "ok");
    EXPECT_THAT(file.notes(), ElementsAreArray(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, PowerCutTest,
    testing::Values(
        ReportedWrite{"Add",
                      [](store::NoteTable& table) {
                          table.append();
                          table.setField("题目", "四");
                          table.setField("内容", "4");
                          table.post();
                      },
                      {{"一", "1"}, {"二", "2"}, {"三", "3"}, {"四", "4"}}},
        ReportedWrite{"Modify",
                      [](store::NoteTable& table) {
                          table.beginEdit();
                          table.setField("内容", "改过");
                          table.post();
                      },
                      {{"一", "改过"}, {"二", "2"}, {"三", "3"}}},
        ReportedWrite{
            "Delete", [](store::NoteTable& table) { table.remove(); }, {{"二", "2"}, {"三", "3"}}},
        // On a connection of its own, as long work.
        ReportedWrite{"DeleteAll", [](store::NoteTable& table) { table.removeAll(); }, {}}),
    testsupport::CaseName());

// WAL mode stays as another program set it; the store writes and reads through it, and its
// commits sync the WAL.
TEST(WalFileTest, IsReadAndWrittenAsItIs) {
    testsupport::TempDir dir;
    const std::string path = dir.file("c.mdb");
    testsupport::makeNotesFile(path, kThree);
    SqliteFile(path).exec("PRAGMA journal_mode = WAL");

    store::Database ado;
    store::NoteTable table1(ado);
    ado.open(path);
    table1.open();
    EXPECT_EQ(pragma(ado, "journal_mode"), "wal");
    EXPECT_EQ(pragma(ado, "synchronous"), "3");
    ASSERT_EQ(table1.count(), 3);

    table1.append();
    table1.setField("题目", "四");
    table1.post();
    EXPECT_EQ(SqliteFile(path).notes().size(), 4u);
    SqliteFile(path).exec(R"(INSERT INTO c ("题目") VALUES ('五'))");
    table1.last();
    EXPECT_EQ(table1.fieldText(table1.titleField()), "五");
    table1.removeAll();
    EXPECT_TRUE(SqliteFile(path).notes().empty());
    EXPECT_EQ(table1.count(), 0);
    ado.close();
    EXPECT_EQ(SqliteFile(path).query("PRAGMA journal_mode").at(0).at(0), "wal");
}

}  // namespace
