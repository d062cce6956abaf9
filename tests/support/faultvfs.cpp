/*
 * Puts a VFS over the system's own, as SQLite's default, which can fail a chosen call and holds
 * written bytes in memory until the file is synced. A call from SQLite enters a static callback
 * that finds its Impl, takes the mutex, asks fault whether to fail, and then works on the wrapped
 * disk file. Cached writes sit in files_ under the file's name and unsynced folder changes in
 * folderChanges_; reads lay the cache over the disk's bytes. A simulated power loss drops some or
 * all of both. Counted files must be closed before a power loss and before the FaultVfs ends.
 */
#include "faultvfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include "folder.h"

namespace testsupport {

namespace {

using Call = FaultVfs::Call;
using FileRole = FaultVfs::FileRole;

// SQLite names these two files by adding the suffix to the database's full name; roleOf takes it
// off again to find the database.
constexpr std::string_view kJournalSuffix = "-journal";
constexpr std::string_view kWalSuffix = "-wal";

// A write the disk has not been told to keep yet.
struct PendingWrite {
    sqlite3_int64 offset;
    std::string bytes;
    // One past the last byte: a write of 1024 bytes at offset 4096 ends at 5120.
    sqlite3_int64 end() const { return offset + static_cast<sqlite3_int64>(bytes.size()); }
};

// What the VFS knows of one counted file, by its full name. It outlives the file's handles:
// the operating system's cache belongs to the file, not to whoever opened it.
struct TrackedFile {
    FileRole role = FileRole::Database;
    // In the order SQLite made them. Writes may overlap, and the later one must win, so reading
    // and writing out both go from front to back.
    std::vector<PendingWrite> pending;
    int openHandles = 0;

    // The largest end and not the last write's, since writes come in any order: 4096 bytes at 8192
    // followed by 4096 bytes at 0 still give 12288. It is 0 when nothing is pending.
    sqlite3_int64 pendingEnd() const {
        sqlite3_int64 end = 0;
        for (const PendingWrite& write : pending) {
            end = std::max(end, write.end());
        }
        return end;
    }
};

// Gives the code SQLite uses for a failure of this very call, so that its error handling takes the
// same path as with a real disk. Of the calls that end at the plain SQLITE_IOERR, only Rename can
// come here as a failure, as canFail holds back the other three; renameNoReplace then turns the
// code into EIO.
int ioErrorCode(Call call) {
    switch (call) {
        case Call::Open:
            return SQLITE_CANTOPEN;
        case Call::Read:
            return SQLITE_IOERR_READ;
        case Call::Write:
            return SQLITE_IOERR_WRITE;
        case Call::Sync:
            return SQLITE_IOERR_FSYNC;
        case Call::Truncate:
            return SQLITE_IOERR_TRUNCATE;
        case Call::Delete:
            return SQLITE_IOERR_DELETE;
        case Call::FileSize:
            return SQLITE_IOERR_FSTAT;
        case Call::Lock:
            return SQLITE_IOERR_LOCK;
        case Call::Access:
            return SQLITE_IOERR_ACCESS;
        case Call::Unlock:
            return SQLITE_IOERR_UNLOCK;
        case Call::CheckReservedLock:
            return SQLITE_IOERR_CHECKRESERVEDLOCK;
        case Call::ShmMap:
            return SQLITE_IOERR_SHMMAP;
        case Call::ShmLock:
            return SQLITE_IOERR_SHMLOCK;
        case Call::SyncFolder:
            return SQLITE_IOERR_DIR_FSYNC;
        case Call::FileControl:
        case Call::ShmBarrier:
        case Call::ShmUnmap:
        case Call::Rename:
            break;
    }
    return SQLITE_IOERR;
}

// Calls with no error of their own: they are counted, and a fault passes them by.
bool canFail(Call call) {
    return call != Call::FileControl && call != Call::ShmBarrier && call != Call::ShmUnmap;
}

// Only files with a TrackedFile are reopened through DiskFile, and their role is Database, Journal
// or Wal, so the default case stands for the journal.
int openFlagOf(FileRole role) {
    switch (role) {
        case FileRole::Database:
            return SQLITE_OPEN_MAIN_DB;
        case FileRole::Wal:
            return SQLITE_OPEN_WAL;
        default:
            return SQLITE_OPEN_MAIN_JOURNAL;
    }
}

// Sorts a file by the type flag SQLite opens it with. No value means the file is not counted, as
// for a super-journal.
std::optional<FileRole> roleOfOpened(sqlite3_filename name, int flags) {
    // The temporary kinds are tested before the name because SQLite may open them with a null one.
    // Past the null check below, a role therefore implies a name, which open relies on when it
    // builds a string from it.
    if ((flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB)) != 0) {
        return FileRole::TempDatabase;
    }
    if ((flags & SQLITE_OPEN_TEMP_JOURNAL) != 0) {
        return FileRole::TempJournal;
    }
    if ((flags & SQLITE_OPEN_SUBJOURNAL) != 0) {
        return FileRole::Subjournal;
    }
    if (name == nullptr) {
        return std::nullopt;
    }
    if ((flags & SQLITE_OPEN_MAIN_DB) != 0) {
        return FileRole::Database;
    }
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0) {
        return FileRole::Journal;
    }
    if ((flags & SQLITE_OPEN_WAL) != 0) {
        return FileRole::Wal;
    }
    return std::nullopt;
}

// Files that the cache and the folder's model leave alone: SQLite deletes them when it closes
// them, and after a power loss nothing reads them.
bool isTemporary(FileRole role) {
    return role == FileRole::TempDatabase || role == FileRole::TempJournal ||
           role == FileRole::Subjournal;
}

// The folder a path lies in, spelled alike whoever names it.
std::string folderOf(std::string_view path) {
    // Made absolute and normal so that it can be compared as text with normalFolder's result:
    // "/tmp/x/../y/a.db" gives "/tmp/y".
    return std::filesystem::absolute(std::filesystem::path(path).parent_path())
        .lexically_normal()
        .string();
}

