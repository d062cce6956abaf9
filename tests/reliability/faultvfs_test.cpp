// The fault VFS on plain SQLite, before it is trusted with the program's writes: it counts
// the same calls each time, each fault hits the call it is set on, an insert failed at any of
// its calls leaves the old rows or the new one and a file that passes the integrity check,
// and its power loss really loses what was not synced - a folder's changes too. A WAL and
// SQLite's temporary files go through it as well.
#include "faultvfs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "casename.h"
#include "tempdir.h"

namespace {

using testing::AnyOf;
using testing::Contains;
using testing::ElementsAreArray;
using testsupport::FaultVfs;
using testsupport::PrintTo;
using testsupport::TempDir;
using Call = FaultVfs::Call;
using Duration = FaultVfs::Duration;
using Fault = FaultVfs::Fault;
using FileRole = FaultVfs::FileRole;
using Operation = FaultVfs::Operation;

const std::vector<std::string> kOldRows = {"first", "second", "third"};
const std::vector<std::string> kWithNewRow = {"first", "second", "third", "inserted"};
constexpr const char* kNewRow = "inserted";
constexpr const char* kInsert = "INSERT INTO t (x) VALUES (?)";

// A connection through the named VFS, or SQLite's default one (the fault VFS while it lives).
class Connection {
public:
    explicit Connection(const std::string& path, const char* vfs = nullptr)
        : openResult_(sqlite3_open_v2(path.c_str(), &db_,
                                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs)) {}
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int openResult() const { return openResult_; }
    sqlite3* handle() const { return db_; }
    std::string message() const { return sqlite3_errmsg(db_); }
    int exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    }
    int close() {
        const int rc = sqlite3_close(db_);
        if (rc == SQLITE_OK) {
            db_ = nullptr;
        }
        return rc;
    }

private:
    sqlite3* db_ = nullptr;
    int openResult_;
};

// Runs one INSERT with its value bound as text, or as a blob of zeros of the given size.
int insertOne(sqlite3* db, const std::string& text, int zeroBlobSize = -1) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, kInsert, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = zeroBlobSize < 0 ? sqlite3_bind_text(statement, 1, text.data(),
                                              static_cast<int>(text.size()), SQLITE_TRANSIENT)
                          : sqlite3_bind_zeroblob(statement, 1, zeroBlobSize);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// BEGIN, one INSERT, COMMIT: the first failure, SQLITE_OK when everything went through. A
// failed transaction is rolled back, as the store does.
int insertInTransaction(Connection& db, const std::string& text, int zeroBlobSize = -1) {
    int rc = db.exec("BEGIN");
    if (rc == SQLITE_OK) {
        rc = insertOne(db.handle(), text, zeroBlobSize);
    }
    if (rc == SQLITE_OK) {
        rc = db.exec("COMMIT");
    }
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db.handle()) == 0) {
        // Under a lasting fault the rollback fails too; the reopened file shows what came of it.
        db.exec("ROLLBACK");
    }
    return rc;
}

// The first column of every row, or SQLite's message when the query fails.
struct Column {
    std::vector<std::string> values;
    std::string failure;
};

Column column(sqlite3* db, const char* sql) {
    Column result;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            result.values.emplace_back(text == nullptr ? "" : text);
        }
    }
    if (rc != SQLITE_DONE) {
        result.failure = std::string(sql) + ": " + sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    return result;
}

// What a restarted program finds: SQLite's integrity verdict ("ok") or what failed, and the
// table's rows in order.
struct FileState {
    std::string integrity;
    std::vector<std::string> rows;
};

FileState readBack(const std::string& path, const char* vfs = nullptr) {
    Connection db(path, vfs);
    if (db.openResult() != SQLITE_OK) {
        return {"cannot open: " + db.message(), {}};
    }
    // The first statement rolls back a hot journal.
    const Column integrity = column(db.handle(), "PRAGMA integrity_check");
    if (!integrity.failure.empty()) {
        return {integrity.failure, {}};
    }
    const Column rows = column(db.handle(), "SELECT x FROM t ORDER BY rowid");
    FileState state{integrity.values.size() == 1 ? integrity.values[0] : "not ok", rows.values};
    if (!rows.failure.empty()) {
        state.integrity += "; " + rows.failure;
    }
    return state;
}

// The table and its rows all on the disk, the folder synced: no power loss takes any of them.
void makeTable(const std::string& path, const char* vfs = nullptr) {
    Connection db(path, vfs);
    ASSERT_EQ(db.openResult(), SQLITE_OK) << db.message();
    ASSERT_EQ(db.exec("PRAGMA synchronous = EXTRA"), SQLITE_OK) << db.message();
    ASSERT_EQ(db.exec("CREATE TABLE t (x TEXT)"), SQLITE_OK) << db.message();
    for (const std::string& row : kOldRows) {
        ASSERT_EQ(insertInTransaction(db, row), SQLITE_OK) << db.message();
    }
    ASSERT_EQ(db.close(), SQLITE_OK);
}

// How a run of the insert ends: the fault as it was (SQLite retries on the same file), a
// power loss that drops every unsynced write, or one that keeps some of them.
enum class Restart { InPlace, PowerLoss, PowerLossKeepingSome };

struct FaultCase {
    std::string name;
    Fault fault;
    Duration duration;
    Restart restart;
};

