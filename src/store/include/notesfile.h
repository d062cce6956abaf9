// What a notes file is: table c, with the note's title and content in two fields of these
// names, wherever they stand among its fields, and the counter of its notes that the file
// keeps. The store and the tools name the table, the fields and the counter's parts through
// these, in SQL and in the words of failures alike; a field is found by its name (as SQLite
// compares names: letter case aside for ASCII letters). The tests make their files from the schema
// here but spell the names out in their own SQL, so that a wrong name here cannot pass unseen.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace store {

inline constexpr std::string_view kTableName = "c";

struct NoteField {
    std::string_view name;
};

inline constexpr NoteField kTitleField{"题目"};
inline constexpr NoteField kContentField{"内容"};

// SQLite's names for a row's rowid, in the order they are used: a field of table c named like
// one of them takes that one over, and rows are addressed by the first one left.
inline constexpr std::array<std::string_view, 3> kRowidNames = {"rowid", "_rowid_", "oid"};

// The characters a title takes in the table as newdb makes it.
inline constexpr int kTitleCharacters = 50;

// The table as newdb makes it: both fields with text affinity, so a title such as "0123" stays
// text; a title of kTitleCharacters characters, a content of any length.
inline std::string createNotesTable() {
    return "CREATE TABLE " + std::string(kTableName) + " (\"" + std::string(kTitleField.name) +
           "\" VARCHAR(" + std::to_string(kTitleCharacters) + "), \"" +
           std::string(kContentField.name) + "\" TEXT)";
}

// The number of notes, kept in the notes file itself: table c_count holds it and two triggers
// on table c keep it right through every insert and delete, by this program or any other that
// writes the file through SQLite. With it a file of a million notes opens without reading every
// note to count them. Made here for a file whose table c exists, counting the rows it holds. A
// new row counts unless it replaces one with the same rowid (a rowid given as -1 always counts,
// as SQLite shows a rowid it is about to choose as -1). The triggers name the rowid by the
// alias that table c does not shadow with a field of its own: `rowid` unless it has a field of
// that name.
// Beside the count the counter keeps the file's stamp, a random number drawn when the counter
// is made, which tells this file from another copied over it in place (a copy of another file
// has another stamp; SQLite tells a copy of an older state of this one by its change counter).
// A counter made before it has the count alone.
inline constexpr std::string_view kRowCounterTable = "c_count";
inline constexpr std::string_view kFileStampField = "stamp";
inline constexpr std::string_view kRowCounterInsertTrigger = "c_count_insert";
inline constexpr std::string_view kRowCounterDeleteTrigger = "c_count_delete";

// Each trigger as the file keeps it in sqlite_schema.
inline std::string rowCounterInsertTrigger(std::string_view rowid) {
    const std::string id(rowid);
    const std::string table(kTableName);
    return "CREATE TRIGGER " + std::string(kRowCounterInsertTrigger) + " BEFORE INSERT ON " +
           table + "\n    WHEN NEW." + id + " = -1 OR NOT EXISTS (SELECT 1 FROM " + table +
           " WHERE " + id + " = NEW." + id + ")\n    BEGIN UPDATE " +
           std::string(kRowCounterTable) + " SET n = n + 1; END";
}
inline std::string rowCounterDeleteTrigger() {
    return "CREATE TRIGGER " + std::string(kRowCounterDeleteTrigger) + " AFTER DELETE ON " +
           std::string(kTableName) + "\n    BEGIN UPDATE " + std::string(kRowCounterTable) +
           " SET n = n - 1; END";
}

// The counter's count as it is, and the count it must be.
inline std::string selectRowCounter() {
    return "SELECT n, typeof(n) FROM " + std::string(kRowCounterTable);
}
inline std::string recountRowCounter() {
    return "UPDATE " + std::string(kRowCounterTable) + " SET n = (SELECT count(*) FROM " +
           std::string(kTableName) + ")";
}

inline std::string createRowCounter(std::string_view rowid = "rowid") {
    const std::string counter(kRowCounterTable);
    return "CREATE TABLE " + counter + " (n INTEGER NOT NULL, " + std::string(kFileStampField) +
           " INTEGER);\nINSERT INTO " + counter + " (n, " + std::string(kFileStampField) +
           ") SELECT count(*), random() FROM " + std::string(kTableName) + ";\n" +
           rowCounterInsertTrigger(rowid) + ";\n" + rowCounterDeleteTrigger() + ";\n";
}

}  // namespace store
