/*
 * Opens a transaction on construction and rolls it back on destruction unless commit() got through
 * or the database has been closed.
 */
#include "transaction.h"

#include <sqlite3.h>

#include "database.h"

namespace store {

Transaction::Transaction(Database& database, Kind kind) : database_(database) {
    database_.exec(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    if (done_ || !database_.isOpen()) {
        return;
    }
    sqlite3* db = database_.handle();
    // A failed statement may have ended the transaction already.
    if (sqlite3_get_autocommit(db) == 0) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    database_.exec("COMMIT");
    // Set only after COMMIT returns: if exec() throws, the destructor still rolls back.
    done_ = true;
}

}  // namespace store