const FaultCase kFaultCases[] = {
    {"IoErrorPersistent", Fault::IoError, Duration::Persistent, Restart::InPlace},
    {"IoErrorTransient", Fault::IoError, Duration::Transient, Restart::InPlace},
    {"DiskFullPersistent", Fault::DiskFull, Duration::Persistent, Restart::InPlace},
    {"DiskFullTransient", Fault::DiskFull, Duration::Transient, Restart::InPlace},
    {"PowerLoss", Fault::PowerLoss, Duration::Persistent, Restart::PowerLoss},
    {"PowerLossKeepingSomeWrites", Fault::PowerLoss, Duration::Persistent,
     Restart::PowerLossKeepingSome},
    {"SyncLosesWrites", Fault::SyncLosesWrites, Duration::Transient, Restart::InPlace},
};

// The calls that have no error of their own: a fault set on one alone fails nothing.
bool neverFails(Call call) {
    return call == Call::FileControl || call == Call::ShmBarrier || call == Call::ShmUnmap;
}

// A fresh small table for every run, the fault VFS the default meanwhile.
class FaultVfsTest : public testing::Test {
protected:
    std::string freshFile(const char* vfs = nullptr) {
        const std::string path = dir_.file("t" + std::to_string(++files_) + ".db");
        makeTable(path, vfs);
        return path;
    }

    // Opens a connection as the store does, arms the fault for the insert and the closing
    // that follows it, and returns the insert's result.
    int insertUnder(const std::string& path, Fault fault, int failAt, Duration duration) {
        Connection db(path);
        EXPECT_EQ(db.openResult(), SQLITE_OK) << db.message();
        EXPECT_EQ(db.exec("PRAGMA synchronous = EXTRA"), SQLITE_OK) << db.message();
        vfs_.arm(fault, failAt, duration);
        const int rc = insertInTransaction(db, kNewRow);
        EXPECT_EQ(db.close(), SQLITE_OK) << "a statement was left unfinished";
        return rc;
    }

    // The calls of an insert that nothing fails.
    std::vector<Operation> countInsert() {
        const int rc = insertUnder(freshFile(), Fault::None, 0, Duration::Persistent);
        EXPECT_EQ(rc, SQLITE_OK);
        vfs_.disarm();
        return vfs_.operations();
    }

    TempDir dir_;
    // After the folder, so it writes its cache out before the folder goes.
    FaultVfs vfs_;

private:
    int files_ = 0;
};

class FaultVfsMatrix : public FaultVfsTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultVfsMatrix, CountsTheSameCallsEveryTimeAndFailsNoneItIsNotSetOn) {
    const FaultCase& tested = GetParam();
    const std::vector<Operation> unarmed = countInsert();
    ASSERT_FALSE(unarmed.empty());
    // Every kind of call the transaction makes on either file is among them.
    for (const Operation& step :
         {Operation{Call::Lock, FileRole::Database}, Operation{Call::Access, FileRole::Journal},
          Operation{Call::Read, FileRole::Database}, Operation{Call::FileSize, FileRole::Database},
          Operation{Call::Open, FileRole::Journal}, Operation{Call::Write, FileRole::Journal},
          Operation{Call::Sync, FileRole::Journal}, Operation{Call::Write, FileRole::Database},
          Operation{Call::Sync, FileRole::Database}, Operation{Call::Delete, FileRole::Journal},
          Operation{Call::Unlock, FileRole::Database},
          Operation{Call::FileControl, FileRole::Database}}) {
        EXPECT_THAT(unarmed, Contains(step));
    }

    const int count = static_cast<int>(unarmed.size());
    for (const int failAt : {0, 0, count + 1}) {
        SCOPED_TRACE("armed to fail call " + std::to_string(failAt));
        EXPECT_EQ(insertUnder(freshFile(), tested.fault, failAt, tested.duration), SQLITE_OK);
        EXPECT_EQ(vfs_.operations(), unarmed);
        EXPECT_EQ(vfs_.failureCount(), 0);
        vfs_.disarm();
    }
}

TEST_P(FaultVfsMatrix, AnInsertFailedAtAnyCallLeavesTheOldRowsOrTheNewOne) {
    const FaultCase& tested = GetParam();
    const std::vector<Operation> unarmed = countInsert();
    const int count = static_cast<int>(unarmed.size());
    int failed = 0;
    int kept = 0;
    for (int failAt = 1; failAt <= count; ++failAt) {
        SCOPED_TRACE("failing call " + std::to_string(failAt) + " of " + std::to_string(count) +
                     ", " + describe(unarmed[failAt - 1]));
        const std::string path = freshFile();
        const int rc = insertUnder(path, tested.fault, failAt, tested.duration);
        if (tested.fault == Fault::DiskFull) {
            // Only a write that grows a file can hit a full disk, and nothing else is reported.
            if (vfs_.failureCount() > 0) {
                EXPECT_EQ(rc, SQLITE_FULL);
            }
        } else if (tested.fault == Fault::SyncLosesWrites) {
            // Only a sync can fail so, and SQLite must not take its writes as written.
            if (vfs_.failureCount() > 0) {
                EXPECT_EQ(rc, SQLITE_IOERR);
            }
        } else if (tested.duration == Duration::Persistent ||
                   !neverFails(unarmed[static_cast<std::size_t>(failAt - 1)].call)) {
            EXPECT_GT(vfs_.failureCount(), 0) << "the fault never hit";
        }

        const char* restartVfs = nullptr;
        switch (tested.restart) {
            case Restart::InPlace:
                vfs_.disarm();
                break;
            case Restart::PowerLoss:
                vfs_.simulatePowerLoss();
                restartVfs = FaultVfs::diskName();  // what is on the disk alone
                break;
            case Restart::PowerLossKeepingSome:
                vfs_.simulatePowerLossKeepingSome(static_cast<std::uint32_t>(failAt));
                restartVfs = FaultVfs::diskName();
                break;
        }
        const FileState state = readBack(path, restartVfs);
        EXPECT_EQ(state.integrity, "ok");
        if (rc == SQLITE_OK) {
            EXPECT_THAT(state.rows, ElementsAreArray(kWithNewRow)) << "the insert had returned";
        } else {
            EXPECT_THAT(state.rows,
                        AnyOf(ElementsAreArray(kOldRows), ElementsAreArray(kWithNewRow)));
        }
        failed += rc != SQLITE_OK ? 1 : 0;
        kept += state.rows == kWithNewRow ? 1 : 0;

        // With the fault removed the next insert goes through.
        Connection again(path);
        EXPECT_EQ(insertInTransaction(again, "afterwards"), SQLITE_OK) << again.message();
        EXPECT_EQ(again.close(), SQLITE_OK);
        const FileState after = readBack(path);
        EXPECT_EQ(after.integrity, "ok");
        ASSERT_FALSE(after.rows.empty());
        EXPECT_EQ(after.rows.back(), "afterwards");
    }
    std::cout << tested.name << ": " << count << " failure points, the insert failed at " << failed
              << ", the new row is there after " << kept << "\n";
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultVfsMatrix, testing::ValuesIn(kFaultCases),
                         testsupport::CaseName());

