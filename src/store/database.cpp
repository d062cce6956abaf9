#include "database.h"

#include <sqlite3.h>
#include <filesystem>
#include <optional>
#include <string_view>

#include "fileaccess.h"
#include "fileformat.h"
#include "longwork.h"
#include "notesfile.h"
#include "statement.h"
#include "storeerror.h"
#include "threadclock.h"

namespace store {

namespace {

// Only a regular file is opened: reading a FIFO or some devices waits for ever, before any
// window shows and with the program's single-instance lock held. A device is looked for first:
// Windows names its devices (NUL, CON) by paths that the file system's status calls do not find.
void checkFileBeforeOpening(const std::string& path) {
    if (const std::optional<SpecialFile> special = specialFileAt(path)) {
        throw StoreError(Failure::SpecialFile,
                         {.path = path, .number = static_cast<std::int64_t>(*special)});
    }
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(nativePath(path), error))) {
        throw StoreError(Failure::FileMissing, {.path = path});
    }
    if (fileFormatOf(path) == FileFormat::Jet) {
        throw StoreError(Failure::JetFile, {.path = path});
    }
}

void check(sqlite3* db, int rc, const std::string& path) {
    if (rc != SQLITE_OK) {
        throw StoreError(Failure::CannotRead, {.path = path}, sqliteError(db, rc));
    }
}

// As SQLite advises for a file from elsewhere: ordinary SQL cannot corrupt it (no writes to a
// virtual table's shadow tables, no writable schema), its triggers and views call only the
// functions and virtual tables that are harmless there, and a damaged page is found as such.
void defendAgainstTheFile(sqlite3* db, const std::string& path) {
    int defensive = 0;
    check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive), path);
    if (defensive != 1) {
        throw StoreError(Failure::NotDefensive, {.path = path});
    }
    for (const char* sql : {"PRAGMA trusted_schema = OFF", "PRAGMA cell_size_check = ON"}) {
        check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), path);
    }
}

}  // namespace

struct Database::Watch {
    const WorkProgress* progress = nullptr;
    std::chrono::nanoseconds limit = kStatementTimeLimit;
    // The thread's processor time when the running statement is to stop; set as it starts.
    std::chrono::nanoseconds deadline = std::chrono::nanoseconds::max();
    // The running statement has committed its transaction: stopped now, it would report a
    // write that is in the file as failed.
    bool committed = false;
    // The last statement was stopped for running past the limit.
    bool overran = false;
    // Rows of table c the running statement has inserted, updated or deleted, its triggers'
    // included.
    std::int64_t tableRowsChanged = 0;

    bool limited() const noexcept { return limit > std::chrono::nanoseconds::zero(); }
};

void Database::Close::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

Database::Database() : watch_(std::make_unique<Watch>()) {}
Database::~Database() = default;

std::unique_ptr<sqlite3, Database::Close> Database::openHandle(const std::string& path,
                                                               int busyTimeoutMs) {
    checkFileBeforeOpening(path);

    sqlite3* opened = nullptr;
    // One thread uses the connection, so SQLite's own locking of each call is dropped: it
    // cost a fifth of the time spent reading a large table.
    const int rc = sqlite3_open_v2(path.c_str(), &opened,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, Close> db(opened);
    if (rc != SQLITE_OK) {
        throw StoreError(Failure::CannotOpen, {.path = path}, sqliteError(db.get(), rc));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), busyTimeoutMs);
    defendAgainstTheFile(db.get(), path);

    // SQLite reads the header lazily; this makes a file that is not a database fail here.
    // A posted note must survive a crash or power loss: the rollback journal synced before the
    // file is written, the file before the journal goes, and - EXTRA - the folder once it has
    // gone, without which a power cut can bring the journal back to roll the note back. A file
    // another program put in WAL mode syncs its WAL at every commit, as FULL does.
    for (const char* sql : {"SELECT count(*) FROM sqlite_schema", "PRAGMA synchronous = EXTRA"}) {
        check(db.get(), sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), path);
    }
    return db;
}

// One progress handler serves both reasons to stop a statement, as a connection has only one.
// The time is the processor time the statement's thread burns, looked at every thousand
// virtual-machine steps, a fraction of a millisecond: a trigger that never ends burns it, while
// a statement waiting for a slow disk does not, and is never stopped for that. The deadline
// is set when a statement starts, which SQLite tells through its trace.
void Database::watch() {
    constexpr int kStepsBetweenLooks = 1000;
    sqlite3* db = db_.get();
    sqlite3_progress_handler(
        db, kStepsBetweenLooks,
        [](void* watched) {
            Watch& watch = *static_cast<Watch*>(watched);
            if (watch.committed) {
                return 0;
            }
            if (watch.progress != nullptr && watch.progress->stopRequested()) {
                return 1;
            }
            if (watch.limited() && threadCpuTime() > watch.deadline) {
                watch.overran = true;
                return 1;
            }
            return 0;
        },
        watch_.get());
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* watched, void*, void* sql) {
            // A trigger starting within the statement is told as an SQL comment.
            const auto* text = static_cast<const char*>(sql);
            if (text != nullptr && std::string_view(text).starts_with("--")) {
                return 0;
            }
            Watch& watch = *static_cast<Watch*>(watched);
            watch.deadline =
                watch.limited() ? threadCpuTime() + watch.limit : std::chrono::nanoseconds::max();
            watch.committed = false;
            watch.overran = false;
            watch.tableRowsChanged = 0;
            return 0;
        },
        watch_.get());
    sqlite3_update_hook(
        db,
        [](void* watched, int, const char* database, const char* table, sqlite3_int64) {
            // Called for every row changed, delete-all's million among them: no copies here.
            const std::string_view name(table);
            if (sqlite3_stricmp(database, "main") == 0 && name.size() == kTableName.size() &&
                sqlite3_strnicmp(table, kTableName.data(), static_cast<int>(name.size())) == 0) {
                ++static_cast<Watch*>(watched)->tableRowsChanged;
            }
        },
        watch_.get());
    sqlite3_commit_hook(
        db,
        [](void* watched) {
            static_cast<Watch*>(watched)->committed = true;
            return 0;
        },
        watch_.get());
}