// Spells a folder given by a caller as folderOf does. Normalising keeps a trailing slash, so
// "/tmp/y/" would not match "/tmp/y" until the slash is taken off; the size check leaves the root
// "/" whole.
std::string normalFolder(const std::string& folder) {
    std::string normal = std::filesystem::absolute(folder).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

// Looks at the name itself and does not follow a link, so a link to nowhere counts as existing. An
// error while looking reads as "does not exist" and throws nothing.
bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// A change to a folder that has not reached the disk yet.
struct FolderChange {
    enum class Kind { Create, Delete, Rename };
    Kind kind;
    std::string name;   // the file created or deleted, or a rename's new name
    std::string from;   // a rename's old name
    std::string bytes;  // what a deleted file held on the disk
};

// Memory from sqlite3_malloc has to go back through sqlite3_free, not delete.
struct SqliteFree {
    void operator()(void* memory) const { sqlite3_free(memory); }
};

// A file opened straight through "unix", bypassing the cache, closed when it goes.
class DiskFile {
public:
    // Does not throw when the file cannot be opened: the caller must look at openResult before it
    // writes.
    DiskFile(sqlite3_vfs* disk, const std::string& name, FileRole role)
        : handle_(static_cast<sqlite3_file*>(sqlite3_malloc(disk->szOsFile))) {
        if (!handle_) {
            throw std::bad_alloc();
        }
        // Leaves pMethods null if xOpen fails before setting it, which is what the destructor goes
        // by.
        std::memset(handle_.get(), 0, static_cast<std::size_t>(disk->szOsFile));
        openResult_ = disk->xOpen(disk, name.c_str(), handle_.get(),
                                  SQLITE_OPEN_READWRITE | openFlagOf(role), nullptr);
    }
    ~DiskFile() {
        // A VFS may set pMethods even when its xOpen fails, and the file must then still be
        // closed. The methods, not the open result, decide. The memory is freed after this, when
        // handle_ goes.
        if (handle_->pMethods != nullptr) {
            handle_->pMethods->xClose(handle_.get());
        }
    }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    int openResult() const { return openResult_; }
    // Needs a file that opened well, as pMethods may be null otherwise.
    int write(const PendingWrite& pending) {
        return handle_->pMethods->xWrite(handle_.get(), pending.bytes.data(),
                                         static_cast<int>(pending.bytes.size()), pending.offset);
    }

private:
    std::unique_ptr<sqlite3_file, SqliteFree> handle_;
    int openResult_ = SQLITE_OK;
};

}  // namespace

// Holds the registered sqlite3_vfs, the cache, the folder changes and the state of the armed
// fault. The static functions have the signatures SQLite's tables ask for and get back to the
// object through the two of overloads.
class FaultVfs::Impl {
public:
    Impl();
    ~Impl();
    // SQLite keeps the address of vfs_, vfs_ points back at this object, and every counted open
    // file holds a pointer to it, so it can be neither copied nor moved.
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void arm(Fault fault, int failAt, Duration duration);
    void disarm();
    int operationCount() const {
        const std::scoped_lock held(mutex_);
        return static_cast<int>(operations_.size());
    }
    // Read once the readers have ended.
    const std::vector<Operation>& operations() const { return operations_; }
    int failureCount() const {
        const std::scoped_lock held(mutex_);
        return failures_;
    }
    void powerLoss(const std::function<bool()>& keepsWrite);
    int renameNoReplace(const std::string& from, const std::string& to);
    int syncFolder(const std::string& folder);
    // Zero means no wait. read looks at it before it takes the mutex.
    std::chrono::microseconds readDelay{0};

private:
    // What SQLite holds for a counted file: this, then the "unix" file it wraps.
    struct File {
        // Has to come first: SQLite sees the handle as a plain sqlite3_file and calls through its
        // pMethods, and of casts the same address back to File.
        sqlite3_file base;
        Impl* vfs;
        FileRole role;
        TrackedFile* tracked;     // none for a temporary file, which goes straight to the disk
        const std::string* name;  // the key of tracked in files_
        sqlite3_file* disk;
        // "unix" syncs the folder at the first sync of a journal or WAL it opened to create.
        bool syncsFolder;
    };
    // Where the wrapped file starts in the handle's memory: the size of File rounded up to the
    // next multiple of the alignment. With an alignment of 8, a size of 60 would give (60 + 7) / 8
    // * 8 = 64, and 64 would stay 64.
    static constexpr int kDiskFileOffset = (sizeof(File) + alignof(sqlite3_int64) - 1) /
                                           alignof(sqlite3_int64) * alignof(sqlite3_int64);

    static Impl& of(sqlite3_vfs* vfs) { return *static_cast<Impl*>(vfs->pAppData); }
    static File& of(sqlite3_file* handle) { return *reinterpret_cast<File*>(handle); }
    static sqlite3_vfs* diskOf(sqlite3_vfs* vfs) { return of(vfs).disk_; }

    // The code the call fails with, SQLITE_OK when it goes ahead; counts it while armed.
    int fault(Call call, FileRole role, bool grows = false);
    std::optional<FileRole> roleOf(std::string_view name) const;
    // Hands the writes `keepsWrite` picks to the disk and forgets all of the file's pending
    // writes; returns what went wrong, empty when nothing did.
    std::string writeOut(const std::string& name, TrackedFile& file,
                         const std::function<bool()>& keepsWrite);
    static int sizeOf(const File& file, sqlite3_int64* size);
    // The folder's entries reach the disk: every change in it so far stays done.
    void folderSynced(const std::string& folder);
    // The cache of the file goes with its name.
    void moveTracked(const std::string& from, const std::string& to);
    // Undoes the unsynced folder changes after the oldest ones `keepsWrite` keeps, newest
    // first; returns what went wrong.
    std::string undoFolderChanges(const std::function<bool()>& keepsWrite);
    std::string undo(const FolderChange& change);