// Without syncs a committed insert lives only in the cache, and a power loss takes it: the
// model loses data where a real disk would. With FULL the database and the journal are synced,
// but not the folder once the journal is deleted: the journal comes back and rolls the insert
// back. EXTRA syncs the folder too. In a WAL the commit syncs the WAL; the checkpoint as the
// connection closes writes the database and deletes the WAL, which comes back and is read again.
struct SyncCase {
    std::string name;
    const char* synchronous;
    bool survives;
    bool wal = false;
};

class PowerLossModel : public FaultVfsTest, public testing::WithParamInterface<SyncCase> {};

TEST_P(PowerLossModel, ACommittedInsertSurvivesOnlyWhenItWasSynced) {
    const SyncCase& tested = GetParam();
    const std::string path = freshFile();
    Connection db(path);
    ASSERT_EQ(db.exec(std::string("PRAGMA synchronous = ") + tested.synchronous), SQLITE_OK);
    if (tested.wal) {
        ASSERT_EQ(db.exec("PRAGMA journal_mode = WAL"), SQLITE_OK) << db.message();
    }
    ASSERT_EQ(insertInTransaction(db, kNewRow), SQLITE_OK) << db.message();
    ASSERT_EQ(db.close(), SQLITE_OK);
    // Until the power goes, every connection sees the insert.
    EXPECT_THAT(readBack(path).rows, ElementsAreArray(kWithNewRow));

    vfs_.simulatePowerLoss();
    const FileState state = readBack(path, FaultVfs::diskName());
    EXPECT_EQ(state.integrity, "ok");
    EXPECT_THAT(state.rows, ElementsAreArray(tested.survives ? kWithNewRow : kOldRows));
}

INSTANTIATE_TEST_SUITE_P(Synchronous, PowerLossModel,
                         testing::Values(SyncCase{"Off", "OFF", false},
                                         SyncCase{"Full", "FULL", false},
                                         SyncCase{"Extra", "EXTRA", true},
                                         SyncCase{"WalOff", "OFF", false, true},
                                         SyncCase{"WalExtra", "EXTRA", true, true}),
                         testsupport::CaseName());

// "unix" syncs the folder when it first syncs a journal it created, so the next transaction
// makes the last one's deletion of its journal reach the disk: only the last can be lost.
TEST_F(FaultVfsTest, UnderFullOnlyTheLastCommitsJournalComesBack) {
    const std::string path = freshFile();
    Connection db(path);
    ASSERT_EQ(db.exec("PRAGMA synchronous = FULL"), SQLITE_OK);
    ASSERT_EQ(insertInTransaction(db, "fourth"), SQLITE_OK) << db.message();
    ASSERT_EQ(insertInTransaction(db, "fifth"), SQLITE_OK) << db.message();
    ASSERT_EQ(db.close(), SQLITE_OK);

    vfs_.simulatePowerLoss();
    const FileState state = readBack(path, FaultVfs::diskName());
    EXPECT_EQ(state.integrity, "ok");
    EXPECT_THAT(state.rows, ElementsAreArray({"first", "second", "third", "fourth"}));
}

TEST_F(FaultVfsTest, ADiskThatWroteBackPartOfItsCacheTearsAnUnsyncedTransaction) {
    // Enough rows to spread over many pages, so that a part of them can land without the rest.
    constexpr int kRows = 300;
    const std::vector<std::string> expectedNew = [&] {
        std::vector<std::string> rows = kOldRows;
        rows.insert(rows.end(), kRows, std::string(400, 'n'));
        return rows;
    }();
    int torn = 0;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        const std::string path = freshFile();
        Connection db(path);
        ASSERT_EQ(db.exec("PRAGMA synchronous = OFF"), SQLITE_OK);
        ASSERT_EQ(db.exec("BEGIN"), SQLITE_OK);
        for (int i = 0; i < kRows; ++i) {
            ASSERT_EQ(insertOne(db.handle(), std::string(400, 'n')), SQLITE_OK) << db.message();
        }
        ASSERT_EQ(db.exec("COMMIT"), SQLITE_OK) << db.message();
        ASSERT_EQ(db.close(), SQLITE_OK);

        vfs_.simulatePowerLossKeepingSome(seed);
        const FileState state = readBack(path, FaultVfs::diskName());
        if (state.integrity != "ok" || (state.rows != kOldRows && state.rows != expectedNew)) {
            ++torn;
        }
    }
    EXPECT_GT(torn, 0) << "every power loss left a whole file, as if the cache were written "
                          "out all or nothing";
}

