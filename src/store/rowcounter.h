// The number of notes, kept in the notes file itself: table c_count holds it and two triggers
// on table c keep it right through every insert and delete, by this program or any other that
// writes the file through SQLite. With it a file of a million notes opens without reading every
// note to count them. newdb makes it with table c; a file without it gets it the first time
// it is opened writable.
//
// A file that has no counter, or one that is not in this shape, is left as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct sqlite3;

namespace store {

// Makes the counter of a file whose table c exists, counting the rows it holds. A new row
// counts unless it replaces one with the same rowid (a rowid given as -1 always counts, as
// SQLite shows a rowid it is about to choose as -1).
inline constexpr std::string_view kCreateRowCounter = R"sql(
CREATE TABLE c_count (n INTEGER NOT NULL);
INSERT INTO c_count (n) SELECT count(*) FROM c;
CREATE TRIGGER c_count_insert BEFORE INSERT ON c
    WHEN NEW.rowid = -1 OR NOT EXISTS (SELECT 1 FROM c WHERE rowid = NEW.rowid)
    BEGIN UPDATE c_count SET n = n + 1; END;
CREATE TRIGGER c_count_delete AFTER DELETE ON c
    BEGIN UPDATE c_count SET n = n - 1; END;
)sql";

// The count the file keeps; none when it keeps none. Failures to read are StoreErrors.
std::optional<std::int64_t> readRowCounter(sqlite3* db);

// Adds the counter in one transaction. False, with the file unchanged, when the file cannot
// take it now: write-protected, locked by another program, or holding a c_count of its own.
bool addRowCounter(sqlite3* db);

// Counts the rows again into a counter found wrong. False when the file cannot take it now.
bool repairRowCounter(sqlite3* db);

}  // namespace store
