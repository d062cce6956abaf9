#include "notesfilewriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <type_traits>

#include "fileaccess.h"
#include "folder.h"
#include "importerror.h"
#include "notesfile.h"
#include "sqlnames.h"
#include "statement.h"
#include "storeerror.h"
#include "storefailurewords.h"
#include "systemerror.h"
#include "transaction.h"

namespace importjet {

namespace {

std::string systemError(int error = errno) {
    return commandline::systemErrorText(error);
}

std::filesystem::path folderOf(const std::string& path) {
    const auto parent = store::nativePath(path).parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

// A new, hidden file beside the target, created exclusively so that it is ours alone.
std::string createTemporaryFile(const std::string& target) {
    const std::filesystem::path targetPath = store::nativePath(target);
    const std::string folder = store::utf8Path(folderOf(target));
    const std::string stem = "." + store::utf8Path(targetPath.filename()) + ".import-";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<char, 9> suffix{};
        std::snprintf(suffix.data(), suffix.size(), "%08x", static_cast<unsigned>(random()));
        const std::string path =
            store::utf8Path(targetPath.parent_path() / store::nativePath(stem + suffix.data()));
        const int created = store::createNewFile(path);
        if (created == 0) {
            return path;
        }
        if (created != EEXIST) {
            throw ImportError("无法在 " + folder + " 中新建文件：" + systemError(created));
        }
    }
    throw ImportError("无法在 " + folder + " 中新建临时文件");
}

bool sameSqlName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The name the counter's triggers address rows by: the first of SQLite's names for the rowid
// that no field takes over (as SQLite compares names); none when the fields take them all.
std::optional<std::string> unshadowedRowid(const std::vector<TargetField>& fields) {
    for (const std::string_view name : store::kRowidNames) {
        if (std::none_of(fields.begin(), fields.end(),
                         [&](const TargetField& field) { return sameSqlName(field.name, name); })) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

}  // namespace

NotesFileWriter::TemporaryFile::~TemporaryFile() {
    if (!kept && !path.empty()) {
        std::error_code ignored;
        std::filesystem::remove(store::nativePath(path), ignored);
        // A write that failed may leave the journal behind: it belongs to no file now.
        std::filesystem::remove(store::nativePath(path + "-journal"), ignored);
    }
}

NotesFileWriter::NotesFileWriter(std::string target, const Folder& folder)
    : target_(std::move(target)), folder_(folder) {
    std::error_code error;
    if (std::filesystem::exists(
            std::filesystem::symlink_status(store::nativePath(target_), error))) {
        throw ImportError(target_ + " 已经存在，没有改动它");
    }
    temporary_.path = createTemporaryFile(target_);
    try {
        // The file counts only once it is complete and moved into place, so it would need no
        // journal; but the store's connection is defensive, and SQLite keeps one for such a
        // connection. The journal holds little: the file starts empty.
        database_.open(temporary_.path);
        transaction_ = std::make_unique<store::Transaction>(database_);
    } catch (const store::StoreError& failure) {
        failWriting(failure);
    }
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
    const std::string table = store::quotedIdentifier(store::kTableName);
    try {
        database_.exec(("CREATE TABLE " + table + " (" + columns + ")").c_str());
        rowid_ = unshadowedRowid(fields);
        insert_ = std::make_unique<store::Statement>(
            database_.handle(), "INSERT INTO " + table + " VALUES (" + parameters + ")");
    } catch (const store::StoreError& failure) {
        failWriting(failure);
    }
}

void NotesFileWriter::insert(const std::vector<Value>& values) {
    store::Statement& statement = *insert_;
    try {
        int parameter = 0;
        for (const Value& value : values) {
            ++parameter;
            std::visit(
                [&](const auto& held) {
                    using Held = std::decay_t<decltype(held)>;
                    if constexpr (std::is_same_v<Held, std::monostate>) {
                        statement.bindNull(parameter);
                    } else if constexpr (std::is_same_v<Held, Blob>) {
                        statement.bindBlob(parameter, held.bytes);
                    } else {
                        statement.bind(parameter, held);
                    }
                },
                value);
        }
        statement.run();
    } catch (const store::StoreError& failure) {
        failWriting(failure);
    }
}

void NotesFileWriter::finish() {
    try {
        insert_.reset();
        // The file keeps its count of notes as newdb's does, so that it opens at once, even
        // write-protected, and is never written the first time the program opens it.
        if (rowid_) {
            database_.exec(store::createRowCounter(*rowid_).c_str());
        }
        transaction_->commit();
        transaction_.reset();
    } catch (const store::StoreError& failure) {
        failWriting(failure);
    }
    database_.close();
    moveIntoPlace();
    temporary_.kept = true;
    // The new name must reach the disk too, or a power cut can take it back: a disk that
    // fails the folder's sync leaves the import undone. A folder that merely refuses a sync
    // (one that cannot be opened, a file system that cannot sync it) is no reason to call a
    // complete import failed.
    const int synced = folder_.sync(store::utf8Path(folderOf(target_)));
    if (isDiskFailure(synced)) {
        moveOutOfPlace(synced);
    }
}

// The target goes back to its hidden name, to be removed with it; a disk that fails that too
// leaves it where it is, and the user is told.
void NotesFileWriter::moveOutOfPlace(int syncError) {
    const std::string reason =
        "无法同步 " + target_ + " 所在的文件夹（" + systemError(syncError) + "）";
    if (folder_.renameNoReplace(target_, temporary_.path) == 0) {
        temporary_.kept = false;
        throw ImportError(reason + "，没有写入它");
    }
    throw ImportError(reason + "；它已经完整，但断电可能使它丢失：请删除它，再导入一次");
}

void NotesFileWriter::moveIntoPlace() const {
    const std::string taken = "导入期间别的程序新建了 " + target_ + "，没有改动它";
    const int renamed = folder_.renameNoReplace(temporary_.path, target_);
    if (renamed == 0) {
        return;
    }
    if (renamed == EEXIST) {
        throw ImportError(taken);
    }
    if (renamed != EINVAL && renamed != ENOSYS && renamed != EOPNOTSUPP) {
        throw ImportError("无法把 " + temporary_.path + " 改名为 " + target_ + "：" +
                          systemError(renamed));
    }
    // A file system without renaming that refuses to replace: a hard link is refused as well
    // when the name is taken.
    const int linked = store::linkNoReplace(temporary_.path, target_);
    if (linked != 0) {
        if (linked == EEXIST) {
            throw ImportError(taken);
        }
        throw ImportError("无法把 " + temporary_.path + " 改名为 " + target_ + "：" +
                          systemError(linked));
    }
    std::error_code ignored;
    std::filesystem::remove(store::nativePath(temporary_.path), ignored);
}

void NotesFileWriter::failWriting(const store::StoreError& failure) const {
    throw ImportError("无法写入 " + temporary_.path + "（新的 " + target_ + "）：" +
                      storeFailureInWords(failure));
}

}  // namespace importjet