TEST_F(FaultVfsTest, AFullDiskFailsWritesThatGrowAFileAndNoOthers) {
    const std::string path = freshFile();
    Connection db(path);
    // A journal that stays, grown once by a large change, so that later journal writes fall
    // within it; the freed pages keep the database file at its size.
    ASSERT_EQ(db.exec("PRAGMA journal_mode = PERSIST"), SQLITE_OK) << db.message();
    ASSERT_EQ(insertInTransaction(db, "", 1 << 20), SQLITE_OK) << db.message();
    ASSERT_EQ(db.exec("DELETE FROM t WHERE typeof(x) = 'blob'"), SQLITE_OK) << db.message();

    vfs_.arm(Fault::DiskFull, 1);
    EXPECT_EQ(db.exec("UPDATE t SET x = 'FIRST' WHERE x = 'first'"), SQLITE_OK) << db.message();
    EXPECT_EQ(vfs_.failureCount(), 0);

    EXPECT_EQ(insertInTransaction(db, "", 2 << 20), SQLITE_FULL);
    EXPECT_EQ(sqlite3_errcode(db.handle()), SQLITE_FULL);
    EXPECT_EQ(sqlite3_extended_errcode(db.handle()), SQLITE_FULL);
    EXPECT_GT(vfs_.failureCount(), 0);
    EXPECT_THAT(column(db.handle(), "SELECT x FROM t ORDER BY rowid").values,
                ElementsAreArray(std::vector<std::string>{"FIRST", "second", "third"}));

    vfs_.disarm();
    EXPECT_EQ(insertInTransaction(db, "", 2 << 20), SQLITE_OK) << db.message();
    EXPECT_THAT(
        column(db.handle(), "SELECT length(x) FROM t WHERE rowid = last_insert_rowid()").values,
        ElementsAreArray({std::to_string(2 << 20)}));
    EXPECT_EQ(db.close(), SQLITE_OK);
}

// The VFS called as SQLite calls it, on the database file of an open connection and on its
// journal's name. The file is made without it, so it has never seen the journal.
class VfsCalls : public FaultVfsTest {
protected:
    void SetUp() override {
        ASSERT_EQ(db_.exec("SELECT count(*) FROM t"), SQLITE_OK) << db_.message();
        ASSERT_EQ(sqlite3_file_control(db_.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file_),
                  SQLITE_OK);
        ASSERT_EQ(file_->pMethods->xFileSize(file_, &size_), SQLITE_OK);
    }

    sqlite3_int64 fileSize() {
        sqlite3_int64 size = -1;
        EXPECT_EQ(file_->pMethods->xFileSize(file_, &size), SQLITE_OK);
        return size;
    }

    const std::string path_ = freshFile(FaultVfs::diskName());
    Connection db_{path_};
    // The names as SQLite hands them to the VFS.
    const std::string journalName_ =
        std::string(sqlite3_db_filename(db_.handle(), "main")) + "-journal";
    sqlite3_vfs* registered_ = sqlite3_vfs_find(FaultVfs::kName);
    sqlite3_file* file_ = nullptr;
    sqlite3_int64 size_ = 0;
};

struct CallCase {
    std::string name;
    Operation operation;
    int expected;
    std::function<int(sqlite3_vfs*, sqlite3_file*, const std::string& journal)> call;
};

class EachCall : public VfsCalls, public testing::WithParamInterface<CallCase> {};

TEST_P(EachCall, IsCountedAndFailsWithItsOwnCode) {
    const CallCase& tested = GetParam();
    vfs_.arm(Fault::IoError, 1);
    EXPECT_EQ(tested.call(registered_, file_, journalName_), tested.expected);
    EXPECT_THAT(vfs_.operations(), ElementsAreArray({tested.operation}));
    EXPECT_EQ(vfs_.failureCount(), 1);
}

const CallCase kCallCases[] = {
    {"Open",
     {Call::Open, FileRole::Journal},
     SQLITE_CANTOPEN,
     [](sqlite3_vfs* vfs, sqlite3_file*, const std::string& journal) {
         std::vector<sqlite3_int64> memory(static_cast<std::size_t>(vfs->szOsFile) / 8 + 1);
         auto* opened = reinterpret_cast<sqlite3_file*>(memory.data());
         const int rc = vfs->xOpen(
             vfs, journal.c_str(), opened,
             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_JOURNAL, nullptr);
         EXPECT_EQ(opened->pMethods, nullptr) << "SQLite would close a file never opened";
         return rc;
     }},
    {"Delete",
     {Call::Delete, FileRole::Journal},
     SQLITE_IOERR_DELETE,
     [](sqlite3_vfs* vfs, sqlite3_file*, const std::string& journal) {
         return vfs->xDelete(vfs, journal.c_str(), 0);
     }},
    {"Access",
     {Call::Access, FileRole::Journal},
     SQLITE_IOERR_ACCESS,
     [](sqlite3_vfs* vfs, sqlite3_file*, const std::string& journal) {
         int exists = -1;
         const int rc = vfs->xAccess(vfs, journal.c_str(), SQLITE_ACCESS_EXISTS, &exists);
         EXPECT_EQ(exists, 0);
         return rc;
     }},
    {"Read",
     {Call::Read, FileRole::Database},
     SQLITE_IOERR_READ,
     [](sqlite3_vfs*, sqlite3_file* file, const std::string&) {
         char bytes[100] = {};
         return file->pMethods->xRead(file, bytes, sizeof bytes, 0);
     }},
    {"Write",
     {Call::Write, FileRole::Database},
     SQLITE_IOERR_WRITE,
     [](sqlite3_vfs*, sqlite3_file* file, const std::string&) {
         const char bytes[100] = {};
         return file->pMethods->xWrite(file, bytes, sizeof bytes, 1 << 20);
     }},
    {"Sync",
     {Call::Sync, FileRole::Database},
     SQLITE_IOERR_FSYNC,
     [](sqlite3_vfs*, sqlite3_file* file, const std::string&) {
         return file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
     }},
    {"Truncate",
     {Call::Truncate, FileRole::Database},
     SQLITE_IOERR_TRUNCATE,
     [](sqlite3_vfs*, sqlite3_file* file, const std::string&) {
         return file->pMethods->xTruncate(file, 0);
     }},
    {"FileSize",
     {Call::FileSize, FileRole::Database},
     SQLITE_IOERR_FSTAT,
     [](sqlite3_vfs*, sqlite3_file* file, const std::string&) {
         sqlite3_int64 size = 0;
         return file->pMethods->xFileSize(file, &size);
     }},
    {"Lock",
     {Call::Lock, FileRole::Database},
     SQLITE_IOERR_LOCK,
     [](sqlite3_vfs*, sqlite3_file* file, const std::string&) {
         return file->pMethods->xLock(file, SQLITE_LOCK_SHARED);
     }},
    {"Unlock",
     {Call::Unlock, FileRole::Database},
     SQLITE_IOERR_UNLOCK,
     [](sqlite3_vfs*, sqlite3_file* file, const std::string&) {
         return file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
     }},
    {"CheckReservedLock",
     {Call::CheckReservedLock, FileRole::Database},
     SQLITE_IOERR_CHECKRESERVEDLOCK,
     [](sqlite3_vfs*, sqlite3_file* file, const std::string&) {
         int reserved = -1;
         const int rc = file->pMethods->xCheckReservedLock(file, &reserved);
         EXPECT_EQ(reserved, 0);
         return rc;
     }},
};

