// Reading, making and mending the note counter the file keeps (notesfile.h says what it is).
// newdb makes it with table c; a writable file without it, or with only a part of it (the
// table without its triggers, the triggers without the table, a trigger missing or not as it
// is made here, a table without its one count), gets it whole the first time it is opened.
// A read-only file, or one whose c_count table is of another shape, is left as it is and its
// notes are counted by reading them. `rowid` is the alias by which the triggers name a row.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace store {

class Database;

// The count the file keeps; none when it keeps no whole counter, or one whose count the table
// cannot have (more rows than its rowids or its pages allow, rows counted in an empty table).
// Failures to read are StoreErrors.
std::optional<std::int64_t> readRowCounter(Database& database, std::string_view rowid);

// Makes the counter whole in one transaction, counting the notes: the parts there are go and
// the counter is made anew. False, with the file unchanged, when the file cannot take it now:
// write-protected, locked by another program, or holding a c_count of its own.
bool rebuildRowCounter(Database& database, std::string_view rowid);

// Runs `empty`, which deletes every row of table c within the caller's transaction, with the
// counter's triggers set aside, so that SQLite empties the table at once rather than a row at a
// time; the count is then made what is left and the triggers are made again. False, running
// nothing, when table c has a trigger besides the whole counter's: that one must run for each
// row.
bool emptyWithoutTriggers(Database& database, std::string_view rowid,
                          const std::function<void()>& empty);

// Counts the rows again into a counter found wrong. False when the file cannot take it now.
bool repairRowCounter(Database& database);

}  // namespace store
