/*
 * Wraps a prepared SQLite statement, turning result codes into StoreErrors. A statement is
 * prepared once, then bound, stepped and read column by column, and reset before it is bound
 * again. Binding failures go through check(), while step() builds its own error because it must
 * also reset the statement.
 */
#include "statement.h"

#include <sqlite3.h>

#include "storeerror.h"

namespace store {

// Without a connection there is only the code's general text; with one, the message of its latest
// failure.
StoreError sqliteError(sqlite3* db, int resultCode) {
    return StoreError::sqlite(resultCode,
                              db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode));
}

void throwSqliteError(sqlite3* db, int resultCode) {
    throw sqliteError(db, resultCode);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    sqlite3_stmt* prepared = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
    // Owned before the code is looked at; after a failure it is null, which sqlite3_finalize
    // accepts.
    statement_.reset(prepared);
    if (rc != SQLITE_OK) {
        throwSqliteError(db, rc);
    }
}

// SQLite makes its own copy, so the text may go once this returns.
void Statement::bind(int index, std::string_view text) {
    check(sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
}

// Not copied: the bytes must stay in place and unchanged until the parameter is bound anew,
// reset() clears it or the statement is finalized.
void Statement::bindLent(int index, std::string_view text) {
    check(sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_STATIC,
                              SQLITE_UTF8));
}

void Statement::Finalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

void Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(statement_.get(), index, value));
}

void Statement::bind(int index, double value) {
    check(sqlite3_bind_double(statement_.get(), index, value));
}

void Statement::bindNull(int index) {
    check(sqlite3_bind_null(statement_.get(), index));
}

void Statement::bindBlob(int index, std::string_view bytes) {
    // An empty view may hold a null pointer, which SQLite would bind as NULL; a zeroblob of length
    // 0 stays an empty blob.
    check(bytes.empty() ? sqlite3_bind_zeroblob(statement_.get(), index, 0)
                        : sqlite3_bind_blob64(statement_.get(), index, bytes.data(), bytes.size(),
                                              SQLITE_TRANSIENT));
}

void Statement::check(int resultCode) const {
    if (resultCode != SQLITE_OK) {
        throwSqliteError(db_, resultCode);
    }
}

bool Statement::step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // The message must be read before the reset replaces it.
    StoreError failure = sqliteError(db_, rc);
    sqlite3_reset(statement_.get());
    throw failure;
}

// Steps to the end, discarding any rows; the guard resets the statement even when a step throws.
void Statement::run() {
    ResetGuard resetAfterwards(*this);
    while (step()) {
    }
}

void Statement::reset() {
    // The code returned here only repeats the last step's failure, which step() has already
    // thrown. Resetting alone would keep the bindings.
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

bool Statement::isNull(int column) const {
    // To be asked before text(), whose conversion may leave the column's type undefined.
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

bool Statement::isBlob(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_BLOB;
}

std::int64_t Statement::int64(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

// The view is SQLite's memory, good until the next step or reset. The length is asked for after
// the text, since fetching it may convert the value to UTF-8 and change its size.
std::string_view Statement::text(int column) const {
    const auto* bytes =
        reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    if (bytes == nullptr) {
        return {};
    }
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column))};
}

std::string_view Statement::bytes(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_.get(), column));
    // Null for an empty blob as well as for NULL; isNull() tells them apart.
    if (data == nullptr) {
        return {};
    }
    return {data, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column))};
}

}  // namespace store
