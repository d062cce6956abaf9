#include "sqliteconnection.h"

#include <sqlite3.h>

namespace bench {

namespace {

[[noreturn]] void fail(sqlite3* db, int resultCode, std::string_view context) {
    throw SqliteError(std::string(context) + ": " +
                      (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode)));
}

}  // namespace

void SqliteQuery::Finalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteQuery::SqliteQuery(sqlite3* db, std::string_view sql) : db_(db) {
    sqlite3_stmt* prepared = nullptr;
    const int rc =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &prepared, nullptr);
    statement_.reset(prepared);
    if (rc != SQLITE_OK) {
        fail(db, rc, "cannot prepare " + std::string(sql));
    }
}

void SqliteQuery::bind(int index, std::string_view text) {
    const int rc = sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) {
        fail(db_, rc, "cannot bind parameter " + std::to_string(index));
    }
}

void SqliteQuery::bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(statement_.get(), index, value);
    if (rc != SQLITE_OK) {
        fail(db_, rc, "cannot bind parameter " + std::to_string(index));
    }
}

bool SqliteQuery::step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        const std::string message = std::string("step failed: ") + sqlite3_errmsg(db_);
        sqlite3_reset(statement_.get());
        throw SqliteError(message);
    }
    return false;
}

void SqliteQuery::reset() {
    sqlite3_reset(statement_.get());
}

std::int64_t SqliteQuery::int64(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

std::string_view SqliteQuery::text(int column) const {
    const auto* bytes =
        reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    if (bytes == nullptr) {
        return {};
    }
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column))};
}

void SqliteConnection::Close::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

SqliteConnection::SqliteConnection(const std::string& path) {
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(opened);
    if (rc != SQLITE_OK) {
        fail(db_.get(), rc, "cannot open " + path);
    }
}

void SqliteConnection::exec(const char* sql) {
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        fail(db_.get(), rc, std::string("cannot run ") + sql);
    }
}

}  // namespace bench
