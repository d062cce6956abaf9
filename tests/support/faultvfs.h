// A layer between SQLite and the disk that fails the file operations of a write, one at a
// time, so tests can show a failed write leaves a whole file. While a FaultVfs lives it is
// SQLite's default VFS (named kName), over the "unix" one: a connection opened with no VFS
// named - the store's - goes through it unchanged; one opened before it does not. Its end
// puts the previous default back.
//
//     FaultVfs vfs;
//     vfs.arm(FaultVfs::Fault::None);                  // count only
//     runTheWrite();
//     const int count = vfs.operationCount();
//     for (int n = 1; n <= count; ++n) {               // on a fresh copy of the file each time
//         vfs.arm(FaultVfs::Fault::PowerLoss, n);      // the n-th counted call fails
//         runTheWrite();                               // reports an error, or succeeds
//         closeEveryConnection();
//         vfs.simulatePowerLoss();                     // unsynced writes lost; also disarms
//         reopenAndCheck();                            // a hot journal is rolled back here
//     }
//
// Counted, from arm() on, on a main database file, its rollback journal and its WAL: xOpen,
// xRead, xWrite, xSync, xTruncate, xDelete, xFileSize, xLock, xUnlock, xCheckReservedLock,
// xFileControl and xAccess, the folder's sync an xDelete asks for, and on the database file
// the shared-memory calls of a WAL (xShmMap, xShmLock, xShmBarrier, xShmUnmap, passed on to
// "unix", whose -shm file they use). Temporary
// files - a temporary database or journal, a statement's subjournal - are counted too, each
// under a role of its own, but written straight to the disk: they do not outlive a power loss
// anyway. A program that moves a file into place itself makes its rename and its folder's sync
// through renameNoReplace() and syncFolder(), counted and failed as the rest.
//
// The disk: every write to a counted file stays in memory until an xSync of that file, as in
// an operating system's cache, and every connection in this process sees it at once. An xSync
// writes it out; a power loss drops it. Truncating a file reaches the disk at once. A folder's
// changes - a file created, deleted or renamed - reach it only once the folder is synced: by a
// delete that asks for it (SQLite asks for the journal's when synchronous is EXTRA), by the
// first sync of a journal or WAL opened to be created (as "unix" syncs its folder then), or by
// syncFolder(). Until then a power loss undoes them: a created file is gone, a renamed one has
// its old name back, a deleted one comes back with the bytes it had on the disk (a deleted
// journal comes back hot and rolls back the transaction it had committed). A power loss that
// keeps some writes keeps the folder's oldest changes, in the order they were made, as a
// file system's journal does. The cache is written out when the FaultVfs ends.
//
// Limits: calls from several threads are taken one at a time, in whatever order they come (a
// fault then meets whichever thread makes the failAt-th call); the files are not memory-mapped (a
// WAL's index is, by "unix"); every file it counts is changed only through it while it lives; every
// connection is closed before simulatePowerLoss() and before it ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

class FaultVfs {
public:
    static constexpr const char* kName = "faultvfs";
    // The system's own VFS, which this one wraps: "unix" or "win32". A connection opened with
    // it sees what is on the disk alone.
    static const char* diskName();

