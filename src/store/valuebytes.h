// Whether a value of table c holds exactly some bytes, found by reading it a piece at a time
// where the file keeps it: a statement comparing it would gather a value of megabytes whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace store {

// The size in bytes of the field's value at the rowid, from the record's header, without
// gathering the value itself; none when SQLite cannot open it as a blob (no such row, a value
// neither text nor blob, the file held by another program).
std::optional<std::size_t> valueSize(sqlite3* db, const std::string& field, std::int64_t rowid);

// Values this large or larger are worth comparing so.
inline constexpr std::size_t kComparedApartBytes = 1024 * 1024;

// Whether the field's value at the rowid is, cast to text as the table's checks cast it,
// `expected`: in a file kept in UTF-8 the bytes of a text or a blob are its text. None when
// that cannot be told so - no such record, a value neither text nor blob, a file in UTF-16 -
// and a statement is to tell it. Throws StoreError when the file cannot be read.
std::optional<bool> holdsBytes(sqlite3* db, const std::string& field, std::int64_t rowid,
                               std::string_view expected);

}  // namespace store
