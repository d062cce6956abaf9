/*
 * Reads one value through a database connection of its own, opened and closed within each read(),
 * so the object itself holds only copied settings between calls.
 */
#include "valuereader.h"

#include <chrono>

#include "database.h"
#include "statement.h"

namespace store {

ValueReader::ValueReader(std::string path, std::string selectSql, std::int64_t rowid,
                         int busyTimeoutMs)
    : path_(std::move(path)),
      selectSql_(std::move(selectSql)),
      rowid_(rowid),
      busyTimeoutMs_(busyTimeoutMs) {}

std::string ValueReader::read() const {
    Database database;
    database.open(path_);
    database.setBusyTimeout(busyTimeoutMs_);
    // Gathering hundreds of megabytes is no trigger that never ends.
    database.setStatementTimeLimit(std::chrono::milliseconds::zero());
    // Declared after the database, so it is destroyed before the connection it was prepared on.
    Statement select(database.handle(), selectSql_);
    select.bind(1, rowid_);
    // A row that is gone gives an empty string, just as an empty text does.
    if (!select.step()) {
        return {};
    }
    return std::string(select.text(0));
}

}  // namespace store