    enum class Fault {
        // Nothing fails: the calls are only counted.
        None,
        // The call fails with its own I/O error: SQLITE_IOERR_READ for xRead, _WRITE, _FSYNC,
        // _TRUNCATE, _DELETE, _FSTAT for xFileSize, _LOCK, _UNLOCK, _CHECKRESERVEDLOCK,
        // _ACCESS, _SHMMAP, _SHMLOCK, _DIR_FSYNC for the folder's sync a delete asks for;
        // SQLITE_CANTOPEN for xOpen; EIO for a rename or syncFolder(). An unlock (xUnlock, or
        // xShmLock unlocking) is still done: SQLite takes the lock
        // as gone whatever it is told and never asks again, so a lock kept would outlast what
        // any disk does. xFileControl, xShmBarrier and xShmUnmap, which have no error of their
        // own (most file controls are hints whose result SQLite does not look at), never fail.
        IoError,
        // SQLITE_FULL for an xWrite past the file's end or an xTruncate that grows it, from the
        // n-th counted call on; a call that grows nothing succeeds. When the n-th call is no
        // such call, the fault waits for the next one.
        DiskFull,
        // From the n-th call on nothing reaches the disk any more: every counted call fails
        // with its I/O error, as for IoError, and the cache stays unwritten until
        // simulatePowerLoss() drops it. Always lasts until disarmed.
        PowerLoss,
        // An xSync fails with SQLITE_IOERR_FSYNC and the file's writes cached since its last
        // successful sync are gone, not merely late, as Linux drops the pages whose writing
        // back failed: the disk keeps what it had, and reads show it. When the n-th call is no
        // xSync, the fault waits for the next one.
        SyncLosesWrites,
        // A folder's sync fails: one a delete asks for (SQLite's of its journal, once the
        // commit is through, when synchronous is EXTRA) with SQLITE_IOERR_DIR_FSYNC after the
        // file is gone, one through syncFolder() with EIO. The folder's changes stay unsynced.
        // When the n-th call is no folder's sync, the fault waits for the next one.
        FolderSyncFails,
    };
    // Whether a fault, once it has hit, fails every later call it applies to (a disk that
    // stays broken until the test removes the fault) or that one call alone.
    enum class Duration { Persistent, Transient };

    enum class Call {
        Open,
        Read,
        Write,
        Sync,
        Truncate,
        Delete,
        FileSize,
        Lock,
        Access,
        Unlock,
        CheckReservedLock,
        FileControl,
        ShmMap,
        ShmLock,
        ShmBarrier,
        ShmUnmap,
        Rename,
        SyncFolder,
    };
    // A temporary database is also one SQLite sorts or builds an index in (a transient one).
    enum class FileRole {
        Database,
        Journal,
        Wal,
        TempDatabase,
        TempJournal,
        Subjournal,
        Folder,
    };
    struct Operation {
        Call call;
        FileRole file;
        bool operator==(const Operation&) const = default;
    };

    // Throws std::logic_error when another FaultVfs lives, std::runtime_error when SQLite
    // has no "unix" VFS or refuses to register this one.
    FaultVfs();
    // Aborts the test program when a connection through it is still open: SQLite would call
    // into a VFS that is gone.
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Starts counting from zero and fails the failAt-th counted call (1 is the first; 0 is
    // never) and, when persistent, the calls after it. A negative failAt throws
    // std::invalid_argument.
    void arm(Fault fault, int failAt = 0, Duration duration = Duration::Persistent);
    // Stops counting and removes the fault; what was counted stays readable. Writes cached
    // before the fault reach the disk at the next xSync, as if the power had stayed on.
    void disarm();

    // Counted calls since the last arm(), and which they were.
    int operationCount() const;
    const std::vector<Operation>& operations() const;
    // Calls the fault has failed since the last arm(): 0 shows it never hit.
    int failureCount() const;

    // The machine loses power and starts again: every write not yet synced is lost, then
    // the fault is disarmed. Throws std::logic_error while a counted file is open.
    void simulatePowerLoss();
    // The same, but the cache had already written out some of the unsynced writes, each
    // kept or lost by a draw from the seed, as a disk may do in any order.
    void simulatePowerLossKeepingSome(std::uint32_t seed);

    // renameat2(from, to, RENAME_NOREPLACE) and an fsync of a folder, for a program that moves
    // its file into place itself: 0, or the errno value the call failed with.
    int renameNoReplace(const std::string& from, const std::string& to);
    int syncFolder(const std::string& folder);

    // A disk as slow as a USB stick: every read of a file waits this long before it is made.
    void setReadDelay(std::chrono::microseconds delay);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// "xSync journal", for failure messages.
std::string describe(const FaultVfs::Operation& operation);
inline void PrintTo(const FaultVfs::Operation& operation, std::ostream* out) {
    *out << describe(operation);
}

}  // namespace testsupport
