/*
 * Runs mdb-export and mdb-schema through run() and turns what they print into structures a test
 * can compare with. Both go through runOrThrow, so the parsing code sees only the output of a
 * successful run. exportTable hands the CSV to parseCsv and splits the header off; schemaOf picks
 * the field lines out of the printed table definition.
 */
#include "mdbexport.h"

#include <stdexcept>

#include "process.h"

namespace importjettest {

namespace {

const Environment kUtf8Output{{}, {"MDBICONV", "MDB_JET3_CHARSET"}};
constexpr const char* kDateFormat = "%Y-%m-%d %H:%M:%S";

// An empty output counts as a failure even with exit status 0, since each caller needs at least a
// header or a field line.
RunResult runOrThrow(const std::string& program, const std::vector<std::string>& arguments) {
    RunResult result = run(program, arguments, kUtf8Output);
    if (!result.exitedWith(0) || result.out.empty()) {
        throw std::runtime_error(program + " failed: " + result.describe());
    }
    return result;
}

}  // namespace

ExportedTable exportTable(const std::string& file, const std::string& table) {
    const RunResult result =
        runOrThrow("mdb-export", {"-b", "hex", "-D", kDateFormat, "-T", kDateFormat, file, table});
    std::vector<ExportRecord> records = parseCsv(result.out);
    if (records.empty()) {
        throw std::runtime_error("mdb-export printed no header for " + table);
    }
    ExportedTable exported;
    for (const ExportField& name : records.front()) {
        exported.header.push_back(name.text);
    }
    exported.records.assign(records.begin() + 1, records.end());
    return exported;
}

std::vector<SchemaField> schemaOf(const std::string& file, const std::string& table) {
    const RunResult result = runOrThrow("mdb-schema", {"-T", table, file, "access"});
    // Each field is a line "\t[Name]\t\t\tType (size) NOT NULL, ".
    std::vector<SchemaField> fields;
    std::size_t lineStart = 0;
    while (lineStart < result.out.size()) {
        std::size_t lineEnd = result.out.find('\n', lineStart);
        // The last line may lack its line break; it then runs to the end of the output.
        if (lineEnd == std::string::npos) {
            lineEnd = result.out.size();
        }
        const std::string_view line(result.out.data() + lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (!line.starts_with("\t[")) {
            continue;
        }
        const std::size_t close = line.find(']');
        SchemaField field{std::string(line.substr(2, close - 2)), {}};
        std::string_view type = line.substr(line.find_first_not_of('\t', close + 1));
        type = type.substr(0, type.find_first_of(','));
        // Trailing spaces go first, as they would hide the NOT NULL before them: "Text (15) NOT
        // NULL " becomes "Text (15) NOT NULL", then "Text (15)".
        for (const std::string_view suffix : {" ", " NOT NULL"}) {
            while (type.ends_with(suffix)) {
                type.remove_suffix(suffix.size());
            }
        }
        field.type = type;
        fields.push_back(field);
    }
    if (fields.empty()) {
        throw std::runtime_error("mdb-schema listed no fields for " + table);
    }
    return fields;
}

std::vector<ExportRecord> parseCsv(std::string_view text) {
    std::vector<ExportRecord> records;
    ExportRecord record;
    ExportField field;
    std::size_t i = 0;
    while (i < text.size()) {
        // A quote opens a quoted field only as its first character; later on it is ordinary text.
        if (text[i] == '"' && field.text.empty() && !field.quoted) {
            field.quoted = true;
            for (++i; i < text.size(); ++i) {
                if (text[i] == '"') {
                    // Within quotes a doubled quote stands for one, so "a""b" gives a"b; a single
                    // one closes the field.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field.text += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field.text += text[i];
                }
            }
            continue;
        }
        if (text[i] == ',' || text[i] == '\n') {
            record.push_back(std::move(field));
            field = ExportField{};
            if (text[i] == '\n') {
                records.push_back(std::move(record));
                record.clear();
            }
        } else {
            field.text += text[i];
        }
        ++i;
    }
    // Keeps a last record that lacks its line break. After a final line break all three are empty,
    // so no extra record is made; quoted covers a last field that is just "".
    if (!record.empty() || !field.text.empty() || field.quoted) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace importjettest
