#include "tableschema.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "database.h"
#include "notesfile.h"
#include "sqlnames.h"
#include "statement.h"
#include "storeerror.h"

namespace store {

namespace {

// The unsigned char matters: a byte above 127, as in a UTF-8 type name, would be a negative char,
// for which toupper is undefined.
std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

// SQLite's rules for a declared type's affinity, and the size in "VARCHAR(50)".
Field describeField(std::string name, std::string_view declaredType) {
    const std::string type = upper(declaredType);
    // INT is ruled out first because it wins in SQLite too: a type such as "CHARINT" has integer
    // affinity although it contains CHAR.
    const bool isText =
        type.find("INT") == std::string::npos &&
        (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
         type.find("TEXT") != std::string::npos);
    Field field{std::move(name), FieldKind::Other, 0};
    if (!isText) {
        return field;
    }
    // "VARCHAR(50)" gives 50 and so FixedText; "TEXT" has no parenthesis and "VARCHAR(MAX)" no
    // digits, so both give 0 and become LongText.
    const auto open = type.find('(');
    const int size = open == std::string::npos ? 0 : std::atoi(type.c_str() + open + 1);
    field.kind = size > 0 ? FieldKind::FixedText : FieldKind::LongText;
    field.size = size;
    return field;
}

std::string table() {
    return quotedIdentifier(kTableName);
}

// A table without the title's field or the content's is not a notes table: its fields named,
// so that the user sees what the file holds instead.
void requireNoteFields(const TableSchema& schema, const std::string& path) {
    std::vector<std::string> missing;
    for (const auto& [field, name] : {std::pair{schema.titleField, kTitleField.name},
                                      {schema.contentField, kContentField.name}}) {
        if (field < 0) {
            missing.emplace_back(name);
        }
    }
    if (missing.empty()) {
        return;
    }
    std::vector<std::string> present;
    for (const Field& field : schema.fields) {
        present.push_back(field.name);
    }
    throw StoreError(Failure::MissingNoteFields,
                     {.path = path, .names = std::move(missing), .otherNames = std::move(present)});
}

// The first of them that no field takes over: statements address rows by it.
std::string unshadowedRowid(const TableSchema& schema, const std::string& path) {
    for (const std::string_view name : kRowidNames) {
        if (schema.fieldIndex(name) < 0) {
            return std::string(name);
        }
    }
    throw StoreError(Failure::RowidsShadowed, {.path = path});
}

}  // namespace

TableSchema TableSchema::read(Database& database) {
    sqlite3* db = database.handle();
    const std::string& path = database.path();

    // Asked before the columns, because a table that does not exist would simply list none and be
    // reported as lacking its fields. The filter on 'main' keeps a temporary table of the same
    // name from answering.
    Statement kind(db, "SELECT type, wr FROM pragma_table_list(?) WHERE schema = 'main'");
    kind.bind(1, kTableName);
    if (!kind.step()) {
        throw StoreError(Failure::NoNotesTable, {.path = path});
    }
    // The type may also be a view, a virtual table or a shadow table; the error carries the type
    // found, for the message.
    if (kind.text(0) != "table") {
        throw StoreError(Failure::NotATable, {.path = path, .name = std::string(kind.text(0))});
    }
    if (kind.int64(1) != 0) {
        throw StoreError(Failure::WithoutRowid, {.path = path});
    }

    TableSchema schema;
    // The order by cid makes a field's index its place among the columns listed, on which every
    // index used later rests.
    Statement columns(db, "SELECT name, type FROM pragma_table_info(?, 'main') ORDER BY cid");
    columns.bind(1, kTableName);
    while (columns.step()) {
        schema.fields.push_back(describeField(std::string(columns.text(0)), columns.text(1)));
    }
    schema.titleField = schema.fieldIndex(kTitleField.name);
    schema.contentField = schema.fieldIndex(kContentField.name);
    requireNoteFields(schema, path);
    schema.rowid = unshadowedRowid(schema, path);
    return schema;
}

int TableSchema::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& candidate = fields[i].name;
        // The lengths are compared first because the call looks at no more than name.size() bytes:
        // without this a field "titles" would match the name "title".
        if (candidate.size() == name.size() &&
            sqlite3_strnicmp(candidate.data(), name.data(), static_cast<int>(name.size())) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string TableSchema::selectRow() const {
    return selectFields(everyField());
}

// The result's columns follow the order of the list: {2, 0} gives the third field, then the first.
// The list must not be empty, since a SELECT needs at least one column.
std::string TableSchema::selectFields(const std::vector<int>& which) const {
    std::string names;
    for (const int field : which) {
        names += (names.empty() ? "" : ", ") +
                 quotedIdentifier(fields.at(static_cast<std::size_t>(field)).name);
    }
    return "SELECT " + names + " FROM " + table() + " WHERE " + rowid + " = ?";
}

std::string TableSchema::selectField(int field) const {
    return selectFields({field});
}

// A text cut to what a cell can show: a title of megabytes from another program is not
// handed whole to the grid, whose every repaint would lay it all out.
std::string TableSchema::gridText(const std::string& name) {
    // The name must come already quoted, as it goes into the SQL unchanged.
    return "substr(" + name + ", 1, " + std::to_string(kGridTextCharacters) + ")";
}

// Yields one expression for each field, in field order, so that column i of the result belongs to
// field i whatever its kind.
std::string TableSchema::selectGridRow() const {
    std::string grid;
    for (const Field& field : fields) {
        const std::string name = quotedIdentifier(field.name);
        grid += grid.empty() ? "" : ", ";
        switch (field.kind) {
            case FieldKind::LongText:
                // Tells only whether there is a text; the text itself never becomes part of the
                // result.
                grid += "CASE WHEN " + name + " IS NULL THEN NULL ELSE '' END";
                break;
            case FieldKind::Other:
                // Only a text goes through substr, which would turn a number into text; the ELSE
                // branch hands numbers and NULL on with their own type.
                grid += "CASE typeof(" + name + ") WHEN 'blob' THEN x'' WHEN 'text' THEN " +
                        gridText(name) + " ELSE " + name + " END";
                break;
            case FieldKind::FixedText:
                grid += "CASE typeof(" + name + ") WHEN 'text' THEN " + gridText(name) + " ELSE " +
                        name + " END";
                break;
        }
    }
    return "SELECT " + grid + " FROM " + table() + " WHERE " + rowid + " = ?";
}

// The comparison is a result column, not a condition, so a caller can tell a missing row (no
// result) from a different title (0). A NULL title compares as NULL.
std::string TableSchema::titleEquals() const {
    return "SELECT " + quotedIdentifier(fields.at(static_cast<std::size_t>(titleField)).name) +
           " = ? FROM " + table() + " WHERE " + rowid + " = ?";
}

std::string TableSchema::scanFieldBetween(int field) const {
    return "SELECT " + rowid + ", " +
           quotedIdentifier(fields.at(static_cast<std::size_t>(field)).name) + " FROM " + table() +
           " WHERE " + rowid + " BETWEEN ?1 AND ?2 ORDER BY " + rowid;
}

std::string TableSchema::lastRowid() const {
    return "SELECT max(" + rowid + ") FROM " + table();
}

// The lower bound comes first in both directions: BETWEEN matches nothing when ?1 is above ?2, and
// descending changes only the order of the rows.
std::string TableSchema::selectRowids(bool descending) const {
    return "SELECT " + rowid + " FROM " + table() + " WHERE " + rowid +
           " BETWEEN ? AND ? ORDER BY " + rowid + (descending ? " DESC" : "") + " LIMIT ?";
}

// The NULL column keeps the result two columns wide, so the rows can be read the same way with or
// without titles.
std::string TableSchema::selectAllRowids(bool withTitles) const {
    const std::string title =
        withTitles ? quotedIdentifier(fields.at(static_cast<std::size_t>(titleField)).name)
                   : "NULL";
    return "SELECT " + rowid + ", " + title + " FROM " + table() + " ORDER BY " + rowid;
}

std::string TableSchema::insert(const std::vector<int>& assigned) const {
    // SQLite's grammar has no empty column list, so a row without assigned fields needs this form
    // of its own.
    if (assigned.empty()) {
        return "INSERT OR ABORT INTO " + table() + " DEFAULT VALUES";
    }
    std::string names;
    std::string values;
    for (const int field : assigned) {
        names += (names.empty() ? "" : ", ") +
                 quotedIdentifier(fields.at(static_cast<std::size_t>(field)).name);
        values += values.empty() ? "?" : ", ?";
    }
    return "INSERT OR ABORT INTO " + table() + " (" + names + ") VALUES (" + values + ")";
}

std::vector<int> TableSchema::everyField() const {
    std::vector<int> every(fields.size());
    for (std::size_t i = 0; i < every.size(); ++i) {
        every[i] = static_cast<int>(i);
    }
    return every;
}

std::string TableSchema::holdsValues(int first) const {
    return holdsValues(everyField(), first);
}

// IS, unlike =, is true for two NULLs. The casts let a number match its text, such as 5 and '5',
// and the explicit BINARY collation overrides a NOCASE on the column, which would take "a" for
// "A". With first 2 and the fields {0, 3} the parameters are ?2 and ?3. An empty list gives an
// empty condition, which the caller must not join with AND.
std::string TableSchema::holdsValues(const std::vector<int>& which, int first) const {
    std::string condition;
    int parameter = first;
    for (const int field : which) {
        condition += (condition.empty() ? "" : " AND ") + std::string("CAST(") +
                     quotedIdentifier(fields.at(static_cast<std::size_t>(field)).name) +
                     " AS TEXT) IS CAST(?" + std::to_string(parameter++) +
                     " AS TEXT) COLLATE BINARY";
    }
    return condition;
}

// For assigned {1, 4} and checked {4}, ?1 and ?2 are the new values, ?3 is the rowid and ?4 the
// old value of field 4. A field in both lists thus has two parameters. At least one field must be
// assigned, as SET cannot be empty; with none checked the rowid alone decides.
std::string TableSchema::updateShown(const std::vector<int>& assigned,
                                     const std::vector<int>& checked) const {
    std::string assignments;
    int parameter = 1;
    for (const int field : assigned) {
        assignments += (assignments.empty() ? "" : ", ") +
                       quotedIdentifier(fields.at(static_cast<std::size_t>(field)).name) + " = ?" +
                       std::to_string(parameter++);
    }
    return "UPDATE OR ABORT " + table() + " SET " + assignments + " WHERE " + rowid + " = ?" +
           std::to_string(parameter) +
           (checked.empty() ? "" : " AND " + holdsValues(checked, parameter + 1));
}

// A row that has changed since it was shown matches nothing, so the statement succeeds and deletes
// no row; the count of changed rows tells the two apart.
std::string TableSchema::deleteShown() const {
    return "DELETE FROM " + table() + " WHERE " + rowid + " = ?1 AND " + holdsValues(2);
}

// Several rows may hold the same values; the order makes the answer the smallest rowid among them.
std::string TableSchema::findShown() const {
    return "SELECT " + rowid + " FROM " + table() + " WHERE " + holdsValues(1) + " ORDER BY " +
           rowid + " LIMIT 1";
}

// The rowids are picked in a subquery because SQLite takes a LIMIT on DELETE itself only when
// built with an option for it. A limit above the number of rows deletes them all.
std::string TableSchema::deleteFirstRows() const {
    return "DELETE FROM " + table() + " WHERE " + rowid + " IN (SELECT " + rowid + " FROM " +
           table() + " ORDER BY " + rowid + " LIMIT ?)";
}

std::string TableSchema::deleteEveryRow() const {
    return "DELETE FROM " + table();
}

}  // namespace store