INSTANTIATE_TEST_SUITE_P(IoError, EachCall, testing::ValuesIn(kCallCases), testsupport::CaseName());

TEST_F(VfsCalls, AFullDiskFailsATruncateThatGrowsTheFileAndNoOther) {
    vfs_.arm(Fault::DiskFull, 1);
    EXPECT_EQ(file_->pMethods->xTruncate(file_, size_ + 4096), SQLITE_FULL);
    EXPECT_EQ(file_->pMethods->xTruncate(file_, size_), SQLITE_OK);
    EXPECT_EQ(fileSize(), size_);
    EXPECT_EQ(vfs_.failureCount(), 1);
}

TEST_F(VfsCalls, AWriteIsReadBackAtOnceReachesTheDiskAtSyncAndATruncateCutsItOff) {
    const std::string first(50, 'a');
    const std::string second(50, 'b');
    ASSERT_EQ(file_->pMethods->xWrite(file_, first.data(), 50, size_), SQLITE_OK);
    ASSERT_EQ(file_->pMethods->xWrite(file_, second.data(), 50, size_ + 50), SQLITE_OK);
    EXPECT_EQ(fileSize(), size_ + 100);
    std::string read(100, '\0');
    EXPECT_EQ(file_->pMethods->xRead(file_, read.data(), 100, size_), SQLITE_OK);
    EXPECT_EQ(read, first + second);
    EXPECT_EQ(std::filesystem::file_size(path_), static_cast<std::uintmax_t>(size_))
        << "on the disk before a sync";

    // Through the first write: the second is gone, the first cut short.
    ASSERT_EQ(file_->pMethods->xTruncate(file_, size_ + 25), SQLITE_OK);
    EXPECT_EQ(fileSize(), size_ + 25);
    EXPECT_EQ(file_->pMethods->xRead(file_, read.data(), 100, size_), SQLITE_IOERR_SHORT_READ);
    EXPECT_EQ(read, std::string(25, 'a') + std::string(75, '\0'));

    ASSERT_EQ(file_->pMethods->xSync(file_, SQLITE_SYNC_NORMAL), SQLITE_OK);
    EXPECT_EQ(std::filesystem::file_size(path_), static_cast<std::uintmax_t>(size_ + 25));
    ASSERT_EQ(file_->pMethods->xTruncate(file_, size_), SQLITE_OK);
}

// As Linux after a failed fsync: the writes it was to write are gone, the disk keeps what it
// had, and the next sync succeeds with whatever was written since.
TEST_F(VfsCalls, AFailedSyncLosesTheWritesItWasToWriteAndTheNextOneSucceeds) {
    const std::string lost(50, 'l');
    const std::string kept(50, 'k');
    vfs_.arm(Fault::SyncLosesWrites, 1, Duration::Transient);
    ASSERT_EQ(file_->pMethods->xWrite(file_, lost.data(), 50, size_), SQLITE_OK);
    EXPECT_EQ(file_->pMethods->xSync(file_, SQLITE_SYNC_NORMAL), SQLITE_IOERR_FSYNC);
    EXPECT_EQ(fileSize(), size_) << "the lost write still counts in the size";

    ASSERT_EQ(file_->pMethods->xWrite(file_, kept.data(), 50, size_ + 50), SQLITE_OK);
    EXPECT_EQ(file_->pMethods->xSync(file_, SQLITE_SYNC_NORMAL), SQLITE_OK);
    EXPECT_EQ(vfs_.failureCount(), 1);
    std::string read(100, '-');
    EXPECT_EQ(file_->pMethods->xRead(file_, read.data(), 100, size_), SQLITE_OK);
    EXPECT_EQ(read, std::string(50, '\0') + kept) << "the lost write came back";
    ASSERT_EQ(file_->pMethods->xTruncate(file_, size_), SQLITE_OK);
}

