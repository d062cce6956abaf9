#include "rowcounter.h"

#include <sqlite3.h>

#include <limits>
#include <string>

#include "statement.h"

namespace store {

namespace {

constexpr std::string_view kCounterParts = R"sql(
SELECT count(*) FROM sqlite_schema
WHERE (type = 'table' AND name = 'c_count')
   OR (type = 'trigger' AND tbl_name = 'c' COLLATE NOCASE
       AND name IN ('c_count_insert', 'c_count_delete')))sql";

bool exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

std::optional<std::int64_t> readRowCounter(sqlite3* db) {
    Statement parts(db, kCounterParts);
    if (!parts.step() || parts.int64(0) != 3) {
        return std::nullopt;
    }
    Statement counter(db, "SELECT n, typeof(n) FROM c_count");
    if (!counter.step() || counter.text(1) != "integer") {
        return std::nullopt;
    }
    const std::int64_t count = counter.int64(0);
    const bool oneRow = !counter.step();
    if (!oneRow || count < 0 || count > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return count;
}

bool addRowCounter(sqlite3* db) {
    if (sqlite3_db_readonly(db, "main") != 0 || !exec(db, "BEGIN IMMEDIATE")) {
        return false;
    }
    if (exec(db, std::string(kCreateRowCounter)) && exec(db, "COMMIT")) {
        return true;
    }
    exec(db, "ROLLBACK");
    return false;
}

bool repairRowCounter(sqlite3* db) {
    return sqlite3_db_readonly(db, "main") == 0 &&
           exec(db, "UPDATE c_count SET n = (SELECT count(*) FROM c)");
}

}  // namespace store
