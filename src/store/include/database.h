// The connection to the notes file (`ado` in the main window). It opens an existing SQLite
// file for reading and writing - read-only when the file is write-protected - and never
// creates one. Open tells a missing file, an Access/Jet file and a file that is not a
// database apart; every failure is a StoreError naming the file. A statement that finds the
// file locked by another process waits for it a bounded time, then fails.
//
// The file may come from elsewhere, its schema with triggers of its own: every connection is
// opened as SQLite advises for such files (defensive, schema not trusted, cells checked), and
// a statement that computes past a time limit - a trigger that never ends - is stopped and
// fails; the time it waits for a slow disk does not count.
//
// The connection keeps reading the file it opened even when another program renames it away
// and puts another file in its place; the file's identity, taken at opening, tells whether
// the path still names it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "fileaccess.h"

struct sqlite3;

namespace store {

class Statement;
class StoreError;
class WorkProgress;

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Waiting for another program's lock at most busyTimeoutMs, the opening's first read too.
    void open(const std::string& path, int busyTimeoutMs = kBusyTimeoutMs);
    void close() noexcept;
    bool isOpen() const noexcept { return db_ != nullptr; }
    const std::string& path() const noexcept { return path_; }

    // True while the path names the file the connection opened: the same file, not merely
    // one of the same name (another program may have renamed it away, or removed it).
    bool isFileAtPath() const;

    // True when SQLite opened the file read-only because it was write-protected.
    bool isReadOnly() const;
    // Opens the file again for writing when it was write-protected at opening and no longer
    // is, so that a user who makes the file writable need not restart the program. Returns
    // true when the handle changed: statements prepared on the old one must be prepared again.
    bool reopenIfNowWritable();
    // Opens the file again by its path in place of the handle: after an I/O error SQLite may
    // no longer trust what the handle holds of the file. Throws, keeping the old handle, when
    // it cannot be opened; statements prepared on the old one must be prepared again.
    void reopen();
    // True for a failure the disk gave (SQLite's I/O errors), after which reopen() is due.
    static bool isIoError(const StoreError& error);

    // The raw handle for the store's statements; throws while the connection is closed.
    sqlite3* handle() const;
    // Runs SQL, or a write statement to its end, which returns the rows of table c it changed.
    // A write that SQLite reports failed once it has committed - the folder's sync or the
    // unlock that failed after the journal was gone - is done, as it is in the file.
    void exec(const char* sql);
    std::int64_t runWrite(Statement& write);
    // Whether the disk reported an error after a write of this connection was committed,
    // since the last forgetDiskErrorAfterCommit(): the write is in the file, but a power cut
    // may take it back.
    bool diskErrorAfterCommit() const noexcept { return diskErrorAfterCommit_; }
    void forgetDiskErrorAfterCommit() noexcept { diskErrorAfterCommit_ = false; }

    // How long a statement waits for another process's lock before failing, unless
    // setBusyTimeout() says otherwise.
    static constexpr int kBusyTimeoutMs = 2000;
    // Until the connection is opened again; a WaitLimit that ends brings this back.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const noexcept { return busyTimeoutMs_; }

    // Rows the last write changed.
    std::int64_t changes() const;
    // Rows of table c the last statement inserted, updated or deleted, its triggers' included.
    std::int64_t tableRowsChanged() const noexcept;
    // The rowid of the last row inserted.
    std::int64_t lastInsertRowid() const;
    // While set, a statement stops with SQLITE_INTERRUPT soon after progress is asked to stop.
    void stopWhenRequested(const WorkProgress* progress);

    // How much processor time one statement may take before it is stopped, unless
    // setStatementTimeLimit() says otherwise: a statement of this program takes milliseconds,
    // so one that computes for seconds runs a trigger of the file's that may never end. Time
    // spent waiting for the disk or for a lock does not count.
    static constexpr std::chrono::milliseconds kStatementTimeLimit{5000};
    // For the connection's life, across reopening; zero: no limit, for long work, which
    // legitimately runs for minutes.
    void setStatementTimeLimit(std::chrono::milliseconds limit);
    // True when the last statement that failed was stopped for running past the time limit:
    // it failed with SQLITE_INTERRUPT and changed nothing.
    bool stoppedForTime() const noexcept;
    // Such a statement's failure, with the limit it ran past.
    StoreError timeLimitFailure() const;
    // Why one of this connection's statements failed: its own failure, but for one stopped for
    // running too long, which SQLite tells only as interrupted.
    StoreError reasonOf(const StoreError& error) const;

    // Lets the statements run while it lives wait at most the given time for another
    // process's lock; then the wait the connection had before comes back, so limits nest.
    class WaitLimit {
    public:
        WaitLimit(Database& database, int milliseconds);
        ~WaitLimit();
        WaitLimit(const WaitLimit&) = delete;
        WaitLimit& operator=(const WaitLimit&) = delete;

    private:
        Database& database_;
        int previousMs_;
    };

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    // What the connection's progress handler looks at: a stop requested, or the time limit.
    struct Watch;

    static std::unique_ptr<sqlite3, Close> openHandle(const std::string& path, int busyTimeoutMs);
    void watch();
    bool failedAfterCommit(int resultCode) noexcept;

    // Before the handle, so that it outlives every callback the handle makes.
    std::unique_ptr<Watch> watch_;
    std::unique_ptr<sqlite3, Close> db_;
    std::string path_;
    // Which file was opened, taken just after SQLite opened it.
    std::optional<FileIdentity> identity_;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    bool diskErrorAfterCommit_ = false;
};

}  // namespace store