    // The VFS's calls.
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* handle, int flags,
                    int* outFlags);
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDirectory);
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* result);
    static int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out);
    static void* dlOpen(sqlite3_vfs* vfs, const char* name);
    static void dlError(sqlite3_vfs* vfs, int size, char* message);
    static void (*dlSym(sqlite3_vfs* vfs, void* library, const char* symbol))();
    static void dlClose(sqlite3_vfs* vfs, void* library);
    static int randomness(sqlite3_vfs* vfs, int size, char* out);
    static int sleep(sqlite3_vfs* vfs, int microseconds);
    static int currentTime(sqlite3_vfs* vfs, double* julianDay);
    static int lastError(sqlite3_vfs* vfs, int size, char* message);
    static int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* julianMs);

    // A counted file's calls.
    static int close(sqlite3_file* handle);
    static int read(sqlite3_file* handle, void* buffer, int amount, sqlite3_int64 offset);
    static int write(sqlite3_file* handle, const void* buffer, int amount, sqlite3_int64 offset);
    static int truncate(sqlite3_file* handle, sqlite3_int64 size);
    static int sync(sqlite3_file* handle, int flags);
    static int fileSize(sqlite3_file* handle, sqlite3_int64* size);
    static int lock(sqlite3_file* handle, int level);
    static int unlock(sqlite3_file* handle, int level);
    static int checkReservedLock(sqlite3_file* handle, int* reserved);
    static int fileControl(sqlite3_file* handle, int op, void* argument);
    static int sectorSize(sqlite3_file* handle);
    static int deviceCharacteristics(sqlite3_file* handle);
    static int shmMap(sqlite3_file* handle, int region, int size, int extend,
                      void volatile** memory);
    static int shmLock(sqlite3_file* handle, int offset, int count, int flags);
    static void shmBarrier(sqlite3_file* handle);
    static int shmUnmap(sqlite3_file* handle, int deleteFlag);

    // Version 2: shared memory for a WAL, but no memory mapping of the files, whose reads
    // would bypass the cache.
    static constexpr sqlite3_io_methods kFileMethods = {
        .iVersion = 2,
        .xClose = &close,
        .xRead = &read,
        .xWrite = &write,
        .xTruncate = &truncate,
        .xSync = &sync,
        .xFileSize = &fileSize,
        .xLock = &lock,
        .xUnlock = &unlock,
        .xCheckReservedLock = &checkReservedLock,
        .xFileControl = &fileControl,
        .xSectorSize = &sectorSize,
        .xDeviceCharacteristics = &deviceCharacteristics,
        .xShmMap = &shmMap,
        .xShmLock = &shmLock,
        .xShmBarrier = &shmBarrier,
        .xShmUnmap = &shmUnmap,
        .xFetch = nullptr,
        .xUnfetch = nullptr,
    };

    sqlite3_vfs vfs_{};
    sqlite3_vfs* disk_ = nullptr;
    sqlite3_vfs* previousDefault_ = nullptr;
    std::map<std::string, TrackedFile, std::less<>> files_;
    // Oldest first: a power loss may undo them.
    std::vector<FolderChange> folderChanges_;
    // Counted files now open, temporary ones included. A file that open hands over to the system
    // VFS uncounted is not in it, because its close never comes through here.
    int openHandles_ = 0;
    // SQLite's calls may come from several threads, each with connections of its own.
    mutable std::recursive_mutex mutex_;

    // True between arm and disarm. While it is false, calls are neither recorded nor failed, but
    // writes are still cached.
    bool counting_ = false;
    Fault fault_ = Fault::None;
    // Numbered from 1 in the order of operations_; 0 lets every call go ahead while still
    // counting.
    int failAt_ = 0;
    Duration duration_ = Duration::Persistent;
    std::vector<Operation> operations_;
    // Failures reported since arm. Some faults also go by it to strike just once: they fail the
    // first fitting call while it is still 0.
    int failures_ = 0;
};

// Taken before any FaultVfs is made the default.
const char* FaultVfs::diskName() {
    // Looked up on the first call and kept: once a FaultVfs is the default, the same question to
    // SQLite would return the FaultVfs. Being static, the string also keeps the returned pointer
    // valid.
    static const std::string name = [] {
        sqlite3_initialize();
        const sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        return std::string(system != nullptr ? system->zName : "");
    }();
    return name.c_str();
}

FaultVfs::Impl::Impl() {
    // SQLite finds a VFS by its name, so a second one under kName would hide the first.
    if (sqlite3_vfs_find(kName) != nullptr) {
        throw std::logic_error("a FaultVfs is already registered: only one may live at a time");
    }
    disk_ = sqlite3_vfs_find(diskName());
    if (disk_ == nullptr) {
        throw std::runtime_error("SQLite has no VFS to put the FaultVfs over");
    }
    // Must be read before the registration below, which makes this VFS the default; the destructor
    // puts the old default back.
    previousDefault_ = sqlite3_vfs_find(nullptr);

    // The structure's second version reaches as far as xCurrentTimeInt64.
    vfs_.iVersion = 2;
    // SQLite allocates this many bytes for a handle: File in front, the wrapped VFS's own file
    // structure behind it.
    vfs_.szOsFile = kDiskFileOffset + disk_->szOsFile;
    vfs_.mxPathname = disk_->mxPathname;
    vfs_.zName = kName;
    vfs_.pAppData = this;
    vfs_.xOpen = &open;
    vfs_.xDelete = &remove;
    vfs_.xAccess = &access;
    vfs_.xFullPathname = &fullPathname;
    vfs_.xDlOpen = &dlOpen;
    vfs_.xDlError = &dlError;
    vfs_.xDlSym = &dlSym;
    vfs_.xDlClose = &dlClose;
    vfs_.xRandomness = &randomness;
    vfs_.xSleep = &sleep;
    vfs_.xCurrentTime = &currentTime;
    vfs_.xGetLastError = &lastError;
    vfs_.xCurrentTimeInt64 = &currentTimeInt64;
    // The 1 makes it the default, so connections opened without naming a VFS go through it too.
    const int rc = sqlite3_vfs_register(&vfs_, 1);
    if (rc != SQLITE_OK) {
        throw std::runtime_error(std::string("SQLite refused to register the FaultVfs: ") +
                                 sqlite3_errstr(rc));
    }
}

FaultVfs::Impl::~Impl() {
    // An open handle still points at this object and at its entry in files_, so its next call
    // would use freed memory. A destructor cannot throw safely, hence the message and the abort.
    if (openHandles_ > 0) {
        std::fprintf(stderr,
                     "FaultVfs ended while %d files opened through it were still open: close "
                     "every connection before it ends\n",
                     openHandles_);
        std::abort();
    }
    // The operating system writes its cache out in the end, and its folders' changes stay.
    for (auto& [name, file] : files_) {
        // Every write is kept, so the files end up holding what SQLite wrote, synced or not. A
        // failure is only printed, and the other files are still written out.
        const std::string failure = writeOut(name, file, [] { return true; });
        if (!failure.empty()) {
            std::fprintf(stderr, "FaultVfs: %s\n", failure.c_str());
        }
    }
    // Unregistered while vfs_ still exists, as SQLite's list points at it.
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(previousDefault_, 1);
}