TEST_F(VfsCalls, AJournalStillInTheCacheExistsForEveryConnection) {
    ASSERT_EQ(db_.exec("BEGIN"), SQLITE_OK);
    ASSERT_EQ(insertOne(db_.handle(), kNewRow), SQLITE_OK) << db_.message();
    ASSERT_EQ(std::filesystem::file_size(journalName_), 0u) << "nothing synced yet";
    int exists = 0;
    EXPECT_EQ(
        registered_->xAccess(registered_, journalName_.c_str(), SQLITE_ACCESS_EXISTS, &exists),
        SQLITE_OK);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(db_.exec("ROLLBACK"), SQLITE_OK);
}

struct TransientCase {
    std::string name;
    Fault fault;
    int expected;
};

class TransientFault : public FaultVfsTest, public testing::WithParamInterface<TransientCase> {};

TEST_P(TransientFault, FailsOneCallAndTheRetrySucceedsStillArmed) {
    const TransientCase& tested = GetParam();
    const std::string path = freshFile();
    Connection db(path);
    vfs_.arm(tested.fault, 1, Duration::Transient);
    EXPECT_EQ(insertInTransaction(db, "", 1 << 20), tested.expected);
    EXPECT_EQ(insertInTransaction(db, "", 1 << 20), SQLITE_OK) << db.message();
    EXPECT_EQ(vfs_.failureCount(), 1);
    EXPECT_EQ(db.close(), SQLITE_OK);
    EXPECT_EQ(readBack(path).rows.size(), kOldRows.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, TransientFault,
                         testing::Values(TransientCase{"IoError", Fault::IoError, SQLITE_IOERR},
                                         TransientCase{"DiskFull", Fault::DiskFull, SQLITE_FULL}),
                         testsupport::CaseName());

// A WAL and SQLite's temporary files, each counted under its own role: the first call of the
// role, failed once, fails the statement with that call's code; the same statement unfailed
// makes the call.
struct RoleCase {
    std::string name;
    // Run on the file by a connection closed before the counted one; none: the counted
    // connection is to a temporary database of its own.
    const char* fileSetup;
    // Run on the counted connection before the counting.
    const char* connectionSetup;
    const char* statement;
    Operation first;
    int expected;
};

class EachRole : public FaultVfsTest, public testing::WithParamInterface<RoleCase> {
protected:
    // The statement on a fresh file, armed as given; its result and extended code.
    std::pair<int, int> run(Fault fault, int failAt) {
        const RoleCase& tested = GetParam();
        std::string path;
        if (tested.fileSetup != nullptr) {
            path = freshFile();
            Connection setup(path);
            EXPECT_EQ(setup.exec(tested.fileSetup), SQLITE_OK) << setup.message();
        }
        Connection db(path);
        EXPECT_EQ(db.exec(tested.connectionSetup), SQLITE_OK) << db.message();
        vfs_.arm(fault, failAt, Duration::Transient);
        const int rc = db.exec(tested.statement);
        const int extended = sqlite3_extended_errcode(db.handle());
        vfs_.disarm();
        db.exec("ROLLBACK");
        EXPECT_EQ(db.close(), SQLITE_OK);
        return {rc, extended};
    }
};

TEST_P(EachRole, IsCountedAndItsFirstCallFailsTheStatementWithItsCode) {
    const RoleCase& tested = GetParam();
    ASSERT_EQ(run(Fault::None, 0).first, SQLITE_OK);
    const std::vector<Operation> counted = vfs_.operations();
    const auto first = std::find(counted.begin(), counted.end(), tested.first);
    ASSERT_NE(first, counted.end()) << testsupport::describe(tested.first) << " was not counted";

    const int failAt = static_cast<int>(first - counted.begin()) + 1;
    const auto [rc, extended] = run(Fault::IoError, failAt);
    EXPECT_EQ(vfs_.failureCount(), 1);
    EXPECT_NE(rc, SQLITE_OK);
    EXPECT_EQ(extended, tested.expected) << sqlite3_errstr(extended);
}

constexpr const char* kWal = "PRAGMA journal_mode = WAL";
// Nothing before the insert, so that it opens the WAL and maps its index; FULL, the default,
// syncs the WAL at the commit.
constexpr const char* kNothing = "";
constexpr const char* kInsertNew = "INSERT INTO t VALUES ('new')";
// A database of its own, kept in a temporary file once it outgrows a cache of ten pages; its
// journal goes to a file once it outgrows memory.
constexpr const char* kBigTemporaryTable =
    "PRAGMA cache_size = 10; CREATE TABLE t (x BLOB);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
    "INSERT INTO t SELECT zeroblob(100000) FROM n";
constexpr const char* kUpdateTemporaryTable = "UPDATE t SET x = zeroblob(100001)";
// A CHECK that may fail half way through an update of many rows makes it keep a statement
// journal of the pages the transaction had already changed, which goes to a file once it
// outgrows memory.
constexpr const char* kCheckedTable =
    "CREATE TABLE big (x BLOB CHECK (length(x) < 1000000));"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
    "INSERT INTO big SELECT zeroblob(1000) FROM n;"
    "BEGIN; UPDATE big SET x = zeroblob(1001)";
constexpr const char* kUpdateCheckedTable = "UPDATE big SET x = zeroblob(1002)";

const RoleCase kRoleCases[] = {
    {"WalWrite", kWal, kNothing, kInsertNew, {Call::Write, FileRole::Wal}, SQLITE_IOERR_WRITE},
    {"WalSync", kWal, kNothing, kInsertNew, {Call::Sync, FileRole::Wal}, SQLITE_IOERR_FSYNC},
    {"WalOpen", kWal, kNothing, kInsertNew, {Call::Open, FileRole::Wal}, SQLITE_CANTOPEN},
    {"ShmMap", kWal, kNothing, kInsertNew, {Call::ShmMap, FileRole::Database}, SQLITE_IOERR_SHMMAP},
    {"ShmLock",
     kWal,
     kNothing,
     kInsertNew,
     {Call::ShmLock, FileRole::Database},
     SQLITE_IOERR_SHMLOCK},
    {"TempDatabase",
     nullptr,
     kBigTemporaryTable,
     kUpdateTemporaryTable,
     {Call::Write, FileRole::TempDatabase},
     SQLITE_IOERR_WRITE},
    {"TempJournal",
     nullptr,
     kBigTemporaryTable,
     kUpdateTemporaryTable,
     {Call::Write, FileRole::TempJournal},
     SQLITE_IOERR_WRITE},
    {"Subjournal",
     "",
     kCheckedTable,
     kUpdateCheckedTable,
     {Call::Write, FileRole::Subjournal},
     SQLITE_IOERR_WRITE},
};

INSTANTIATE_TEST_SUITE_P(Roles, EachRole, testing::ValuesIn(kRoleCases), testsupport::CaseName());

// xFileControl, xShmBarrier and xShmUnmap have no error of their own (the barrier returns
// nothing): they are counted, but a fault set on one fails nothing.
TEST_F(FaultVfsTest, TheCallsWithoutAnErrorOfTheirOwnAreCountedButNeverFailed) {
    const std::string path = freshFile();
    {
        Connection db(path);
        ASSERT_EQ(db.exec("PRAGMA journal_mode = WAL"), SQLITE_OK);
    }
    vfs_.arm(Fault::None);
    {
        Connection db(path);
        ASSERT_EQ(insertInTransaction(db, kNewRow), SQLITE_OK) << db.message();
    }
    const std::vector<Operation> counted = vfs_.operations();
    for (const Call call : {Call::FileControl, Call::ShmBarrier, Call::ShmUnmap}) {
        SCOPED_TRACE(testsupport::describe({call, FileRole::Database}));
        const auto found =
            std::find(counted.begin(), counted.end(), Operation{call, FileRole::Database});
        ASSERT_NE(found, counted.end());
        vfs_.arm(Fault::IoError, static_cast<int>(found - counted.begin()) + 1,
                 Duration::Transient);
        {
            Connection db(path);
            EXPECT_EQ(insertInTransaction(db, "again"), SQLITE_OK) << db.message();
        }
        EXPECT_EQ(vfs_.failureCount(), 0);
    }
}

// The folder's changes reach the disk only with a sync of the folder: a power loss before it
// undoes each, after it none. The file changed is on the disk already, synced.
struct FolderCase {
    std::string name;
    std::vector<std::string> before;
    std::function<void(FaultVfs&, const std::filesystem::path& folder)> change;
    std::vector<std::string> after;
};

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FolderModel : public FaultVfsTest,
                    public testing::WithParamInterface<std::tuple<FolderCase, bool>> {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder_);
        for (const std::string& name : std::get<0>(GetParam()).before) {
            makeTable((folder_ / name).string(), FaultVfs::diskName());
        }
    }

    const std::filesystem::path folder_ = dir_.path() / "folder";
};

