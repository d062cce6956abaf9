// The statements that write: a pending record's, one for each set of assigned fields it meets,
// and the delete of one record; a change and a delete act only on a record as it was shown, and
// the lookup of such a record wherever it is now; and the reads of some of a record's fields
// that a write takes and reads back beside a value of megabytes. Each is prepared the first
// time it is needed - which compiles the file's triggers, and fails as a write does when one
// cannot run - and kept for the connection's life.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "statement.h"

struct sqlite3;

namespace store {

struct TableSchema;

class WriteStatements {
public:
    WriteStatements(sqlite3* db, const TableSchema& schema) : db_(db), schema_(schema) {}

    // INSERT of a new record with these fields as parameters, in order.
    Statement& insert(const std::vector<int>& assigned);
    // UPDATE of the assigned fields where the checked ones hold what was shown: the assigned
    // fields' values, then the rowid, then the checked fields as shown, as parameters.
    Statement& updateShown(const std::vector<int>& assigned, const std::vector<int>& checked);
    // SELECT of these fields, in order, of the record with the rowid, the parameter.
    Statement& selectFields(const std::vector<int>& which);
    // DELETE of the record with the rowid, then every field as shown, as parameters.
    Statement& deleteShown();
    // SELECT of the first rowid of a record with every field as shown, as parameters.
    Statement& findShown();

    const TableSchema& schema() const noexcept { return schema_; }

private:
    Statement* cached(const std::string& key);
    Statement& add(std::string key, const std::string& sql);

    sqlite3* db_;
    const TableSchema& schema_;
    std::vector<std::pair<std::string, std::unique_ptr<Statement>>> statements_;
};

}  // namespace store