// Starts a fresh count: the next counted call is number 1, whatever ran before. A negative number
// is refused before anything changes, so the previous arming then stays in force.
void FaultVfs::Impl::arm(Fault fault, int failAt, Duration duration) {
    const std::scoped_lock held(mutex_);
    if (failAt < 0) {
        throw std::invalid_argument(
            "FaultVfs::arm: the call to fail is numbered from 1 (0: "
            "none), not " +
            std::to_string(failAt));
    }
    counting_ = true;
    fault_ = fault;
    failAt_ = failAt;
    duration_ = duration;
    operations_.clear();
    failures_ = 0;
}

// The recorded operations and the failure count stay, to be read after the run; the next arm
// clears them.
void FaultVfs::Impl::disarm() {
    const std::scoped_lock held(mutex_);
    counting_ = false;
    fault_ = Fault::None;
    failAt_ = 0;
}

// Asks keepsWrite once for each cached write, file by file in order of name and oldest write
// first, and then for the folder changes. The same answers in the same order thus leave the same
// state on the disk.
void FaultVfs::Impl::powerLoss(const std::function<bool()>& keepsWrite) {
    const std::scoped_lock held(mutex_);
    if (openHandles_ > 0) {
        throw std::logic_error("simulatePowerLoss: " + std::to_string(openHandles_) +
                               " files are still open through the FaultVfs; close every "
                               "connection first");
    }
    std::string failures;
    for (auto& [name, file] : files_) {
        // Writes go first, while files_ and the folder agree on the names. Undoing the folder
        // changes afterwards may remove or rename a file that has just been written.
        failures += writeOut(name, file, keepsWrite);
    }
    failures += undoFolderChanges(keepsWrite);
    // What follows a power loss is the recovery, which has to run without faults. Failures are
    // gathered and thrown last, so that one file's trouble does not stop the others or leave the
    // fault armed.
    disarm();
    if (!failures.empty()) {
        throw std::runtime_error("simulatePowerLoss: " + failures);
    }
}

// Decides for one call. The caller must hold the mutex and ask before it changes anything. A call
// is recorded even if it then fails, so its number counts itself: with failAt 3, the first two
// calls pass and the third is the first that may fail.
int FaultVfs::Impl::fault(Call call, FileRole role, bool grows) {
    if (!counting_) {
        return SQLITE_OK;
    }
    operations_.push_back({call, role});
    const int number = operationCount();
    if (fault_ == Fault::None || failAt_ == 0 || number < failAt_) {
        return SQLITE_OK;
    }
    // Such a call still takes a number. An IoError that is not persistent and whose number falls
    // on one therefore fails nothing, as no later call takes its place.
    if (!canFail(call)) {
        return SQLITE_OK;
    }
    const bool persistent = duration_ == Duration::Persistent;
    bool fails = false;
    switch (fault_) {
        case Fault::None:
            break;
        case Fault::IoError:
            // Persistent: this call and those after it that can fail. Otherwise only the call with
            // exactly that number.
            fails = persistent || number == failAt_;
            break;
        case Fault::DiskFull:
            // Only a call that makes a file longer needs room. The chosen number is a starting
            // point: with failAt 5, if calls 5 and 6 overwrite and call 7 grows the file, call 7
            // is the first to fail.
            fails = grows && (persistent || failures_ == 0);
            break;
        case Fault::PowerLoss:
            // The duration plays no part: once the power is gone, no later call that can fail
            // succeeds until disarm.
            fails = true;
            break;
        case Fault::SyncLosesWrites:
            // As with a full disk, the number is where the search starts: the first sync at or
            // after it fails.
            fails = call == Call::Sync && (persistent || failures_ == 0);
            break;
        case Fault::FolderSyncFails:
            fails = call == Call::SyncFolder && (persistent || failures_ == 0);
            break;
    }
    if (!fails) {
        return SQLITE_OK;
    }
    ++failures_;
    return fault_ == Fault::DiskFull ? SQLITE_FULL : ioErrorCode(call);
}

// Finds the role by name alone, for calls that come without an open file. No value means the file
// has nothing to do with a counted one, and remove and access then leave it out of the count.
std::optional<FileRole> FaultVfs::Impl::roleOf(std::string_view name) const {
    if (const auto found = files_.find(name); found != files_.end()) {
        return found->second.role;
    }
    // A journal or WAL not opened yet, looked for or removed beside a database that was.
    for (const auto& [suffix, role] :
         {std::pair{kJournalSuffix, FileRole::Journal}, std::pair{kWalSuffix, FileRole::Wal}}) {
        if (name.ends_with(suffix)) {
            // For "/d/a.db-wal" the suffix of 4 characters comes off and "/d/a.db" is looked up.
            // The name only counts as a WAL if that entry is a database.
            const auto database = files_.find(name.substr(0, name.size() - suffix.size()));
            if (database != files_.end() && database->second.role == FileRole::Database) {
                return role;
            }
        }
    }
    return std::nullopt;
}

std::string FaultVfs::Impl::writeOut(const std::string& name, TrackedFile& file,
                                     const std::function<bool()>& keepsWrite) {
    std::vector<PendingWrite> kept;
    // The cache is emptied before anything is written, so the file's pending writes are forgotten
    // even if the write-out fails. A write is kept or lost whole, never in part.
    for (PendingWrite& pending : std::exchange(file.pending, {})) {
        if (keepsWrite()) {
            kept.push_back(std::move(pending));
        }
    }
    // A file removed behind the VFS's back takes its cache with it.
    if (kept.empty() || !exists(name)) {
        return {};
    }
    // Opened anew because no handle is open at this point. It goes through disk_ and so is neither
    // counted nor failed.
    DiskFile disk(disk_, name, file.role);
    if (disk.openResult() != SQLITE_OK) {
        return "cannot open " + name +
               " to write its cache out: " + sqlite3_errstr(disk.openResult()) + "; ";
    }
    // Oldest first, so that where two kept writes overlap the later one stands, as SQLite left it.
    for (const PendingWrite& pending : kept) {
        if (const int rc = disk.write(pending); rc != SQLITE_OK) {
            return "cannot write " + name + ": " + sqlite3_errstr(rc) + "; ";
        }
    }
    return {};
}