TEST_P(FolderModel, APowerLossUndoesAChangeUnlessTheFolderWasSynced) {
    const auto& [tested, synced] = GetParam();
    tested.change(vfs_, folder_);
    EXPECT_EQ(namesIn(folder_), tested.after) << "before the power loss";
    if (synced) {
        ASSERT_EQ(vfs_.syncFolder(folder_.string()), 0);
    }
    vfs_.simulatePowerLoss();
    const std::vector<std::string>& expected = synced ? tested.after : tested.before;
    ASSERT_EQ(namesIn(folder_), expected);
    for (const std::string& name : expected) {
        const FileState state = readBack((folder_ / name).string(), FaultVfs::diskName());
        EXPECT_EQ(state.integrity, "ok") << name;
        EXPECT_THAT(state.rows, ElementsAreArray(kOldRows)) << name;
    }
}

const FolderCase kFolderCases[] = {
    // Synced as a file, its folder never: no journal is created to sync it.
    {"Create",
     {},
     [](FaultVfs&, const std::filesystem::path& folder) {
         Connection db((folder / "new.db").string());
         ASSERT_EQ(db.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = FULL"), SQLITE_OK);
         ASSERT_EQ(db.exec("CREATE TABLE t (x TEXT)"), SQLITE_OK);
         for (const std::string& row : kOldRows) {
             ASSERT_EQ(insertOne(db.handle(), row), SQLITE_OK) << db.message();
         }
     },
     {"new.db"}},
    {"Delete",
     {"old.db"},
     [](FaultVfs&, const std::filesystem::path& folder) {
         sqlite3_vfs* vfs = sqlite3_vfs_find(FaultVfs::kName);
         {
             const Connection db((folder / "old.db").string());  // so that the VFS counts it
         }
         ASSERT_EQ(vfs->xDelete(vfs, (folder / "old.db").string().c_str(), 0), SQLITE_OK);
     },
     {}},
    {"Rename",
     {"old.db"},
     [](FaultVfs& vfs, const std::filesystem::path& folder) {
         ASSERT_EQ(vfs.renameNoReplace((folder / "old.db").string(), (folder / "new.db").string()),
                   0);
     },
     {"new.db"}},
};

std::string folderCaseName(const testing::TestParamInfo<std::tuple<FolderCase, bool>>& tested) {
    return std::get<0>(tested.param).name +
           (std::get<1>(tested.param) ? "ThenFolderSynced" : "Unsynced");
}

INSTANTIATE_TEST_SUITE_P(Changes, FolderModel,
                         testing::Combine(testing::ValuesIn(kFolderCases), testing::Bool()),
                         folderCaseName);

// A rename takes the file's cache along: what was written and not synced under the old name is
// read under the new one, and a power loss loses it there.
TEST_F(FaultVfsTest, ARenamedFileKeepsItsUnsyncedWritesUnderItsNewName) {
    const std::string path = freshFile();
    const std::string moved = path + ".moved";
    {
        Connection db(path);
        ASSERT_EQ(db.exec("PRAGMA synchronous = OFF"), SQLITE_OK);
        ASSERT_EQ(insertInTransaction(db, kNewRow), SQLITE_OK) << db.message();
    }
    ASSERT_EQ(vfs_.renameNoReplace(path, moved), 0);
    ASSERT_EQ(vfs_.syncFolder(dir_.path().string()), 0);
    EXPECT_THAT(readBack(moved).rows, ElementsAreArray(kWithNewRow));

    vfs_.simulatePowerLoss();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_THAT(readBack(moved, FaultVfs::diskName()).rows, ElementsAreArray(kOldRows));
}

TEST_F(FaultVfsTest, ARenameOrAFolderSyncFailsWithEioAndARenameNeverReplaces) {
    const std::string path = freshFile();
    const std::string other = freshFile();
    EXPECT_EQ(vfs_.renameNoReplace(path, other), EEXIST);
    vfs_.arm(Fault::IoError, 1, Duration::Transient);
    EXPECT_EQ(vfs_.renameNoReplace(path, path + ".moved"), EIO);
    EXPECT_TRUE(std::filesystem::exists(path)) << "a failed rename was done";
    vfs_.arm(Fault::IoError, 1, Duration::Transient);
    EXPECT_EQ(vfs_.syncFolder(dir_.path().string()), EIO);
    EXPECT_THAT(vfs_.operations(),
                ElementsAreArray({Operation{Call::SyncFolder, FileRole::Folder}}));
}

// A file system's journal keeps the folder's changes in order: a power loss that keeps some
// keeps the oldest, never a later one without an earlier.
TEST_F(FaultVfsTest, APowerLossKeepsTheOldestOfTheFoldersChanges) {
    const std::vector<std::string> names = {"a.db", "b.db", "c.db", "d.db"};
    std::vector<int> endedAt(names.size(), 0);
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        const std::filesystem::path folder = dir_.path() / ("renames" + std::to_string(seed));
        std::filesystem::create_directory(folder);
        makeTable((folder / names[0]).string(), FaultVfs::diskName());
        for (std::size_t i = 1; i < names.size(); ++i) {
            ASSERT_EQ(vfs_.renameNoReplace((folder / names[i - 1]).string(),
                                           (folder / names[i]).string()),
                      0);
        }
        vfs_.simulatePowerLossKeepingSome(seed);
        const std::vector<std::string> left = namesIn(folder);
        ASSERT_EQ(left.size(), 1u) << "seed " << seed;
        const auto at = std::find(names.begin(), names.end(), left[0]);
        ASSERT_NE(at, names.end());
        ++endedAt[static_cast<std::size_t>(at - names.begin())];
    }
    EXPECT_GT(endedAt.front(), 0) << "no power loss undid every rename";
    EXPECT_GE(std::count_if(endedAt.begin(), endedAt.end(), [](int n) { return n > 0; }), 2)
        << "every power loss kept as many renames";
}

