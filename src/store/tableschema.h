// The shape of table c as the file declares it, read and checked when the table opens: a
// table (not a view) with rowids that a name can address, a title field and a content field,
// found by their names; each field's kind; and the SQL the table's statements are made of,
// every name quoted. Reading fails with a StoreError naming the file and what is wrong with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "field.h"

namespace store {

class Database;

struct TableSchema {
    std::vector<Field> fields;
    // The fields holding the title and the content, found by their names.
    int titleField = -1;
    int contentField = -1;
    // The name by which every statement addresses a row's rowid: the first of SQLite's
    // rowid, _rowid_ and oid that no field of the table takes for itself. A table whose fields
    // take all three is refused.
    std::string rowid = "rowid";

    static TableSchema read(Database& database);

    // Index of the named field (SQLite's case rule for ASCII letters), or -1.
    int fieldIndex(std::string_view name) const;

    // Every field of the row with rowid ?1.
    std::string selectRow() const;
    // The given fields, in their order, of the row with rowid ?1.
    std::string selectFields(const std::vector<int>& which) const;
    // One field of the row with rowid ?1.
    std::string selectField(int field) const;
    // The grid's view of that row: a long text only as '' or NULL (present or not), binary
    // data as an empty blob, any other text cut to its first kGridTextCharacters characters.
    std::string selectGridRow() const;
    static constexpr int kGridTextCharacters = 256;
    // Whether the title of the row with rowid ?2 equals ?1.
    std::string titleEquals() const;
    // The rowid and one field of every row with a rowid from ?1 to ?2, in rowid order.
    std::string scanFieldBetween(int field) const;
    // The largest rowid, NULL when there is no row.
    std::string lastRowid() const;
    // Rowids between ?1 and ?2, in either order, at most ?3 of them (-1: all).
    std::string selectRowids(bool descending) const;
    // Every rowid in order, with the title beside it when asked for (NULL otherwise).
    std::string selectAllRowids(bool withTitles) const;
    // A new row with the given fields, as parameters in their order; DEFAULT VALUES for none.
    // The insert and the update abort on a conflict whatever clause the table's constraints
    // name: a REPLACE would delete another note unseen, an IGNORE drop the write unsaid.
    std::string insert(const std::vector<int>& assigned) const;
    // The assigned fields of the row whose rowid is the parameter after them and whose checked
    // fields hold the values of the parameters after that, as they were shown: another
    // program's value in a field the change does not write stays.
    std::string updateShown(const std::vector<int>& assigned,
                            const std::vector<int>& checked) const;
    // The row with rowid ?1 whose fields hold the values of the parameters from ?2 on.
    std::string deleteShown() const;
    // The first rowid of a row whose fields hold the values of the parameters ?1 on.
    std::string findShown() const;
    // The first ?1 rows in rowid order.
    std::string deleteFirstRows() const;
    // Every row.
    std::string deleteEveryRow() const;

private:
    // Every field's index, in order.
    std::vector<int> everyField() const;
    // Every field holds the value of its parameter, from ?first on: byte for byte, NULL for
    // NULL, whatever the field's type and collation.
    std::string holdsValues(int first) const;
    static std::string gridText(const std::string& name);
    // The same for the given fields.
    std::string holdsValues(const std::vector<int>& which, int first) const;
};

}  // namespace store
