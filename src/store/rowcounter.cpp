#include "rowcounter.h"

#include <limits>
#include <string>

#include "database.h"
#include "notesfile.h"
#include "statement.h"
#include "storeerror.h"
#include "transaction.h"

namespace store {

namespace {

constexpr std::string_view kCounterParts = R"sql(
SELECT count(*) FROM sqlite_schema
WHERE (type = 'table' AND name = 'c_count')
   OR (type = 'trigger' AND tbl_name = 'c' COLLATE NOCASE
       AND name IN ('c_count_insert', 'c_count_delete')))sql";

}  // namespace

std::optional<std::int64_t> readRowCounter(Database& database) {
    Statement parts(database.handle(), kCounterParts);
    if (!parts.step() || parts.int64(0) != 3) {
        return std::nullopt;
    }
    Statement counter(database.handle(), "SELECT n, typeof(n) FROM c_count");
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

bool addRowCounter(Database& database) {
    if (database.isReadOnly()) {
        return false;
    }
    try {
        Transaction transaction(database, Transaction::Kind::Immediate);
        database.exec(std::string(kCreateRowCounter).c_str());
        transaction.commit();
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

bool repairRowCounter(Database& database) {
    if (database.isReadOnly()) {
        return false;
    }
    try {
        database.exec("UPDATE c_count SET n = (SELECT count(*) FROM c)");
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

}  // namespace store
