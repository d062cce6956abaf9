#include "rowcounter.h"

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
// (the field n, and the file's stamp or not), and each trigger's SQL as the file keeps it.
// Names as SQLite compares them.
constexpr std::string_view kCounterParts = R"sql(
SELECT
    EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE),
    (SELECT sum(lower(name) = 'n') = 1 AND sum(lower(name) IN ('n', ?5)) = count(*)
        FROM pragma_table_info(?1, 'main')),
    (SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?2 COLLATE NOCASE
        AND tbl_name = ?4 COLLATE NOCASE),
    (SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?3 COLLATE NOCASE
        AND tbl_name = ?4 COLLATE NOCASE))sql";

struct CounterParts {
    bool table = false;
    bool counterShape = false;
    std::optional<std::string> insertTrigger;
    std::optional<std::string> deleteTrigger;

    // Triggers are compared as whole text with what would be made now for this rowid alias. A
    // missing trigger is an empty optional, which equals no text.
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
    parts.bind(5, kFileStampField);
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

// How many triggers table c has, whoever made them.
std::int64_t triggersOnTable(Database& database) {
    Statement triggers(database.handle(),
                       "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' "
                       "AND tbl_name = ?1 COLLATE NOCASE");
    triggers.bind(1, kTableName);
    return triggers.step() ? triggers.int64(0) : 0;
}

void dropCounterTriggers(Database& database, const CounterParts& parts) {
    if (parts.insertTrigger) {
        database.exec(("DROP TRIGGER " + quotedIdentifier(kRowCounterInsertTrigger)).c_str());
    }
    if (parts.deleteTrigger) {
        database.exec(("DROP TRIGGER " + quotedIdentifier(kRowCounterDeleteTrigger)).c_str());
    }
}

// The least room a row of table c takes in the file: a cell of its own (its rowid, header and
// payload size, a byte at the least each) and the pointer to it on its page.
constexpr std::int64_t kSmallestRowBytes = 5;

// Whether a count can be the table's: the count of a file is outside input, and one that
// another program wrote wrong must not become the rows the windows lay out. No more rows than
// the rowids between the first and the last, nor than the file's pages could hold; none
// exactly when there is no row. Two lookups at the ends of the table and two of the header.
bool plausibleCount(Database& database, std::string_view rowid, std::int64_t count) {
    const std::string id = quotedIdentifier(rowid);
    const std::string table = quotedIdentifier(kTableName);
    Statement bounds(database.handle(), "SELECT (SELECT min(" + id + ") FROM " + table +
                                            "), (SELECT max(" + id + ") FROM " + table +
                                            "), (SELECT page_count FROM pragma_page_count), "
                                            "(SELECT page_size FROM pragma_page_size)");
    if (!bounds.step()) {
        return false;
    }
    if (bounds.isNull(0)) {
        return count == 0;
    }
    const std::int64_t first = bounds.int64(0);
    const std::int64_t last = bounds.int64(1);
    // As unsigned: a table's rowids may reach from the most negative number to the most positive.
    const std::uint64_t rowids =
        static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
    const std::int64_t roomForRows = bounds.int64(2) * (bounds.int64(3) / kSmallestRowBytes);
    return count > 0 && static_cast<std::uint64_t>(count) - 1 <= rowids && count <= roomForRows;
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
    if (!oneRow || count < 0 || !plausibleCount(database, rowid, count)) {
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
        dropCounterTriggers(database, parts);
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

bool emptyWithoutTriggers(Database& database, std::string_view rowid,
                          const std::function<void()>& empty) {
    const CounterParts parts = counterParts(database);
    const bool counted = parts.whole(rowid);
    if (triggersOnTable(database) != (counted ? 2 : 0)) {
        return false;
    }
    if (counted) {
        dropCounterTriggers(database, parts);
    }
    empty();
    if (counted) {
        database.exec(recountRowCounter().c_str());
        database.exec(rowCounterInsertTrigger(rowid).c_str());
        database.exec(rowCounterDeleteTrigger().c_str());
    }
    return true;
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
