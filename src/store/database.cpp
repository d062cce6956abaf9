#include "database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "fileformat.h"
#include "longwork.h"
#include "statement.h"
#include "storeerror.h"

namespace store {

namespace {

// A special file in the notes file's place, in words for the message that refuses it.
const char* describe(SpecialFile kind) {
    switch (kind) {
        case SpecialFile::Folder:
            return "一个文件夹";
        case SpecialFile::Fifo:
            return "一个命名管道 (FIFO)";
        case SpecialFile::CharacterDevice:
            return "一个字符设备";
        case SpecialFile::BlockDevice:
            return "一个块设备";
        case SpecialFile::Socket:
            return "一个套接字";
        case SpecialFile::Other:
            break;
    }
    return "一个特殊文件";
}

// Only a regular file is opened: reading a FIFO or some devices waits for ever, before any
// window shows and with the program's single-instance lock held.
void checkFileBeforeOpening(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(path, error))) {
        throw StoreError("找不到数据库文件 " + path);
    }
    if (const std::optional<SpecialFile> special = specialFileAt(path)) {
        throw StoreError("数据库文件 " + path + " 是" + describe(*special) +
                         ", 不是普通文件, 无法打开");
    }
    if (fileFormatOf(path) == FileFormat::Jet) {
        throw StoreError("数据库文件 " + path +
                         " 是 Access/Jet 格式, 需要先转换: " + std::string(kJetImporterName) +
                         " 旧文件.mdb 新文件.mdb, 再把新文件改名为 c.mdb");
    }
}

}  // namespace

void Database::Close::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

Database::Database() = default;
Database::~Database() = default;

std::unique_ptr<sqlite3, Database::Close> Database::openHandle(const std::string& path) {
    checkFileBeforeOpening(path);

    sqlite3* opened = nullptr;
    // One thread uses the connection, so SQLite's own locking of each call is dropped: it
    // cost a fifth of the time spent reading a large table.
    const int rc = sqlite3_open_v2(path.c_str(), &opened,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, Close> db(opened);
    if (rc != SQLITE_OK) {
        throwSqliteError(db.get(), rc, "无法打开数据库文件 " + path);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    // SQLite reads the header lazily; this makes a file that is not a database fail here.
    // A posted note must survive a crash or power loss: full sync of the rollback journal.
    for (const char* sql : {"SELECT count(*) FROM sqlite_schema", "PRAGMA synchronous = FULL"}) {
        const int check = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
        if (check != SQLITE_OK) {
            throwSqliteError(db.get(), check, "无法读取数据库文件 " + path);
        }
    }
    return db;
}

void Database::open(const std::string& path) {
    close();
    db_ = openHandle(path);
    path_ = path;
    busyTimeoutMs_ = kBusyTimeoutMs;
}

bool Database::isReadOnly() const {
    return sqlite3_db_readonly(handle(), "main") == 1;
}

bool Database::reopenIfNowWritable() {
    if (!isReadOnly() || ::access(path_.c_str(), W_OK) != 0) {
        return false;
    }
    // The old handle closes once the statements prepared on it are finalised.
    db_ = openHandle(path_);
    sqlite3_busy_timeout(db_.get(), busyTimeoutMs_);
    return true;
}

std::int64_t Database::changes() const {
    return sqlite3_changes64(handle());
}

void Database::stopWhenRequested(const WorkProgress* progress) {
    // Looked at every thousand virtual-machine steps: a fraction of a millisecond.
    constexpr int kStepsBetweenLooks = 1000;
    sqlite3_progress_handler(
        handle(), progress != nullptr ? kStepsBetweenLooks : 0,
        [](void* watched) {
            return static_cast<const WorkProgress*>(watched)->stopRequested() ? 1 : 0;
        },
        const_cast<WorkProgress*>(progress));
}

void Database::setBusyTimeout(int milliseconds) {
    const int rc = sqlite3_busy_timeout(handle(), milliseconds);
    if (rc != SQLITE_OK) {
        throwSqliteError(db_.get(), rc, "");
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
}

sqlite3* Database::handle() const {
    if (!db_) {
        throw StoreError("数据库没有打开");
    }
    return db_.get();
}

void Database::exec(const char* sql) {
    const int rc = sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throwSqliteError(db_.get(), rc, "");
    }
}

}  // namespace store
