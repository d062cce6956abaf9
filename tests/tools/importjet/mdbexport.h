// What mdbtools' own programs print for a Jet table, as the reference an import is compared
// with: mdb-schema for the fields and their Jet types, mdb-export for the records as CSV
// (dates as "YYYY-MM-DD HH:MM:SS", binary data as upper-case hex). Both run with the
// character set variables unset, so their text is UTF-8. A failed run throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace importjettest {

struct ExportField {
    std::string text;
    bool quoted = false;
    // mdb-export prints NULL - and an empty text alike - as nothing, unquoted.
    bool isNull() const { return !quoted && text.empty(); }
};

using ExportRecord = std::vector<ExportField>;

struct ExportedTable {
    std::vector<std::string> header;
    std::vector<ExportRecord> records;
};

struct SchemaField {
    std::string name;
    std::string type;  // as mdb-schema names it, such as "Text (15)" or "Long Integer"
};

ExportedTable exportTable(const std::string& file, const std::string& table);
std::vector<SchemaField> schemaOf(const std::string& file, const std::string& table);

// Comma-separated records, one a line; a field in double quotes may hold commas, line breaks
// and doubled quotes.
std::vector<ExportRecord> parseCsv(std::string_view text);

}  // namespace importjettest
