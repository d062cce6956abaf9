// What a notes file is: table c, with the note's title and content in two fields of these
// names, wherever they stand among its fields, and the counter of its notes that the file
// keeps. Every part of the program names the table and the two fields through these; a field
// is found by its name (as SQLite compares names: letter case aside for ASCII letters).
#pragma once

#include <string>
#include <string_view>

namespace store {

inline constexpr std::string_view kTableName = "c";

struct NoteField {
    std::string_view name;
};

inline constexpr NoteField kTitleField{"题目"};
inline constexpr NoteField kContentField{"内容"};

// The table as newdb makes it: both fields with text affinity, so a title such as "0123" stays
// text; a title of 50 characters, a content of any length.
inline constexpr std::string_view kCreateNotesTable =
    R"sql(CREATE TABLE c ("题目" VARCHAR(50), "内容" TEXT))sql";

// The number of notes, kept in the notes file itself: table c_count holds it and two triggers
// on table c keep it right through every insert and delete, by this program or any other that
// writes the file through SQLite. With it a file of a million notes opens without reading every
// note to count them. Made here for a file whose table c exists, counting the rows it holds. A
// new row counts unless it replaces one with the same rowid (a rowid given as -1 always counts,
// as SQLite shows a rowid it is about to choose as -1). The triggers name the rowid by the
// alias that table c does not shadow with a field of its own: `rowid` unless it has a field of
// that name.
inline constexpr std::string_view kRowCounterTable = "c_count";
inline constexpr std::string_view kRowCounterInsertTrigger = "c_count_insert";
inline constexpr std::string_view kRowCounterDeleteTrigger = "c_count_delete";

// Each trigger as the file keeps it in sqlite_schema.
inline std::string rowCounterInsertTrigger(std::string_view rowid) {
    const std::string id(rowid);
    return "CREATE TRIGGER c_count_insert BEFORE INSERT ON c\n"
           "    WHEN NEW." +
           id + " = -1 OR NOT EXISTS (SELECT 1 FROM c WHERE " + id + " = NEW." + id +
           ")\n"
           "    BEGIN UPDATE c_count SET n = n + 1; END";
}
inline std::string rowCounterDeleteTrigger() {
    return "CREATE TRIGGER c_count_delete AFTER DELETE ON c\n"
           "    BEGIN UPDATE c_count SET n = n - 1; END";
}

inline std::string createRowCounter(std::string_view rowid = "rowid") {
    return "CREATE TABLE c_count (n INTEGER NOT NULL);\n"
           "INSERT INTO c_count (n) SELECT count(*) FROM c;\n" +
           rowCounterInsertTrigger(rowid) + ";\n" + rowCounterDeleteTrigger() + ";\n";
}

}  // namespace store
