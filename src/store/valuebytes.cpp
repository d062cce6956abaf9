/*
 * Compares a stored value with given bytes through SQLite's incremental blob interface, holding
 * one piece of it at a time. An empty result means the question cannot be settled this way; a read
 * that fails after the value was opened throws instead.
 */
#include "valuebytes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "notesfile.h"
#include "statement.h"
#include "storeerror.h"

namespace store {

namespace {

constexpr int kPieceBytes = 64 * 1024;

struct CloseBlob {
    void operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }
};
using Blob = std::unique_ptr<sqlite3_blob, CloseBlob>;

Blob openBlob(sqlite3* db, const std::string& field, std::int64_t rowid) {
    sqlite3_blob* opened = nullptr;
    // The 0 before the last argument opens the value for reading only.
    if (sqlite3_blob_open(db, "main", std::string(kTableName).c_str(), field.c_str(), rowid, 0,
                          &opened) != SQLITE_OK) {
        sqlite3_blob_close(opened);
        return nullptr;
    }
    return Blob(opened);
}

// In a UTF-16 file the stored bytes of a text differ from its UTF-8 form, so a byte comparison
// would call equal texts different.
bool keptInUtf8(sqlite3* db) {
    Statement encoding(db, "PRAGMA encoding");
    return encoding.step() && encoding.text(0) == "UTF-8";
}

}  // namespace

std::optional<std::size_t> valueSize(sqlite3* db, const std::string& field, std::int64_t rowid) {
    const Blob blob = openBlob(db, field, rowid);
    if (!blob) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(sqlite3_blob_bytes(blob.get()));
}

std::optional<bool> holdsBytes(sqlite3* db, const std::string& field, std::int64_t rowid,
                               std::string_view expected) {
    if (!keptInUtf8(db)) {
        return std::nullopt;
    }
    const Blob blob = openBlob(db, field, rowid);
    if (!blob) {
        return std::nullopt;
    }
    // A different length settles the answer before any content is read, and keeps the reads below
    // within the value.
    if (static_cast<std::size_t>(sqlite3_blob_bytes(blob.get())) != expected.size()) {
        return false;
    }
    std::vector<char> piece(kPieceBytes);
    // For 150000 bytes the pieces are 65536, 65536 and 18928. Two empty values never enter the
    // loop and count as equal.
    for (std::size_t offset = 0; offset < expected.size(); offset += kPieceBytes) {
        const int bytes =
            static_cast<int>(std::min<std::size_t>(kPieceBytes, expected.size() - offset));
        if (const int rc =
                sqlite3_blob_read(blob.get(), piece.data(), bytes, static_cast<int>(offset));
            rc != SQLITE_OK) {
            throw StoreError::sqlite(rc, sqlite3_errmsg(db));
        }
        if (std::memcmp(piece.data(), expected.data() + offset, static_cast<std::size_t>(bytes)) !=
            0) {
            return false;
        }
    }
    return true;
}

}  // namespace store
