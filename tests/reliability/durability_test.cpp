// A write the store reports done survives a power cut right after it, through the fault VFS
// that loses whatever did not reach the disk - the folder's entries included, so that a deleted
// journal comes back unless the folder was synced. A failure SQLite reports after the commit
// does not make a write in the file failed, and one after a sync that lost its writes does not
// outlast it. And a file that another program put in WAL mode is written as soundly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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
#include "storeerror.h"
#include "tempdir.h"

namespace {

using testing::Contains;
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

const ReportedWrite kReportedWrites[] = {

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
    ReportedWrite{"DeleteAll", [](store::NoteTable& table) { table.removeAll(); }, {}},
};

INSTANTIATE_TEST_SUITE_P(Writes, PowerCutTest, testing::ValuesIn(kReportedWrites),
                         testsupport::CaseName());

// Two failures that SQLite reports and the store must see through. An unlock that fails once
// the commit is through, the journal gone: the write is in the file, and is done. A sync that
// fails and loses what it was to write, as Linux does: the write fails, and the same write
// again goes through, where SQLite would refuse it through the same connection as a damaged
// file.
class ReportedFailureTest : public testing::TestWithParam<ReportedWrite> {
protected:
    // The write on a fresh copy of the file, failed at the operation `at` picks from those of
    // an unfailed run (none: unfailed); whether the store reported it failed, then, with the
    // fault gone, whether the same write again did.
    struct Outcome {
        bool failed = false;
        bool failedAgain = false;
        std::vector<FaultVfs::Operation> operations;
    };
    Outcome run(FaultVfs::Fault fault,
                const std::function<int(const std::vector<FaultVfs::Operation>&)>& at) {
        const std::vector<FaultVfs::Operation> unfailed =
            runOnce(FaultVfs::Fault::None, 0).operations;
        return runOnce(fault, at(unfailed));
    }

    std::string path() const { return dir.file("c" + std::to_string(runs_) + ".mdb"); }

    testsupport::TempDir dir;

private:
    Outcome runOnce(FaultVfs::Fault fault, int failAt) {
        ++runs_;
        testsupport::makeNotesFile(path(), kThree);
        FaultVfs vfs;
        Outcome outcome;
        store::Database ado;
        store::NoteTable table1(ado);
        ado.open(path());
        table1.open();
        vfs.arm(fault, failAt, FaultVfs::Duration::Transient);
        try {
            GetParam().write(table1);
        } catch (const store::StoreError&) {
            outcome.failed = true;
        }
        outcome.operations = vfs.operations();
        vfs.disarm();
        if (outcome.failed) {
            try {
                // The user confirms again: a refused note is still pending.
                if (table1.hasPending()) {
                    table1.post();
                } else {
                    GetParam().write(table1);
                }
            } catch (const store::StoreError&) {
                outcome.failedAgain = true;
            }
        }
        ado.close();
        return outcome;
    }

    int runs_ = 0;
};

// The number of the first operation after `after` that is `wanted`, counting from 1.
int firstAfter(const std::vector<FaultVfs::Operation>& operations, FaultVfs::Operation after,
               FaultVfs::Operation wanted) {
    const auto last = std::find(operations.rbegin(), operations.rend(), after);
    const auto from = last == operations.rend() ? operations.begin() : last.base();
    const auto found = std::find(from, operations.end(), wanted);
    return found == operations.end() ? 0 : static_cast<int>(found - operations.begin()) + 1;
}

TEST_P(ReportedFailureTest, AnUnlockThatFailsAfterTheCommitLeavesTheWriteDone) {
    using Op = FaultVfs::Operation;
    const Outcome outcome = run(FaultVfs::Fault::IoError, [](const std::vector<Op>& unfailed) {
        const int at = firstAfter(unfailed, Op{FaultVfs::Call::Delete, FaultVfs::FileRole::Journal},
                                  Op{FaultVfs::Call::Unlock, FaultVfs::FileRole::Database});
        EXPECT_GT(at, 0) << "no unlock after the journal went";
        return at;
    });
    EXPECT_FALSE(outcome.failed) << "a write in the file was reported failed";
    EXPECT_THAT(SqliteFile(path()).notes(), ElementsAreArray(GetParam().after));
}

// With synchronous EXTRA SQLite syncs the journal's folder once the journal is gone: the
// commit is through, and SQLite reports the failed sync as the statement's failure.
TEST_P(ReportedFailureTest, AFolderSyncThatFailsAfterTheCommitLeavesTheWriteDone) {
    const Outcome outcome = run(FaultVfs::Fault::FolderSyncFails, [](const auto&) { return 1; });
    EXPECT_THAT(outcome.operations, Contains(FaultVfs::Operation{FaultVfs::Call::SyncFolder,
                                                                 FaultVfs::FileRole::Folder}))
        << "the write synced no folder";
    EXPECT_FALSE(outcome.failed) << "a write in the file was reported failed";
    EXPECT_THAT(SqliteFile(path()).notes(), ElementsAreArray(GetParam().after));
}

TEST_P(ReportedFailureTest, ASyncThatLostItsWritesFailsTheWriteButNotTheSameWriteAgain) {
    using Op = FaultVfs::Operation;
    const Outcome outcome = run(FaultVfs::Fault::SyncLosesWrites, [](const std::vector<Op>&) {
        return 1;  // the fault waits for the first sync, the journal's
    });
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.failedAgain);
    SqliteFile file(path());
    EXPECT_EQ(file.query("PRAGMA integrity_check").at(0).at(0), "ok");
    EXPECT_THAT(file.notes(), ElementsAreArray(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Writes, ReportedFailureTest, testing::ValuesIn(kReportedWrites),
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