// The size SQLite should see: the disk's or the end of the furthest cached write, whichever is
// larger. With 4096 bytes on disk and a cached write ending at 12288, it is 12288. It asks the
// wrapped file directly, so it does not count as a FileSize call.
int FaultVfs::Impl::sizeOf(const File& file, sqlite3_int64* size) {
    sqlite3_int64 onDisk = 0;
    const int rc = file.disk->pMethods->xFileSize(file.disk, &onDisk);
    if (rc == SQLITE_OK) {
        *size = file.tracked == nullptr ? onDisk : std::max(onDisk, file.tracked->pendingEnd());
    }
    return rc;
}

void FaultVfs::Impl::folderSynced(const std::string& folder) {
    // The folder must be spelled as folderOf or normalFolder does. A rename is looked up by its
    // new name's folder.
    std::erase_if(folderChanges_, [&folder](const FolderChange& change) {
        return folderOf(change.name) == folder;
    });
}

void FaultVfs::Impl::moveTracked(const std::string& from, const std::string& to) {
    // Taking the entry out and putting it back under the new key keeps it at the same address, so
    // the tracked and name pointers of open handles stay valid and name then reads as the new
    // name. A file that was never opened has no entry to move.
    auto moved = files_.extract(from);
    if (moved.empty()) {
        return;
    }
    // An entry left under the new name would make the insert below fail and lose the cache that
    // was moved.
    files_.erase(to);
    moved.key() = to;
    files_.insert(std::move(moved));
}

std::string FaultVfs::Impl::undoFolderChanges(const std::function<bool()>& keepsWrite) {
    const std::vector<FolderChange> changes = std::exchange(folderChanges_, {});
    std::size_t kept = 0;
    // Stops at the first refusal, so what stays is an unbroken run from the oldest change on. A
    // later change never survives without those it builds on.
    while (kept < changes.size() && keepsWrite()) {
        ++kept;
    }
    std::string failures;
    // Newest first, so each step finds the folder as its own change left it. Take a journal that
    // was deleted and created again: undoing the creation removes the new one, and undoing the
    // deletion then puts the old bytes back. With 4 changes and 2 kept, the fourth is undone and
    // then the third.
    for (std::size_t i = changes.size(); i > kept; --i) {
        failures += undo(changes[i - 1]);
    }
    return failures;
}

std::string FaultVfs::Impl::undo(const FolderChange& change) {
    std::error_code error;
    switch (change.kind) {
        case FolderChange::Kind::Create:
            std::filesystem::remove(change.name, error);
            break;
        case FolderChange::Kind::Delete: {
            // Gets the bytes the disk held when the file was deleted; cached writes that were
            // never synced are not among them.
            std::ofstream restored(change.name, std::ios::binary | std::ios::trunc);
            if (!(restored << change.bytes)) {
                return "cannot put back " + change.name + "; ";
            }
            break;
        }
        case FolderChange::Kind::Rename:
            std::filesystem::rename(change.name, change.from, error);
            // The entry follows its file back, so that roleOf and a later open find it under the
            // old name.
            moveTracked(change.name, change.from);
            break;
    }
    if (error) {
        return "cannot undo the change to " + change.name + ": " + error.message() + "; ";
    }
    // The name the file has after the undo. Cached writes must not be laid over a file that has
    // just gone back to its former state.
    const std::string& name = change.kind == FolderChange::Kind::Rename ? change.from : change.name;
    if (const auto found = files_.find(name); found != files_.end()) {
        found->second.pending.clear();
    }
    return {};
}

// Returns 0 or an errno value, not an SQLite code. The fault is asked first, so a call that fails
// by it leaves the folder untouched; a file no one opened through the VFS counts as a database.
int FaultVfs::Impl::renameNoReplace(const std::string& from, const std::string& to) {
    const std::scoped_lock held(mutex_);
    if (fault(Call::Rename, roleOf(from).value_or(FileRole::Database)) != SQLITE_OK) {
        return EIO;
    }
    if (const int renamed = importjet::systemFolder().renameNoReplace(from, to); renamed != 0) {
        return renamed;
    }
    moveTracked(from, to);
    // Recorded only once the rename is done, and it stays open to a power loss until the folder is
    // synced.
    folderChanges_.push_back({FolderChange::Kind::Rename, to, from, {}});
    return 0;
}

// Makes the names in the folder last, not the contents of its files: cached writes stay pending
// until their own file is synced. A failed sync leaves the recorded changes open to a power loss.
int FaultVfs::Impl::syncFolder(const std::string& folder) {
    const std::scoped_lock held(mutex_);
    if (fault(Call::SyncFolder, FileRole::Folder) != SQLITE_OK) {
        return EIO;
    }
    const int synced = importjet::systemFolder().sync(folder);
    if (synced == 0) {
        folderSynced(normalFolder(folder));
    }
    return synced;
}