TEST_F(FaultVfsTest, APowerLossWhileAConnectionIsOpenIsRefused) {
    const std::string path = freshFile();
    Connection db(path);
    ASSERT_EQ(db.exec("SELECT count(*) FROM t"), SQLITE_OK);
    try {
        vfs_.simulatePowerLoss();
        ADD_FAILURE() << "the power loss went ahead under an open connection";
    } catch (const std::logic_error& refusal) {
        EXPECT_THAT(refusal.what(), testing::HasSubstr("close every connection"));
    }
}

TEST_F(FaultVfsTest, ACallNumberBelowOneIsRefused) {
    EXPECT_THROW(vfs_.arm(Fault::IoError, -1), std::invalid_argument);
}

TEST(FaultVfsLifetime, IsTheDefaultWhileItLivesAndPutsTheOldOneBack) {
    const sqlite3_vfs* before = sqlite3_vfs_find(nullptr);
    ASSERT_NE(before, nullptr);
    {
        FaultVfs vfs;
        EXPECT_STREQ(sqlite3_vfs_find(nullptr)->zName, FaultVfs::kName);
        EXPECT_THROW({ FaultVfs second; }, std::logic_error) << "a second would take its name";
    }
    EXPECT_EQ(sqlite3_vfs_find(nullptr), before);
    EXPECT_EQ(sqlite3_vfs_find(FaultVfs::kName), nullptr);
}

TEST(FaultVfsLifetime, UnsyncedWritesAreReadBackAndWrittenOutWhenItEnds) {
    TempDir dir;
    const std::string path = dir.file("t.db");
    const std::string large(100000, 'x');
    {
        FaultVfs vfs;
        makeTable(path);
        Connection db(path);
        ASSERT_EQ(db.exec("PRAGMA synchronous = OFF"), SQLITE_OK);
        ASSERT_EQ(insertInTransaction(db, large), SQLITE_OK) << db.message();
        ASSERT_EQ(db.close(), SQLITE_OK);
        EXPECT_THAT(readBack(path).rows, Contains(large)) << "through the cache";
    }
    const FileState state = readBack(path);
    EXPECT_EQ(state.integrity, "ok");
    ASSERT_EQ(state.rows.size(), kOldRows.size() + 1);
    EXPECT_EQ(state.rows.back(), large) << "on the disk after the end";
}

}  // namespace