void Database::open(const std::string& path, int busyTimeoutMs) {
    close();
    db_ = openHandle(path, busyTimeoutMs);
    // Just after SQLite has read the file through its own descriptor.
    identity_ = fileIdentityAt(path);
    watch();
    path_ = path;
    busyTimeoutMs_ = busyTimeoutMs;
}

bool Database::isFileAtPath() const {
    return identity_ && fileIdentityAt(path_) == identity_;
}

bool Database::isReadOnly() const {
    return sqlite3_db_readonly(handle(), "main") == 1;
}

bool Database::reopenIfNowWritable() {
    if (!isReadOnly() || !isWritableFile(path_)) {
        return false;
    }
    // The old handle closes once the statements prepared on it are finalised.
    db_ = openHandle(path_, busyTimeoutMs_);
    identity_ = fileIdentityAt(path_);
    watch();
    return true;
}

void Database::reopen() {
    db_ = openHandle(path_, busyTimeoutMs_);
    identity_ = fileIdentityAt(path_);
    watch();
}

bool Database::isIoError(const StoreError& error) {
    return (error.resultCode() & 0xff) == SQLITE_IOERR;
}

std::int64_t Database::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(handle());
}

std::int64_t Database::changes() const {
    return sqlite3_changes64(handle());
}

void Database::stopWhenRequested(const WorkProgress* progress) {
    watch_->progress = progress;
}

void Database::setStatementTimeLimit(std::chrono::milliseconds limit) {
    watch_->limit = limit;
}

bool Database::stoppedForTime() const noexcept {
    return watch_->overran;
}

StoreError Database::timeLimitFailure() const {
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(watch_->limit);
    return StoreError(Failure::StatementStopped,
                      {.number = limit.count(), .resultCode = SQLITE_INTERRUPT});
}

StoreError Database::reasonOf(const StoreError& error) const {
    return error.resultCode() == SQLITE_INTERRUPT && stoppedForTime() ? timeLimitFailure() : error;
}

void Database::setBusyTimeout(int milliseconds) {
    const int rc = sqlite3_busy_timeout(handle(), milliseconds);
    if (rc != SQLITE_OK) {
        throwSqliteError(db_.get(), rc);
    }
    busyTimeoutMs_ = milliseconds;
}

Database::WaitLimit::WaitLimit(Database& database, int milliseconds)
    : database_(database), previousMs_(database.busyTimeoutMs_) {
    database_.setBusyTimeout(milliseconds);
}

// Fails only on a handle that is not open, which the constructor has ruled out.
Database::WaitLimit::~WaitLimit() {
    if (database_.db_) {
        sqlite3_busy_timeout(database_.db_.get(), previousMs_);
    }
    database_.busyTimeoutMs_ = previousMs_;
}

void Database::close() noexcept {
    db_.reset();
    path_.clear();
    identity_.reset();
}

sqlite3* Database::handle() const {
    if (!db_) {
        throw StoreError(Failure::ConnectionClosed);
    }
    return db_.get();
}

// SQLite reports a failed unlock only once the rest of the commit has gone through, the journal
// gone: the write is in the file, and reporting it failed would have the user make it again.
// Once the journal is gone the commit is through: what can still fail is the folder's sync
// that makes the journal's going outlast a power cut, and the unlock.
bool Database::failedAfterCommit(int resultCode) noexcept {
    const bool failed =
        (resultCode == SQLITE_IOERR_DIR_FSYNC || resultCode == SQLITE_IOERR_UNLOCK) &&
        watch_->committed;
    // An unlock that failed leaves nothing of the write at risk; an unsynced folder does.
    diskErrorAfterCommit_ =
        diskErrorAfterCommit_ || (failed && resultCode == SQLITE_IOERR_DIR_FSYNC);
    return failed;
}

std::int64_t Database::runWrite(Statement& write) {
    try {
        write.run();
        return changes();
    } catch (const StoreError& error) {
        if (!failedAfterCommit(error.resultCode())) {
            throw;
        }
        // SQLite counts no change for a statement that failed.
        return watch_->tableRowsChanged;
    }
}

std::int64_t Database::tableRowsChanged() const noexcept {
    return watch_->tableRowsChanged;
}

void Database::exec(const char* sql) {
    const int rc = sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr);
    if (failedAfterCommit(rc)) {
        return;
    }
    if (rc == SQLITE_INTERRUPT && stoppedForTime()) {
        throw timeLimitFailure();
    }
    if (rc != SQLITE_OK) {
        throwSqliteError(db_.get(), rc);
    }
}

}  // namespace store
