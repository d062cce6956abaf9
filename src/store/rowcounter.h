// Reading, adding and mending the note counter the file keeps (notesfile.h says what it is).
// newdb makes it with table c; a file without it gets it the first time it is opened
// writable. A file that has no counter, or one that is not in this shape, is left as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace store {

class Database;

// The count the file keeps; none when it keeps none. Failures to read are StoreErrors.
std::optional<std::int64_t> readRowCounter(Database& database);

// Adds the counter in one transaction. False, with the file unchanged, when the file cannot
// take it now: write-protected, locked by another program, or holding a c_count of its own.
bool addRowCounter(Database& database);

// Counts the rows again into a counter found wrong. False when the file cannot take it now.
bool repairRowCounter(Database& database);

}  // namespace store