int FaultVfs::Impl::open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* handle, int flags,
                         int* outFlags) {
    Impl& self = of(vfs);
    const std::scoped_lock held(self.mutex_);
    const std::optional<FileRole> role = roleOfOpened(name, flags);
    // The handle has room enough, as szOsFile covers both structures. Its methods are then the
    // system VFS's own.
    if (!role) {
        // Not counted: the handle becomes a "unix" file, and SQLite calls it directly.
        return self.disk_->xOpen(self.disk_, name, handle, flags, outFlags);
    }
    // SQLite calls xClose on a file whose xOpen failed if pMethods is set, so it stays null until
    // the handle is complete.
    handle->pMethods = nullptr;
    if (const int rc = self.fault(Call::Open, *role); rc != SQLITE_OK) {
        return rc;
    }
    const bool temporary = isTemporary(*role);
    // Has to be asked before xOpen, which creates the file and would make the answer false every
    // time.
    const bool creates =
        !temporary && (flags & SQLITE_OPEN_CREATE) != 0 && !exists(std::string(name));
    auto* disk = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(handle) + kDiskFileOffset);
    const int rc = self.disk_->xOpen(self.disk_, name, disk, flags, outFlags);
    if (rc != SQLITE_OK) {
        // The wrapped VFS may have set its methods in spite of the failure. SQLite cannot see this
        // inner file, so it is closed here.
        if (disk->pMethods != nullptr) {
            disk->pMethods->xClose(disk);
        }
        return rc;
    }
    ++self.openHandles_;
    if (temporary) {
        // Without a TrackedFile, reads, writes and syncs go straight to the disk, but they are
        // still counted and can fail.
        of(handle) = File{{&kFileMethods}, &self, *role, nullptr, nullptr, disk, false};
        return SQLITE_OK;
    }
    if (creates) {
        self.folderChanges_.push_back({FolderChange::Kind::Create, name, {}, {}});
    }
    // A file opened before keeps its entry and the writes in it, so a second connection reads what
    // the first has written but not synced. Map entries do not move when others are added, so the
    // handle can keep pointers to the entry and its key.
    const auto entry = self.files_.try_emplace(name).first;
    TrackedFile& tracked = entry->second;
    tracked.role = *role;
    ++tracked.openHandles;
    const bool syncsFolder =
        (*role == FileRole::Journal || *role == FileRole::Wal) && (flags & SQLITE_OPEN_CREATE) != 0;
    // Sets pMethods along with the rest, and from here on SQLite's calls for the file arrive at
    // kFileMethods.
    of(handle) = File{{&kFileMethods}, &self, *role, &tracked, &entry->first, disk, syncsFolder};
    return SQLITE_OK;
}

int FaultVfs::Impl::remove(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
    Impl& self = of(vfs);
    const std::scoped_lock held(self.mutex_);
    const std::optional<FileRole> role = self.roleOf(name);
    if (role) {
        if (const int rc = self.fault(Call::Delete, *role); rc != SQLITE_OK) {
            return rc;
        }
    }
    // What the disk holds of the file: a power loss before its folder is synced brings it back.
    std::optional<std::string> onDisk;
    if (role) {
        // Read before the delete, as the bytes are gone afterwards. It reads the real file, past
        // the cache. If it cannot be opened, no change is recorded and a power loss has nothing to
        // bring back.
        std::ifstream file(name, std::ios::binary);
        if (file) {
            onDisk = std::string(std::istreambuf_iterator<char>(file), {});
        }
    }
    const int rc = self.disk_->xDelete(self.disk_, name, syncDirectory);
    const auto found = self.files_.find(std::string_view(name));
    if (found != self.files_.end() && (rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT)) {
        // Also when the file was already missing, or a new file of that name would start with the
        // old one's writes. The entry itself stays, since open handles may point at it.
        found->second.pending.clear();
    }
    if (onDisk && rc == SQLITE_OK) {
        // Recorded before the folder's sync is tried, so that a failed sync leaves the delete
        // among the changes a power loss may undo.
        self.folderChanges_.push_back({FolderChange::Kind::Delete, name, {}, std::move(*onDisk)});
    }
    if (rc == SQLITE_OK && syncDirectory != 0) {
        // The folder's sync is a call of its own, made once the file is gone: failed, the
        // delete stands but may not outlast a power cut, as with "unix" (SQLITE_IOERR_DIR_FSYNC).
        if (role) {
            if (const int failed = self.fault(Call::SyncFolder, FileRole::Folder);
                failed != SQLITE_OK) {
                return failed;
            }
        }
        self.folderSynced(folderOf(name));
    }
    return rc;
}

int FaultVfs::Impl::access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    Impl& self = of(vfs);
    const std::scoped_lock held(self.mutex_);
    const std::optional<FileRole> role = self.roleOf(name);
    if (role) {
        if (const int rc = self.fault(Call::Access, *role); rc != SQLITE_OK) {
            *result = 0;
            return rc;
        }
    }
    const int rc = self.disk_->xAccess(self.disk_, name, flags, result);
    // "unix" calls an empty file missing; one whose bytes are all still cached is not.
    const auto found = self.files_.find(std::string_view(name));
    // Only the question whether the file exists is corrected; questions about permissions keep the
    // disk's answer.
    if (rc == SQLITE_OK && flags == SQLITE_ACCESS_EXISTS && found != self.files_.end() &&
        found->second.pendingEnd() > 0) {
        *result = 1;
    }
    return rc;
}

// This call and those below it, down to currentTimeInt64, pass straight on without the lock and
// without being counted. They hand over the system VFS and not this one, because its functions
// expect their own structure.
int FaultVfs::Impl::fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return diskOf(vfs)->xFullPathname(diskOf(vfs), name, size, out);
}

void* FaultVfs::Impl::dlOpen(sqlite3_vfs* vfs, const char* name) {
    return diskOf(vfs)->xDlOpen(diskOf(vfs), name);
}

void FaultVfs::Impl::dlError(sqlite3_vfs* vfs, int size, char* message) {
    diskOf(vfs)->xDlError(diskOf(vfs), size, message);
}

void (*FaultVfs::Impl::dlSym(sqlite3_vfs* vfs, void* library, const char* symbol))() {
    return diskOf(vfs)->xDlSym(diskOf(vfs), library, symbol);
}

void FaultVfs::Impl::dlClose(sqlite3_vfs* vfs, void* library) {
    diskOf(vfs)->xDlClose(diskOf(vfs), library);
}

int FaultVfs::Impl::randomness(sqlite3_vfs* vfs, int size, char* out) {
    return diskOf(vfs)->xRandomness(diskOf(vfs), size, out);
}

int FaultVfs::Impl::sleep(sqlite3_vfs* vfs, int microseconds) {
    return diskOf(vfs)->xSleep(diskOf(vfs), microseconds);
}

int FaultVfs::Impl::currentTime(sqlite3_vfs* vfs, double* julianDay) {
    return diskOf(vfs)->xCurrentTime(diskOf(vfs), julianDay);
}

int FaultVfs::Impl::lastError(sqlite3_vfs* vfs, int size, char* message) {
    return diskOf(vfs)->xGetLastError(diskOf(vfs), size, message);
}

int FaultVfs::Impl::currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* julianMs) {
    return diskOf(vfs)->xCurrentTimeInt64(diskOf(vfs), julianMs);
}

