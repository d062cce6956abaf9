// import-jet on the public Jet samples: every field of every record against what mdb-export
// prints for the same table, the store opening the result, the errors a user can meet, and
// text that arrives as UTF-8 whatever the code page or the environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "database.h"
#include "mdbexport.h"
#include "notesfile.h"
#include "notetable.h"
#include "process.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

using importjettest::Environment;
using importjettest::ExportField;
using importjettest::jetFixture;
using importjettest::RunResult;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The Jet 3 sample keeps its text in a code page, so the charset tests work on it; --charset is
// refused for the Jet 4 one.
constexpr const char* kJet3 = "northwind-jet3.mdb";
constexpr const char* kJet4 = "dates-jet4.mdb";

// Runs the program at IMPORT_JET_PATH, a macro that must be defined when this file is compiled.
// The arguments start with the first real one, without the program's name.
RunResult importJet(const std::vector<std::string>& arguments,
                    const Environment& environment = {}) {
    return importjettest::run(IMPORT_JET_PATH, arguments, environment);
}

// Table Customers, its first two fields named as the title and the content, and more words.
std::vector<std::string> customersAsNotes(const std::string& target,
                                          const std::vector<std::string>& more = {}) {
    // The words in more go last, after a complete and valid command, so a test adds just the
    // option it is about, such as --charset CP437.
    std::vector<std::string> words = {jetFixture(kJet3), target,       "--table",   "Customers",
                                      "--title",         "CustomerID", "--content", "CompanyName"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// Unlike customersAsNotes(), this names neither the title nor the content field, so an error case
// can give both, one or none of them through more.
std::vector<std::string> customers(const std::string& target,
                                   const std::vector<std::string>& more) {
    std::vector<std::string> words = {jetFixture(kJet3), target, "--table", "Customers"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// One value in each form SQLite can give it: type tells which is the stored one, the others are
// conversions. An INTEGER 5 gives integer 5, real 5.0 and bytes "5". A NULL gives 0, 0 and an
// empty string, so only type tells it from a stored zero or an empty text.
struct Cell {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;  // text or blob
};

// names and declaredTypes have one entry for each column, and the cells of a record follow the
// same order, so one index serves all three.
struct ImportedTable {
    std::vector<std::string> names;
    std::vector<std::string> declaredTypes;
    std::vector<std::vector<Cell>> records;
};

// Table c of a notes file, read with SQLite directly: storage classes included.
ImportedTable readImported(const std::string& path) {
    testsupport::SqliteFile file(path);
    ImportedTable table;
    for (const auto& column : file.query("SELECT name, type FROM pragma_table_info('c')")) {
        table.names.push_back(column.at(0).value_or(""));
        table.declaredTypes.push_back(column.at(1).value_or(""));
    }
    sqlite3_stmt* statement = nullptr;
    // When preparing fails, SQLite sets the statement to null, so there is nothing to finalize
    // before the throw.
    if (sqlite3_prepare_v2(file.handle(), "SELECT * FROM c ORDER BY rowid", -1, &statement,
                           nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(file.handle()));
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        auto& record = table.records.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            Cell cell;
            // The type has to be read before the values, because SQLite leaves it undefined once a
            // column access has converted the value.
            cell.type = sqlite3_column_type(statement, i);
            cell.integer = sqlite3_column_int64(statement, i);
            cell.real = sqlite3_column_double(statement, i);
            // The blob is fetched before its length, so that the length belongs to the form just
            // fetched. SQLite returns a null pointer for NULL and for an empty blob.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
            // The explicit length keeps zero bytes inside a blob; copying up to the first zero
            // would cut it short.
            cell.bytes.assign(bytes == nullptr ? "" : bytes,
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
            record.push_back(cell);
        }
    }
    // A read that stops on an error must not pass for a table that ends there.
    const std::string failure = rc == SQLITE_DONE ? "" : sqlite3_errmsg(file.handle());
    // The error text belongs to the connection and later calls may replace it, so it has been
    // copied into failure before the statement is finalized. Finalizing comes before the throw, or
    // the statement would leak.
    sqlite3_finalize(statement);
    if (!failure.empty()) {
        throw std::runtime_error("reading table c of " + path + ": " + failure);
    }
    return table;
}

// Two uppercase digits for each byte, the form in which mdb-export's OLE fields are compared. The
// loop variable is unsigned because a negative char would be widened with its sign: byte E4 would
// become FFFFFFE4 and be cut to "FF" by the three-character buffer.
std::string hex(const std::string& bytes) {
    std::string text;
    for (const unsigned char byte : bytes) {
        std::array<char, 3> digits{};
        std::snprintf(digits.data(), digits.size(), "%02X", byte);
        text += digits.data();
    }
    return text;
}

// The SQLite type import-jet declares for a Jet type as mdb-schema names it.
std::string expectedDeclaredType(const std::string& jetType) {
    // Currency has an empty declaration, which gives the column no numeric or text affinity in
    // SQLite, so a value keeps the storage class it was inserted with. mismatch() accepts REAL and
    // TEXT for it.
    static const std::map<std::string, std::string> kTypes{
        {"Boolean", "BOOLEAN"},  {"Byte", "TINYINT"},
        {"Integer", "SMALLINT"}, {"Long Integer", "INTEGER"},
        {"Currency", ""},        {"Single", "FLOAT"},
        {"Double", "DOUBLE"},    {"DateTime", "DATETIME"},
        {"OLE (255)", "BLOB"},   {"Memo/Hyperlink (255)", "TEXT"},
    };
    if (const auto found = kTypes.find(jetType); found != kTypes.end()) {
        return found->second;
    }
    if (jetType.starts_with("Text (")) {
        // For "Text (10)", 9 characters long, this takes 9 - 7 = 2 characters from position 6,
        // "10", and returns "VARCHAR(10)".
        return "VARCHAR(" + jetType.substr(6, jetType.size() - 7) + ")";
    }
    // A type missing from the table gives a text that no column is declared with, so the
    // comparison fails and names the type.
    return "(no rule for Jet type " + jetType + ")";
}

// No calendar has a day 00, so this text cannot be mistaken for a real date in an exported record.
constexpr const char* kExportCannotPrintDate = "1900-01-00 00:00:00";

// Why an imported value differs from what mdb-export printed for it, or nullopt when it
// does not. Where the two differ in representation only, the rule says so.
std::optional<std::string> mismatch(const std::string& jetType, const ExportField& exported,
                                    const Cell& cell) {
    // Turns the outcome of a comparison into the function's result. On a difference the imported
    // bytes are shown in hex, so that a wrong encoding can be read off, together with SQLite's
    // number for the storage class, for example 3 for text.
    const auto expect = [&](bool same) {
        return same ? std::nullopt
                    : std::optional<std::string>("imported " + hex(cell.bytes) + " (type " +
                                                 std::to_string(cell.type) + ") for exported '" +
                                                 exported.text + "'");
    };
    // NULL is settled before any type rule. Past this point a NULL cell is a mismatch, so a field
    // exported as an empty string must have been imported as an empty text and not as NULL.
    if (exported.isNull()) {
        return expect(cell.type == SQLITE_NULL);
    }
    // The storage class is checked along with the bytes because an INTEGER 12 would also read as
    // the bytes "12".
    if (jetType.starts_with("Text (") || jetType.starts_with("Memo")) {
        return expect(cell.type == SQLITE_TEXT && cell.bytes == exported.text);
    }
    // The exported text of an OLE field is its bytes in hex, so the blob is brought to that form
    // before the two are compared.
    if (jetType.starts_with("OLE")) {
        return expect(cell.type == SQLITE_BLOB && hex(cell.bytes) == exported.text);
    }
    // The number is compared as decimal text, so 7 matches an exported "7" and nothing padded or
    // signed differently.
    if (jetType == "Long Integer" || jetType == "Integer" || jetType == "Byte" ||
        jetType == "Boolean") {
        return expect(cell.type == SQLITE_INTEGER && std::to_string(cell.integer) == exported.text);
    }
    if (jetType == "Currency") {
        // mdb-export prints four decimals; a REAL is compared at those four.
        std::array<char, 64> fourDecimals{};
        std::snprintf(fourDecimals.data(), fourDecimals.size(), "%.4f", cell.real);
        // Both storage classes are allowed. A REAL 12.5 is printed as "12.5000" and must equal the
        // export in that form; a TEXT must already be the exported text, byte for byte.
        return expect((cell.type == SQLITE_FLOAT && fourDecimals.data() == exported.text) ||
                      (cell.type == SQLITE_TEXT && cell.bytes == exported.text));
    }
    if (jetType == "Single") {
        // mdb-export prints nine digits (0.15000001), the import the shortest decimal that
        // is the same Single (0.15): compared as Singles.
        return expect(cell.type == SQLITE_FLOAT &&
                      static_cast<float>(cell.real) == std::strtof(exported.text.c_str(), nullptr));
    }
    if (jetType == "DateTime") {
        if (exported.text == kExportCannotPrintDate) {
            // mdb-export prints day 0 of 1900 for a date before 1900 or in 9999; such a date
            // must be one of those (the exact values are checked on their own below).
            const int year = std::atoi(cell.bytes.c_str());
            // atoi stops at the first hyphen, so "0632-01-01 00:00:00" gives 632 and passes, while
            // a date in 1950 fails because mdb-export could have printed it.
            return expect(cell.type == SQLITE_TEXT && (year < 1900 || year == 9999));
        }
        return expect(cell.type == SQLITE_TEXT && cell.bytes == exported.text);
    }
    // A type without a rule counts as a mismatch, so a new sample table cannot pass with fields
    // that nobody compared.
    return "no comparison rule for Jet type " + jetType;
}

// One table to import and the two fields to name on the command line. testName becomes part of the
// GoogleTest name, so it must be unique and made of letters, digits and underscores.
struct TableCase {
    const char* testName;
    const char* file;
    const char* table;
    // The fields named as the title and the content, in the letter case a user might type.
    const char* title;
    const char* content;
};

// Categories: Memo and OLE; Customers: non-ASCII text, NULLs, "05021"; DateTest: Jet 4
// text and dates beyond 1900-9998; Products: Currency, Integer, Yes/No; Order Details:
// Single, numbers as the title and content; Employees: OLE over many pages and long memos;
// Umsätze: a non-ASCII table name. Customers and Order Details name their first two fields,
// the others fields from further on, which then come first.
const TableCase kTables[] = {
    {"Jet3Categories", kJet3, "Categories", "CategoryName", "Description"},
    {"Jet3Customers", kJet3, "Customers", "CustomerID", "CompanyName"},
    {"Jet4DateTest", kJet4, "DateTest", "ShortTextCol", "LongTextCol"},
    {"Jet3Products", kJet3, "Products", "ProductName", "QuantityPerUnit"},
    {"Jet3OrderDetails", kJet3, "Order Details", "OrderID", "ProductID"},
    {"Jet3Employees", kJet3, "Employees", "LastName", "Notes"},
    {"Jet3Umsaetze", kJet3, "Umsätze", "ShipName", "shipaddress"},
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as
// TableCase.
void PrintTo(const TableCase& table, std::ostream* out) {
    *out << table.file << " " << table.table;
}

// Used to match field names as typed with those in the schema: "shipaddress" finds "ShipAddress".
// The cast to unsigned char is needed because tolower is undefined for negative values, which
// UTF-8 bytes from 0x80 up can be where char is signed.
std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Each test imports its table anew into its own folder, then collects the source's records and
// schema as the reference to compare with. A failed ASSERT in SetUp() keeps the test body from
// running on a half-filled fixture.
class ImportedTableTest : public testing::TestWithParam<TableCase> {
protected:
    void SetUp() override {
        const TableCase& table = GetParam();
        source_ = jetFixture(table.file);
        const RunResult result = importJet({source_, target_, "--table", table.table, "--title",
                                            table.title, "--content", table.content});
        ASSERT_TRUE(result.exitedWith(0)) << result.describe();
        printed_ = result.out;
        // The records and the schema are read from the source file and not from the target, so a
        // fault in the import cannot also appear in the expected values.
        exported_ = importjettest::exportTable(source_, table.table);
        schema_ = importjettest::schemaOf(source_, table.table);

        // The source's fields in the imported order: the title's, the content's, the rest.
        for (const char* named : {table.title, table.content}) {
            // The outer loop takes the title first, so order_[0] is its field and order_[1] the
            // content's. With source fields A, B, C, D, title C and content A, order_ is 2, 0 here
            // and 2, 0, 1, 3 after the last loop.
            for (std::size_t f = 0; f < schema_.size(); ++f) {
                if (lowerCase(schema_[f].name) == lowerCase(named)) {
                    order_.push_back(f);
                }
            }
        }
        // A misspelt or repeated field name gives another size. The loop below reads order_[0] and
        // order_[1], so it must not be reached then.
        ASSERT_EQ(order_.size(), 2u) << "the case names fields of its table";
        for (std::size_t f = 0; f < schema_.size(); ++f) {
            if (f != order_[0] && f != order_[1]) {
                order_.push_back(f);
            }
        }
    }

    // The name the imported table gives the field at that place.
    std::string importedName(std::size_t f) const {
        // f is a place in the imported table, not in the source. With order_ 2, 0, 1, 3 place 2
        // has the name of source field 1, while places 0 and 1 have their fixed names whatever the
        // source calls them.
        return f == 0 ? "题目" : f == 1 ? "内容" : schema_[order_[f]].name;
    }

    testsupport::TempDir dir_;
    // Members are initialised in the order of their declaration, so dir_ must stay above this
    // line.
    const std::string target_ = dir_.file("c.mdb");
    std::string source_;
    std::string printed_;
    importjettest::ExportedTable exported_;
    std::vector<importjettest::SchemaField> schema_;
    std::vector<std::size_t> order_;  // the source's field at each place of the imported table
};

// Names and sizes are asserted before anything is indexed by them: first the headers, then the
// number of records, then the fields of each record. Only after that are single values compared,
// with mismatch() deciding by Jet type what counts as equal.
TEST_P(ImportedTableTest, HoldsEveryFieldOfEveryRecordAsMdbExportPrintsIt) {
    const ImportedTable imported = readImported(target_);
    EXPECT_THAT(printed_, HasSubstr("中的表 " + std::string(GetParam().table) + " 的 " +
                                    std::to_string(exported_.records.size()) +
                                    " 条记录复制到新的笔记文件 " + target_ + "。"));

    // The two lists differ in order: schemaNames follows the source, as the export's header does,
    // and importedNames follows the imported table.
    std::vector<std::string> schemaNames;
    std::vector<std::string> importedNames;
    for (std::size_t f = 0; f < schema_.size(); ++f) {
        schemaNames.push_back(schema_[f].name);
        importedNames.push_back(importedName(f));
    }
    ASSERT_EQ(exported_.header, schemaNames);
    ASSERT_EQ(imported.names, importedNames);
    for (std::size_t f = 0; f < schema_.size(); ++f) {
        // declaredTypes is indexed by the imported place and schema_ by the source's, so order_
        // leads from one to the other.
        const auto& field = schema_[order_[f]];
        EXPECT_EQ(imported.declaredTypes[f], expectedDeclaredType(field.type))
            << field.name << " is " << field.type;
    }

    // Records are paired by position, rowid order on one side and export order on the other, so
    // equal counts are needed before the loop reads both.
    ASSERT_EQ(imported.records.size(), exported_.records.size());
    int failures = 0;
    // The limit keeps a fault that hits a whole column from flooding the output. It is looked at
    // between records, so the record that reaches 20 is still reported to its end.
    for (std::size_t r = 0; r < exported_.records.size() && failures < 20; ++r) {
        // A short export record would make the inner loop read past its end.
        ASSERT_EQ(exported_.records[r].size(), schema_.size()) << "export record " << r + 1;
        for (std::size_t f = 0; f < schema_.size(); ++f) {
            // The same value stands at place source in the export and at place f in the import.
            const std::size_t source = order_[f];
            if (const auto problem = mismatch(schema_[source].type, exported_.records[r][source],
                                              imported.records[r][f])) {
                ADD_FAILURE() << "record " << r + 1 << ", field " << schema_[source].name << ": "
                              << *problem;
                ++failures;
            }
        }
    }
}

// The converted file keeps the count of its notes as newdb's files do: it opens at once, even
// write-protected, and the counter goes on counting what other programs write.
TEST_P(ImportedTableTest, KeepsTheCountOfItsNotesAsNewdbsFilesDo) {
    using Rows = std::vector<std::vector<std::optional<std::string>>>;
    testsupport::SqliteFile file(target_);
    const std::string records = std::to_string(exported_.records.size());
    // The counter table must hold exactly one row, with the number of exported records, before
    // anything else is written.
    EXPECT_EQ(file.query("SELECT n FROM c_count"), (Rows{{records}}));
    // The whole text of the triggers is compared with what the store generates, so a trigger that
    // differs in wording fails too. Ordering by name makes the result independent of the order in
    // which they were created.
    EXPECT_EQ(
        file.query("SELECT sql FROM sqlite_schema WHERE type = 'trigger' ORDER BY name"),
        (Rows{{store::rowCounterDeleteTrigger()}, {store::rowCounterInsertTrigger("rowid")}}));
    // This insert bypasses the store, so only the trigger can raise the counter. DEFAULT VALUES
    // names no column and therefore works for every sample table.
    file.exec("INSERT INTO c DEFAULT VALUES");
    // The expected "1" is SQL's true, not a count. For Customers, with 91 records, n and count(*)
    // must both be 92 by now.
    EXPECT_EQ(file.query("SELECT n = (SELECT count(*) FROM c) FROM c_count"), (Rows{{"1"}}));
}

// The store opens the result as a notes table, with every value as imported.
TEST_P(ImportedTableTest, OpensInTheStoreWithItsFirstAndLastRecords) {
    // The table works through the database object, so it is declared after it and destroyed before
    // it. The file is opened first, then the table in it.
    store::Database ado;
    store::NoteTable table1(ado);
    ado.open(target_);
    table1.open();
    ASSERT_EQ(table1.count(), static_cast<int>(exported_.records.size()));
    ASSERT_EQ(table1.fields().size(), schema_.size());

    // Checks how the store reads the declared types: a sized text becomes FixedText with its size,
    // a memo LongText, and the remaining types Other.
    for (std::size_t f = 0; f < schema_.size(); ++f) {
        const std::string& type = schema_[order_[f]].type;
        const store::Field& field = table1.fields()[f];
        EXPECT_EQ(field.name, importedName(f));
        if (type.starts_with("Text (")) {
            EXPECT_EQ(field.kind, store::FieldKind::FixedText) << field.name;
            // stoi stops at the closing bracket, so "Text (10)" leaves "10)" and gives 10.
            EXPECT_EQ(field.size, std::stoi(type.substr(6))) << field.name;
        } else if (type.starts_with("Memo")) {
            EXPECT_EQ(field.kind, store::FieldKind::LongText) << field.name;
        } else {
            EXPECT_EQ(field.kind, store::FieldKind::Other) << field.name;
        }
    }

    // Fields whose text in the store is what mdb-export prints: texts, integers and dates.
    const auto expectRecord = [&](const importjettest::ExportRecord& record, const char* which) {
        for (std::size_t f = 0; f < schema_.size(); ++f) {
            const std::size_t source = order_[f];
            const std::string& type = schema_[source].type;
            // ends_with("Integer") covers both "Integer" and "Long Integer". Types left out here,
            // such as Currency and Single, can differ in representation from the export, and their
            // values are checked by the SQLite comparison above.
            const bool comparable =
                type.starts_with("Text") || type.starts_with("Memo") || type.ends_with("Integer") ||
                type == "Boolean" ||
                (type == "DateTime" && record[source].text != kExportCannotPrintDate);
            if (comparable) {
                EXPECT_EQ(table1.fieldText(static_cast<int>(f)), record[source].text)
                    << which << " record, field " << schema_[source].name;
            }
        }
    };
    // expectRecord() reads the store's current record, so the move has to come before it. front()
    // and back() need at least one record, so an empty table cannot be listed in kTables as this
    // test stands.
    table1.first();
    expectRecord(exported_.records.front(), "first");
    table1.last();
    expectRecord(exported_.records.back(), "last");
}

// The case's own name ends the test's name, as in Jet3Categories, so one table can be selected
// with a filter.
INSTANTIATE_TEST_SUITE_P(JetSamples, ImportedTableTest, testing::ValuesIn(kTables),
                         [](const auto& named) { return std::string(named.param.testName); });

// mismatch() can check only the year of such dates, because the export has no usable text for
// them; here the full values are compared.
TEST(ImportJetDates, KeepsTheDatesBefore1900AndIn9999ThatMdbExportCannotPrint) {
    testsupport::TempDir dir;
    const std::string target = dir.file("c.mdb");
    const RunResult result = importJet({jetFixture(kJet4), target, "--table", "DateTest", "--title",
                                        "ShortTextCol", "--content", "LongTextCol"});
    ASSERT_TRUE(result.exitedWith(0)) << result.describe();

    // The records say which dates they hold ("Year 9999", "Pre-1900 years", "Pre-1000
    // years"); Jet stores them as days since 1899-12-30: 2958101; -728, -363, 2; -463126,
    // -462760, -462395.
    using Row = std::vector<std::optional<std::string>>;
    testsupport::SqliteFile file(target);
    // Day 2 after 1899-12-30 is 1900-01-01, day -363 is 1899-01-01, and day -728 is 365 days
    // before that, 1898-01-01. Years below 1000 are expected with four digits, as 0632, the form
    // SQLite's date functions read.
    EXPECT_EQ(file.query("SELECT DateTimeCol, DateCol, TimeCol FROM c WHERE IDCol BETWEEN 2 AND 4 "
                         "ORDER BY IDCol"),
              (std::vector<Row>{
                  {"9999-01-01 00:00:00", "9999-01-01 00:00:00", "9999-01-01 00:00:00"},
                  {"1898-01-01 00:00:00", "1899-01-01 00:00:00", "1900-01-01 00:00:00"},
                  {"0632-01-01 00:00:00", "0633-01-01 00:00:00", "0634-01-01 00:00:00"},
              }));
}

// Without records the import must still succeed, report a count of 0 and leave a table c that has
// its columns.
TEST(ImportJetTables, CopiesAnEmptyTable) {
    testsupport::TempDir dir;
    const std::string target = dir.file("c.mdb");
    const RunResult result = importJet({jetFixture(kJet3), target, "--table", "MSysIMEXColumns",
                                        "--title", "FieldName", "--content", "DataType"});
    ASSERT_TRUE(result.exitedWith(0)) << result.describe();
    EXPECT_THAT(result.out, HasSubstr(" 的 0 条记录复制到"));

    testsupport::SqliteFile file(target);
    EXPECT_EQ(file.query("SELECT count(*) FROM c"),
              (std::vector<std::vector<std::optional<std::string>>>{{"0"}}));
    // The columns have to come from the table's definition, since there is no record to take them
    // from.
    EXPECT_EQ(file.query("SELECT count(*) FROM pragma_table_info('c')"),
              (std::vector<std::vector<std::optional<std::string>>>{{"8"}}));
}

TEST(ImportJetTables, FindsTheTableWhateverItsLetterCase) {
    testsupport::TempDir dir;
    const RunResult result =
        importJet({jetFixture(kJet3), dir.file("c.mdb"), "--table", "customers", "--title",
                   "CustomerID", "--content", "CompanyName"});
    ASSERT_TRUE(result.exitedWith(0)) << result.describe();
    // The message gives the name as the file spells it, "Customers", not as it was typed.
    EXPECT_THAT(result.out, HasSubstr("中的表 Customers 的 91 条记录复制到"));
}

// On a terminal import-jet tells how far the copy is; into a pipe it prints what it always
// printed. The terminal is the one `script` gives the command it runs.
TEST(ImportJetProgress, ShownOnATerminalOnly) {
    testsupport::TempDir dir;
    // script takes the command as one string and gives it to a shell, so the paths are quoted to
    // keep spaces from splitting them.
    const std::string command = std::string("'") + IMPORT_JET_PATH + "' '" + jetFixture(kJet3) +
                                "' '" + dir.file("c.mdb") +
                                "' --table Customers --title CustomerID --content CompanyName";
    // The e in -qec makes script return the command's own exit status; without it a failed import
    // could still look like a success. The typescript file is not wanted, so it goes to /dev/null,
    // and the output is taken from script itself.
    const RunResult onTerminal = importjettest::run("script", {"-qec", command, "/dev/null"});
    ASSERT_TRUE(onTerminal.exitedWith(0)) << onTerminal.describe();
    EXPECT_THAT(onTerminal.out, HasSubstr("正在复制记录：91 / 91"));
    EXPECT_THAT(onTerminal.out, HasSubstr("中的表 Customers 的 91 条记录复制到"));

    // A target that exists is refused, so the second run needs a name of its own.
    const RunResult intoPipe = importJet(customersAsNotes(dir.file("again.mdb")));
    ASSERT_TRUE(intoPipe.exitedWith(0)) << intoPipe.describe();
    // StartsWith rules out anything printed before the final message, control characters included.
    EXPECT_THAT(intoPipe.out, StartsWith("已把 "));
    EXPECT_THAT(intoPipe.out, HasSubstr("中的表 Customers 的 91 条记录复制到"));
    EXPECT_THAT(intoPipe.out, Not(HasSubstr("正在复制")));
}

// The city of customer FOLKO (its CustomerID, imported as the title), "Bräcke" in the Jet 3
// file's code page.
std::string folkoCity(const std::string& target) {
    // The city is looked up by the imported title. A NULL and a missing record each give a text of
    // their own, so a failed comparison shows which of them happened.
    testsupport::SqliteFile file(target);
    const auto rows = file.query("SELECT City FROM c WHERE 题目 = 'FOLKO'");
    return rows.size() == 1 ? rows[0].at(0).value_or("(NULL)") : "(no such record)";
}

TEST(ImportJetCharset, Jet3TextArrivesAsUtf8WhateverTheEnvironmentSays) {
    testsupport::TempDir dir;
    const std::string target = dir.file("c.mdb");
    // libmdb reads these two to choose its converters; import-jet must not follow them.
    const Environment misleading{{{"MDBICONV", "ISO-8859-1"}, {"MDB_JET3_CHARSET", "CP437"}}, {}};
    // Following the first variable would give the letter as the single byte E4, and following the
    // second would turn it into another letter; either would break the comparison with the UTF-8
    // bytes C3 A4.
    const RunResult result = importJet(customersAsNotes(target), misleading);
    ASSERT_TRUE(result.exitedWith(0)) << result.describe();
    // The literal is split because a hex escape takes every hex digit that follows it, and the "c"
    // of "cke" is one.
    EXPECT_EQ(folkoCity(target),
              "Br\xC3\xA4"
              "cke");

    // The table's name goes through the same conversion as the field texts. It is found only if
    // the name read from the file becomes the UTF-8 given on the command line, in spite of the
    // environment.
    const RunResult named =
        importJet({jetFixture(kJet3), dir.file("u.mdb"), "--table", "Ums\xC3\xA4tze", "--title",
                   "ShipName", "--content", "ShipAddress"},
                  misleading);
    EXPECT_TRUE(named.exitedWith(0)) << named.describe();
}

TEST(ImportJetCharset, CharsetOptionReplacesTheCodePageTheHeaderNames) {
    testsupport::TempDir dir;
    const std::string target = dir.file("c.mdb");
    // The option must be obeyed where the environment variable was not. The Greek letter is CE A3
    // in UTF-8, so those bytes show that CP437 was really used.
    const RunResult result = importJet(customersAsNotes(target, {"--charset", "CP437"}));
    ASSERT_TRUE(result.exitedWith(0)) << result.describe();
    // Byte E4 is "ä" in CP1252 and "Σ" in CP437.
    EXPECT_EQ(folkoCity(target),
              "Br\xCE\xA3"
              "cke");
}

// Errors: each names the problem, exits non-zero and leaves the folder as it was.
struct ErrorCase {
    // Ends the GoogleTest name, so it must be unique and without spaces or punctuation.
    const char* testName;
    // Prepares the folder and returns the arguments.
    std::function<std::vector<std::string>(const testsupport::TempDir&)> arguments;
    // 1 when the command was understood but the import is refused, 2 when the command line itself
    // is wrong and the usage text follows.
    int exitCode;
    // Each part must occur somewhere in the error output. The parts leave out the temporary
    // folder's path, which differs on every run.
    std::vector<std::string> messageParts;
    // Text that must not occur; an empty string means there is nothing to check.
    std::string absentFromMessage;
};

// A picture of the folder, name by name, that can be compared before and after a run. A file
// counts with its bytes, a link with its target, and anything else only by being there; subfolders
// are not entered.
std::map<std::string, std::string> folderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : importjettest::folderEntries(folder)) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        // Links are handled first because is_regular_file follows them. A link that now led
        // elsewhere, or one whose target had been created, could otherwise be misread as a file.
        if (std::filesystem::is_symlink(path)) {
            contents[name] = "link to " + std::filesystem::read_symlink(path).string();
            continue;
        }
        // A FIFO is never read: reading it would wait for a writer.
        if (!std::filesystem::is_regular_file(path)) {
            contents[name] = "not a regular file";
            continue;
        }
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        contents[name] = bytes.str();
    }
    return contents;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before
// import-jet is started on the file.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The functions run inside the test, on its own empty folder, and may create files there before
// they return the arguments. The cases go from the source file through tables, fields, target and
// charset to mistakes in the command line.
const ErrorCase kErrors[] = {
    {"SourceMissing",
     [](const auto& dir) {
         // Neither file is created, so the missing source is the first thing to be found.
         return std::vector<std::string>{dir.file("old.mdb"), dir.file("c.mdb")};
     },
     1,
     {"old.mdb 不存在。"},
     ""},
    {"SourceIsAFolder",
     [](const auto& dir) {
         return std::vector<std::string>{dir.path().string(), dir.file("c.mdb")};
     },
     1,
     {"是文件夹，不是数据库文件"},
     ""},
    // Opening a FIFO to read it waits for a writer, for ever.
    {"SourceIsAFifo",
     [](const auto& dir) {
         if (::mkfifo(dir.file("old.mdb").c_str(), 0600) != 0) {
             throw std::runtime_error("cannot make a FIFO");
         }
         return std::vector<std::string>{dir.file("old.mdb"), dir.file("c.mdb")};
     },
     1,
     {"old.mdb 是FIFO（命名管道），不是数据库文件"},
     ""},
    {"SourceIsACharacterDevice",
     [](const auto& dir) {
         // The link leads to a device that yields zeros without end, so the kind of file must be
         // checked through the link and before reading.
         std::filesystem::create_symlink("/dev/zero", dir.file("old.mdb"));
         return std::vector<std::string>{dir.file("old.mdb"), dir.file("c.mdb")};
     },
     1,
     {"old.mdb 是字符设备，不是数据库文件"},
     ""},
    {"SourceIsNotAJetFile",
     [](const auto& dir) {
         // A Jet header carries the signature "Standard Jet DB", so the first word alone must not
         // make this file pass as one.
         writeFile(dir.file("old.mdb"), "Standard notes, but not a database\n");
         return std::vector<std::string>{dir.file("old.mdb"), dir.file("c.mdb")};
     },
     1,
     {"old.mdb 不是 Access/Jet 数据库。"},
     ""},
    {"SourceIsSqliteAlready",
     [](const auto& dir) {
         // A real notes file gets a message of its own, because it needs no conversion.
         testsupport::makeNotesFile(dir.file("old.mdb"), {{"0123", "text"}});
         return std::vector<std::string>{dir.file("old.mdb"), dir.file("c.mdb")};
     },
     1,
     {"old.mdb 不是 Access/Jet 数据库，而已经是 SQLite 数据库：程序可以直接打开它"},
     ""},
    {"NoTableC",
     [](const auto& dir) {
         // Without --table the table looked for is c. The separators around the names show that
         // each is listed whole, and the system table MSysObjects must not be offered to the user.
         return std::vector<std::string>{jetFixture(kJet3), dir.file("c.mdb")};
     },
     1,
     {"中没有表 c；其中的表有：Order Details、", "、Customers、",
      "、Ums\xC3\xA4tze（用 --table 表名 选择其中一个）。"},
     "MSysObjects"},
    {"NoSuchTableNamed",
     [](const auto& dir) {
         // The bracket right after DateTest shows that the list ends there: it is the only table
         // offered.
         return std::vector<std::string>{jetFixture(kJet4), dir.file("c.mdb"), "--table", "Notes"};
     },
     1,
     {"中没有表 Notes；其中的表有：DateTest（"},
     ""},
    {"TableOfOneField",
     [](const auto& dir) {
         // A system table can still be named outright, though the list of tables leaves such
         // tables out.
         return std::vector<std::string>{jetFixture(kJet3), dir.file("c.mdb"), "--table",
                                         "MSysModules"};
     },
     1,
     {"中的表 MSysModules 只有 1 个字段，笔记表至少要有两个（题目和内容）。"},
     ""},
    // The program could not open it: imported only when the user says which fields to read.
    {"TableWithoutNoteFields",
     [](const auto& dir) { return customers(dir.file("c.mdb"), {}); },
     1,
     {"northwind-jet3.mdb 中的表 Customers 没有字段 题目 和 内容，",
      "它的字段是：CustomerID、CompanyName、ContactName、",
      "；请用 --title 字段 --content 字段 指出存放题目和内容的字段。"},
     ""},
    {"TitleFieldMissing",
     [](const auto& dir) {
         // The content field is right, so the message has to single out --title and the name given
         // with it.
         return customers(dir.file("c.mdb"), {"--title", "Topic", "--content", "CompanyName"});
     },
     1,
     {"--title Topic：", "中的表 Customers 没有这个字段；它的字段是：CustomerID、"},
     ""},
    {"ContentNotNamed",
     [](const auto& dir) {
         // With one option given, the other field is still looked for under its default name,
         // which this table does not have.
         return customers(dir.file("c.mdb"), {"--title", "CompanyName"});
     },
     1,
     {"中的表 Customers 没有字段 内容；它的字段是：CustomerID、",
      "；请用 --content 字段 指出要作为“内容”导入的字段。"},
     ""},
    {"TitleAndContentTheSameField",
     [](const auto& dir) {
         // Field names match in any letter case, so the two spellings mean one field. Comparing
         // the typed words alone would miss that.
         return customers(dir.file("c.mdb"),
                          {"--title", "CompanyName", "--content", "companyname"});
     },
     1,
     {"--title 和 --content 指的是同一个字段：", "中的表 Customers 的 CompanyName；"},
     ""},
    {"TargetExists",
     [](const auto& dir) {
         // These bytes are part of the snapshot taken before the run, so overwriting the file
         // would fail the last comparison of the test.
         writeFile(dir.file("c.mdb"), "precious");
         return customersAsNotes(dir.file("c.mdb"));
     },
     1,
     {"c.mdb 已经存在，没有改动它。"},
     ""},
    {"TargetIsADanglingLink",
     [](const auto& dir) {
         // A check that follows links would call this target absent, and writing through the link
         // would create elsewhere.mdb.
         std::filesystem::create_symlink(dir.file("elsewhere.mdb"), dir.file("c.mdb"));
         return customersAsNotes(dir.file("c.mdb"));
     },
     1,
     {"c.mdb 已经存在"},
     ""},
    {"TargetFolderMissing",
     [](const auto& dir) { return customersAsNotes(dir.file("none/c.mdb")); },
     1,
     {"无法在 ", "none 中新建文件：没有这个文件或文件夹。"},
     ""},
    {"UnknownCharset",
     [](const auto& dir) {
         return customersAsNotes(dir.file("c.mdb"), {"--charset", "NO-SUCH-SET"});
     },
     1,
     {"不认识的字符集 NO-SUCH-SET（iconv -l 列出所有字符集）"},
     ""},
    {"CharsetForJet4",
     [](const auto& dir) {
         // Jet 4 stores its text as Unicode, so there is no code page for the option to replace.
         return std::vector<std::string>{jetFixture(kJet4), dir.file("c.mdb"), "--table",
                                         "DateTest",        "--charset",       "CP1252"};
     },
     1,
     {"--charset 只适用于 Jet 3 文件；"},
     ""},
    {"UsageWithoutArguments",
     [](const auto&) { return std::vector<std::string>{}; },
     2,
     {"需要给出源文件和目标文件。", "用法：import-jet 源文件.mdb 目标文件.mdb"},
     ""},
    {"UsageWithOneFile",
     [](const auto&) { return std::vector<std::string>{jetFixture(kJet3)}; },
     2,
     {"需要给出源文件和目标文件。", "用法："},
     ""},
    {"UsageWithThreeFiles",
     [](const auto& dir) {
         return std::vector<std::string>{jetFixture(kJet3), dir.file("c.mdb"), dir.file("d.mdb")};
     },
     2,
     {"文件太多：", "d.mdb。", "用法："},
     ""},
    {"UsageWithUnknownOption",
     [](const auto& dir) {
         return std::vector<std::string>{jetFixture(kJet3), dir.file("c.mdb"), "--force"};
     },
     2,
     {"不认识的选项 --force。", "用法："},
     ""},
    {"UsageWithTableWithoutName",
     [](const auto& dir) {
         // The option is the last word, so no value can follow it.
         return std::vector<std::string>{jetFixture(kJet3), dir.file("c.mdb"), "--table"};
     },
     2,
     {"--table 后面缺少取值。", "用法："},
     ""},
    {"UsageWithAnEmptyFieldName",
     [](const auto& dir) { return customersAsNotes(dir.file("c.mdb"), {"--content="}); },
     2,
     {"--content 后面缺少名字。", "用法："},
     ""},
};

// Prints the case's name in place of the raw bytes of its strings and function.
void PrintTo(const ErrorCase& error, std::ostream* out) {
    *out << error.testName;
}

class ImportJetErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ImportJetErrorTest, NamesTheProblemAndLeavesTheFolderAsItWas) {
    const ErrorCase& error = GetParam();
    testsupport::TempDir dir;
    // This call creates the files the case needs, so it has to come before the snapshot; otherwise
    // they would count as changes made by import-jet.
    const std::vector<std::string> arguments = error.arguments(dir);
    const auto before = folderContents(dir.path().string());

    const RunResult result = importJet(arguments);

    EXPECT_TRUE(result.exitedWith(error.exitCode)) << result.describe();
    EXPECT_THAT(result.err, StartsWith("import-jet："));
    for (const std::string& part : error.messageParts) {
        EXPECT_THAT(result.err, HasSubstr(part));
    }
    // Every text contains the empty string, so without this condition the check would fail for
    // each case that forbids nothing.
    if (!error.absentFromMessage.empty()) {
        EXPECT_THAT(result.err, testing::Not(HasSubstr(error.absentFromMessage)));
    }
    // An error belongs in the error output alone, so a script that reads the normal output gets
    // nothing.
    EXPECT_EQ(result.out, "");
    // Equality covers both directions: no partial target or temporary file was added, and nothing
    // that was there has been changed or removed.
    EXPECT_EQ(folderContents(dir.path().string()), before);
}

INSTANTIATE_TEST_SUITE_P(Errors, ImportJetErrorTest, testing::ValuesIn(kErrors),
                         [](const auto& named) { return std::string(named.param.testName); });

}  // namespace
