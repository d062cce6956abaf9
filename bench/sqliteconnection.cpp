/*
 * Wraps a raw SQLite handle so that it is closed with its owner and error codes become exceptions.
 */
#include "sqliteconnection.h"

#include <sqlite3.h>

#include "storeerror.h"

namespace bench {

void SqliteConnection::Close::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

SqliteConnection::SqliteConnection(const std::string& path) {
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    // Taken over before the check: a failed open usually still yields a handle, which supplies the
    // message and must be closed too.
    db_.reset(opened);
    if (rc != SQLITE_OK) {
        throw store::StoreError(store::Failure::CannotOpen, {.path = path},
                                store::sqliteError(db_.get(), rc));
    }
}

void SqliteConnection::exec(const char* sql) {
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        store::throwSqliteError(db_.get(), rc);
    }
}

}  // namespace bench