// Closing is not counted and writes nothing out: cached writes stay with the TrackedFile for the
// next handle, a power loss or the destructor. The counts go down even if the disk reports an
// error, as the handle is finished either way.
int FaultVfs::Impl::close(sqlite3_file* handle) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    const int rc = file.disk->pMethods->xClose(file.disk);
    if (file.tracked != nullptr) {
        --file.tracked->openHandles;
    }
    --file.vfs->openHandles_;
    return rc;
}

int FaultVfs::Impl::read(sqlite3_file* handle, void* buffer, int amount, sqlite3_int64 offset) {
    File& file = of(handle);
    // Waited out before the lock, so that readers on several threads wait at once.
    if (file.vfs->readDelay > std::chrono::microseconds::zero()) {
        std::this_thread::sleep_for(file.vfs->readDelay);
    }
    const std::scoped_lock held(file.vfs->mutex_);
    if (const int rc = file.vfs->fault(Call::Read, file.role); rc != SQLITE_OK) {
        return rc;
    }
    // "unix" zeroes what lies past the end of the file on disk.
    const int rc = file.disk->pMethods->xRead(file.disk, buffer, amount, offset);
    // A short read is no failure yet, since the missing bytes may be in the cache.
    if (file.tracked == nullptr || (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)) {
        return rc;
    }
    auto* bytes = static_cast<char*>(buffer);
    const sqlite3_int64 end = offset + amount;
    // Lays the part of each cached write that overlaps the range over the disk's bytes, oldest
    // first. Reading 4096 bytes at 4096 with 1024 bytes cached at 7168 copies from 7168 to 8192,
    // to position 3072 of the buffer.
    for (const PendingWrite& pending : file.tracked->pending) {
        const sqlite3_int64 from = std::max(offset, pending.offset);
        const sqlite3_int64 to = std::min(end, pending.end());
        if (from < to) {
            std::memcpy(bytes + (from - offset), pending.bytes.data() + (from - pending.offset),
                        static_cast<std::size_t>(to - from));
        }
    }
    // The disk's result no longer holds, so it is worked out from the size SQLite sees. With 4096
    // bytes on disk and 4096 more cached behind them, a read of the second 4096 is short on the
    // disk but whole here.
    sqlite3_int64 size = 0;
    if (const int sizeRc = sizeOf(file, &size); sizeRc != SQLITE_OK) {
        return sizeRc;
    }
    return end <= size ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}

int FaultVfs::Impl::write(sqlite3_file* handle, const void* buffer, int amount,
                          sqlite3_int64 offset) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    sqlite3_int64 size = 0;
    if (const int rc = sizeOf(file, &size); rc != SQLITE_OK) {
        return rc;
    }
    // Measured against the size with the cache, so rewriting cached bytes does not count as
    // growth. At a size of 8192, a write of 4096 bytes at 4096 does not grow the file, and one at
    // 8192 does.
    const bool grows = offset + amount > size;
    if (const int rc = file.vfs->fault(Call::Write, file.role, grows); rc != SQLITE_OK) {
        return rc;
    }
    if (file.tracked == nullptr) {
        return file.disk->pMethods->xWrite(file.disk, buffer, amount, offset);
    }
    // The bytes are copied, because the buffer is SQLite's and may change after the call. The disk
    // file stays as it is until sync.
    file.tracked->pending.push_back(
        {offset, std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(amount))});
    return SQLITE_OK;
}

int FaultVfs::Impl::truncate(sqlite3_file* handle, sqlite3_int64 size) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    sqlite3_int64 current = 0;
    if (const int rc = sizeOf(file, &current); rc != SQLITE_OK) {
        return rc;
    }
    const bool grows = size > current;
    if (const int rc = file.vfs->fault(Call::Truncate, file.role, grows); rc != SQLITE_OK) {
        return rc;
    }
    // Unlike a write, the new size goes to the disk at once. The cache is cut only after this has
    // worked, so a failure leaves both as they were.
    const int rc = file.disk->pMethods->xTruncate(file.disk, size);
    if (rc != SQLITE_OK || file.tracked == nullptr) {
        return rc;
    }
    // Cached writes past the new end are gone with it.
    auto& pending = file.tracked->pending;
    std::erase_if(pending, [size](const PendingWrite& write) { return write.offset >= size; });
    // A write across the new end keeps its front part: cut to 1000, one of 400 bytes at 800 is
    // left with 200. Otherwise pendingEnd would still report 1200 as the file's size.
    for (PendingWrite& write : pending) {
        if (write.end() > size) {
            write.bytes.resize(static_cast<std::size_t>(size - write.offset));
        }
    }
    return SQLITE_OK;
}

int FaultVfs::Impl::sync(sqlite3_file* handle, int flags) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    if (const int rc = file.vfs->fault(Call::Sync, file.role); rc != SQLITE_OK) {
        // After this fault the writes are gone for good, and a later sync succeeds without them.
        // After any other failed sync they stay pending and the next one tries again.
        if (file.vfs->fault_ == Fault::SyncLosesWrites && file.tracked != nullptr) {
            file.tracked->pending.clear();
        }
        return rc;
    }
    if (file.tracked == nullptr) {
        return file.disk->pMethods->xSync(file.disk, flags);
    }
    auto& pending = file.tracked->pending;
    // Sent in the order they were made. If one fails, the whole list stays, and the next sync
    // starts again from the first; writing the same bytes twice in the same order gives the same
    // file.
    for (const PendingWrite& write : pending) {
        const int rc = file.disk->pMethods->xWrite(
            file.disk, write.bytes.data(), static_cast<int>(write.bytes.size()), write.offset);
        if (rc != SQLITE_OK) {
            return rc;
        }
    }
    pending.clear();
    const int rc = file.disk->pMethods->xSync(file.disk, flags);
    // Only the first sync that works does this, as the system VFS syncs the folder just once for a
    // handle. From then on the file's creation, and the other changes in its folder so far,
    // outlast a power loss.
    if (rc == SQLITE_OK && file.syncsFolder) {
        file.syncsFolder = false;
        file.vfs->folderSynced(folderOf(*file.name));
    }
    return rc;
}

int FaultVfs::Impl::fileSize(sqlite3_file* handle, sqlite3_int64* size) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    if (const int rc = file.vfs->fault(Call::FileSize, file.role); rc != SQLITE_OK) {
        return rc;
    }
    return sizeOf(file, size);
}

