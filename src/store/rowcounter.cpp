#include "rowcounter.h"

#include <limits>
#include <string>

#include "database.h"
#include "notesfile.h"
#include "sqlnames.h"
#include "statement.h"
#include "storeerror.h"
#include "transaction.h"

namespace store {

namespace {

// Which parts of the counter the file holds: the table, whether it is of the counter's shape
// (one field, n), and each trigger's SQL as the file keeps it. Names as SQLite compares them.
constexpr std::string_view kCounterParts = R"sql(
SELECT
    EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE),
    (SELECT count(*) = 1 AND max(name) = 'n' COLLATE NOCASE FROM pragma_table_info(?1, 'main')),
    (SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?2 COLLATE NOCASE
        AND tbl_name = ?4 COLLATE NOCASE),
    (SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?3 COLLATE NOCASE
        AND tbl_name = ?4 COLLATE NOCASE))sql";

struct CounterParts {
    bool table = false;
    bool counterShape = false;
    std::optional<std::string> insertTrigger;
    std::optional<std::string> deleteTrigger;

    bool whole(std::string_view rowid) const {
        return table && counterShape && insertTrigger == rowCounterInsertTrigger(rowid) &&
               deleteTrigger == rowCounterDeleteTrigger();
    }
};

CounterParts counterParts(Database& database) {
    Statement parts(database.handle(), kCounterParts);
    parts.bind(1, kRowCounterTable);
    parts.bind(2, kRowCounterInsertTrigger);
    parts.bind(3, kRowCounterDeleteTrigger);
    parts.bind(4, kTableName);
    CounterParts found;
    if (!parts.step()) {
        return found;
    }
    found.table = parts.int64(0) != 0;
    found.counterShape = parts.int64(1) != 0;
    for (const auto& [column, trigger] :
         {std::pair{2, &found.insertTrigger}, std::pair{3, &found.deleteTrigger}}) {
        if (!parts.isNull(column)) {
            *trigger = std::string(parts.text(column));
        }
    }
    return found;
}

}  // namespace

std::optional<std::int64_t> readRowCounter(Database& database, std::string_view rowid) {
    if (!counterParts(database).whole(rowid)) {
        return std::nullopt;
    }
    Statement counter(database.handle(), selectRowCounter());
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

bool rebuildRowCounter(Database& database, std::string_view rowid) {
    if (database.isReadOnly()) {
        return false;
    }
    try {
        Transaction transaction(database, Transaction::Kind::Immediate);
        // Looked at within the transaction: no other program changes the parts meanwhile.
        const CounterParts parts = counterParts(database);
        if (parts.table && !parts.counterShape) {
            return false;
        }
        if (parts.insertTrigger) {
            database.exec(("DROP TRIGGER " + quotedIdentifier(kRowCounterInsertTrigger)).c_str());
        }
        if (parts.deleteTrigger) {
            database.exec(("DROP TRIGGER " + quotedIdentifier(kRowCounterDeleteTrigger)).c_str());
        }
        if (parts.table) {
            database.exec(("DROP TABLE " + quotedIdentifier(kRowCounterTable)).c_str());
        }
        database.exec(createRowCounter(rowid).c_str());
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
        database.exec(recountRowCounter().c_str());
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

}  // namespace store
