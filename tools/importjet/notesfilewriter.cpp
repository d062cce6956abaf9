#include "notesfilewriter.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <type_traits>

#include "importerror.h"
#include "sqlnames.h"

namespace importjet {

namespace {

std::string systemError() {
    return std::strerror(errno);
}

std::filesystem::path folderOf(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

// A new, hidden file beside the target, created exclusively so that it is ours alone.
std::string createTemporaryFile(const std::string& target) {
    const std::filesystem::path targetPath(target);
    const std::filesystem::path folder = folderOf(target);
    const std::string stem = "." + targetPath.filename().string() + ".import-";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<char, 9> suffix{};
        std::snprintf(suffix.data(), suffix.size(), "%08x", static_cast<unsigned>(random()));
        const std::string path = (targetPath.parent_path() / (stem + suffix.data())).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            throw ImportError("cannot create a file in " + folder.string() + ": " + systemError());
        }
    }
    throw ImportError("cannot create a temporary file in " + folder.string());
}

void syncFile(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::string error = systemError();
        if (fd >= 0) {
            ::close(fd);
        }
        throw ImportError("cannot write " + path + " to disk: " + error);
    }
    ::close(fd);
}

}  // namespace

NotesFileWriter::TemporaryFile::~TemporaryFile() {
    if (!kept && !path.empty()) {
        std::remove(path.c_str());
    }
}

void NotesFileWriter::Close::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void NotesFileWriter::Finalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

NotesFileWriter::NotesFileWriter(std::string target) : target_(std::move(target)) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(target_, error))) {
        throw ImportError(target_ + " already exists; it is left as it is");
    }
    temporary_.path = createTemporaryFile(target_);
    sqlite3* opened = nullptr;
    const int rc =
        sqlite3_open_v2(temporary_.path.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(opened);
    if (rc != SQLITE_OK) {
        failSqlite(rc);
    }
    sqlite3_extended_result_codes(db_.get(), 1);
    // The file counts only once it is complete and moved into place, so it needs neither a
    // journal nor a sync at every step: finish() syncs it once.
    exec("PRAGMA journal_mode = OFF");
    exec("PRAGMA synchronous = OFF");
    exec("BEGIN");
}

NotesFileWriter::~NotesFileWriter() = default;

void NotesFileWriter::createTable(const std::vector<TargetField>& fields) {
    std::string columns;
    std::string parameters;
    for (const TargetField& field : fields) {
        const char* separator = columns.empty() ? "" : ", ";
        columns += separator + store::quotedIdentifier(field.name);
        if (!field.declaredType.empty()) {
            columns += " " + field.declaredType;
        }
        parameters += parameters.empty() ? "?" : ", ?";
    }
    const std::string table = store::quotedIdentifier(kTableName);
    exec(("CREATE TABLE " + table + " (" + columns + ")").c_str());
    const std::string insert = "INSERT INTO " + table + " VALUES (" + parameters + ")";
    sqlite3_stmt* prepared = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), insert.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                      &prepared, nullptr);
    insert_.reset(prepared);
    if (rc != SQLITE_OK) {
        failSqlite(rc);
    }
}

void NotesFileWriter::insert(const std::vector<Value>& values) {
    sqlite3_stmt* statement = insert_.get();
    int parameter = 0;
    for (const Value& value : values) {
        ++parameter;
        const int rc = std::visit(
            [&](const auto& held) {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Held, std::monostate>) {
                    return sqlite3_bind_null(statement, parameter);
                } else if constexpr (std::is_same_v<Held, std::int64_t>) {
                    return sqlite3_bind_int64(statement, parameter, held);
                } else if constexpr (std::is_same_v<Held, double>) {
                    return sqlite3_bind_double(statement, parameter, held);
                } else if constexpr (std::is_same_v<Held, std::string>) {
                    return sqlite3_bind_text64(statement, parameter, held.data(), held.size(),
                                               SQLITE_TRANSIENT, SQLITE_UTF8);
                } else if (held.bytes.empty()) {
                    // An empty blob, which a null pointer would make NULL.
                    return sqlite3_bind_zeroblob(statement, parameter, 0);
                } else {
                    return sqlite3_bind_blob64(statement, parameter, held.bytes.data(),
                                               held.bytes.size(), SQLITE_TRANSIENT);
                }
            },
            value);
        if (rc != SQLITE_OK) {
            failSqlite(rc);
        }
    }
    const int stepped = sqlite3_step(statement);
    if (stepped != SQLITE_DONE) {
        failSqlite(stepped);
    }
    const int reset = sqlite3_reset(statement);
    if (reset != SQLITE_OK) {
        failSqlite(reset);
    }
}

void NotesFileWriter::finish() {
    insert_.reset();
    exec("COMMIT");
    const int rc = sqlite3_close(db_.get());
    if (rc != SQLITE_OK) {
        failSqlite(rc);
    }
    static_cast<void>(db_.release());  // closed already
    syncFile(temporary_.path, O_RDONLY);
    moveIntoPlace();
    temporary_.kept = true;
    // The new name must reach the disk too; a folder that refuses a sync is no reason to
    // call a complete import failed.
    const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void NotesFileWriter::moveIntoPlace() const {
    const char* temporary = temporary_.path.c_str();
    const std::string taken =
        target_ + " was created by someone else during the import; it is left as it is";
    if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno == EEXIST) {
        throw ImportError(taken);
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        throw ImportError("cannot move " + temporary_.path + " to " + target_ + ": " +
                          systemError());
    }
    // A file system without renaming that refuses to replace: a hard link is refused as well
    // when the name is taken.
    if (::link(temporary, target_.c_str()) != 0) {
        if (errno == EEXIST) {
            throw ImportError(taken);
        }
        throw ImportError("cannot move " + temporary_.path + " to " + target_ + ": " +
                          systemError());
    }
    std::remove(temporary);
}

void NotesFileWriter::exec(const char* sql) {
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        failSqlite(rc);
    }
}

void NotesFileWriter::failSqlite(int resultCode) const {
    const char* message = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(resultCode);
    throw ImportError("cannot write " + temporary_.path + " (the new " + target_ + "): " + message);
}

}  // namespace importjet