int FaultVfs::Impl::lock(sqlite3_file* handle, int level) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    if (const int rc = file.vfs->fault(Call::Lock, file.role); rc != SQLITE_OK) {
        return rc;
    }
    return file.disk->pMethods->xLock(file.disk, level);
}

// The real lock is released even when a failure is to be reported; otherwise it would stay on the
// file and block other connections. The injected error goes before the disk's own result.
int FaultVfs::Impl::unlock(sqlite3_file* handle, int level) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    const int failed = file.vfs->fault(Call::Unlock, file.role);
    const int rc = file.disk->pMethods->xUnlock(file.disk, level);
    return failed != SQLITE_OK ? failed : rc;
}

int FaultVfs::Impl::checkReservedLock(sqlite3_file* handle, int* reserved) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    // The output is set even on failure, so that the caller does not read an undefined value.
    if (const int rc = file.vfs->fault(Call::CheckReservedLock, file.role); rc != SQLITE_OK) {
        *reserved = 0;
        return rc;
    }
    return file.disk->pMethods->xCheckReservedLock(file.disk, reserved);
}

int FaultVfs::Impl::fileControl(sqlite3_file* handle, int op, void* argument) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    if (const int rc = file.vfs->fault(Call::FileControl, file.role); rc != SQLITE_OK) {
        return rc;
    }
    // Growing the file ahead of the writes would pass by the cache and the disk-full check.
    if (op == SQLITE_FCNTL_SIZE_HINT) {
        return SQLITE_OK;
    }
    return file.disk->pMethods->xFileControl(file.disk, op, argument);
}

// Neither this nor deviceCharacteristics is counted, as they report properties of the disk and
// have no error to return.
int FaultVfs::Impl::sectorSize(sqlite3_file* handle) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    return file.disk->pMethods->xSectorSize(file.disk);
}

int FaultVfs::Impl::deviceCharacteristics(sqlite3_file* handle) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    return file.disk->pMethods->xDeviceCharacteristics(file.disk);
}

int FaultVfs::Impl::shmMap(sqlite3_file* handle, int region, int size, int extend,
                           void volatile** memory) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    if (const int rc = file.vfs->fault(Call::ShmMap, file.role); rc != SQLITE_OK) {
        *memory = nullptr;
        return rc;
    }
    return file.disk->pMethods->xShmMap(file.disk, region, size, extend, memory);
}

int FaultVfs::Impl::shmLock(sqlite3_file* handle, int offset, int count, int flags) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    // Asked once for locking and unlocking alike, so that both take a number; only what happens
    // after a failure differs.
    const int failed = file.vfs->fault(Call::ShmLock, file.role);
    // An unlock is done whatever is reported, as for xUnlock.
    if (failed != SQLITE_OK && (flags & SQLITE_SHM_UNLOCK) == 0) {
        return failed;
    }
    const int rc = file.disk->pMethods->xShmLock(file.disk, offset, count, flags);
    return failed != SQLITE_OK ? failed : rc;
}

void FaultVfs::Impl::shmBarrier(sqlite3_file* handle) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    // Asked only to record the call: canFail keeps it from failing, so the result is dropped. The
    // same goes for shmUnmap.
    file.vfs->fault(Call::ShmBarrier, file.role);
    file.disk->pMethods->xShmBarrier(file.disk);
}

int FaultVfs::Impl::shmUnmap(sqlite3_file* handle, int deleteFlag) {
    File& file = of(handle);
    const std::scoped_lock held(file.vfs->mutex_);
    file.vfs->fault(Call::ShmUnmap, file.role);
    return file.disk->pMethods->xShmUnmap(file.disk, deleteFlag);
}

FaultVfs::FaultVfs() : impl_(std::make_unique<Impl>()) {}

FaultVfs::~FaultVfs() = default;

void FaultVfs::arm(Fault fault, int failAt, Duration duration) {
    impl_->arm(fault, failAt, duration);
}

void FaultVfs::disarm() {
    impl_->disarm();
}

int FaultVfs::operationCount() const {
    return impl_->operationCount();
}

const std::vector<FaultVfs::Operation>& FaultVfs::operations() const {
    return impl_->operations();
}

int FaultVfs::failureCount() const {
    return impl_->failureCount();
}

// Nothing that was not synced survives: cached writes are dropped and every open folder change is
// undone.
void FaultVfs::simulatePowerLoss() {
    impl_->powerLoss([] { return false; });
}

// Each cached write survives with a chance of one half, and folder changes survive up to the first
// that is lost. With the same seed and the same history the draws fall alike, so a failing test
// can be repeated.
void FaultVfs::simulatePowerLossKeepingSome(std::uint32_t seed) {
    std::mt19937 draw(seed);
    std::bernoulli_distribution kept(0.5);
    impl_->powerLoss([&] { return kept(draw); });
}

int FaultVfs::renameNoReplace(const std::string& from, const std::string& to) {
    return impl_->renameNoReplace(from, to);
}

int FaultVfs::syncFolder(const std::string& folder) {
    return impl_->syncFolder(folder);
}

// Stored without the mutex, so it belongs before the reading threads start.
void FaultVfs::setReadDelay(std::chrono::microseconds delay) {
    impl_->readDelay = delay;
}

// Gives a readable name such as "xSync WAL" for a test's messages.
std::string describe(const FaultVfs::Operation& operation) {
    // Both tables are indexed by the enumerator's value, so their order must follow Call and
    // FileRole, and a new enumerator needs its entry at the same place here.
    static constexpr const char* kCallNames[] = {"xOpen",
                                                 "xRead",
                                                 "xWrite",
                                                 "xSync",
                                                 "xTruncate",
                                                 "xDelete",
                                                 "xFileSize",
                                                 "xLock",
                                                 "xAccess",
                                                 "xUnlock",
                                                 "xCheckReservedLock",
                                                 "xFileControl",
                                                 "xShmMap",
                                                 "xShmLock",
                                                 "xShmBarrier",
                                                 "xShmUnmap",
                                                 "rename",
                                                 "sync"};
    static constexpr const char* kFileNames[] = {
        "database",          "journal",    "WAL",   "temporary database",
        "temporary journal", "subjournal", "folder"};
    return std::string(kCallNames[static_cast<int>(operation.call)]) + " " +
           kFileNames[static_cast<int>(operation.file)];
}

}  // namespace testsupport
