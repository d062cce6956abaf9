// The statements that write: a pending record's, one for each set of assigned fields it meets,
// the write-back of a record another program deleted, and the delete of one record. Each is
// prepared the first time it is needed - which compiles the file's triggers, and fails as a
// write does when one cannot run - and kept for the connection's life.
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
    // UPDATE of these fields, then the rowid, as parameters.
    Statement& update(const std::vector<int>& assigned);
    // INSERT of a record with its rowid, then every field, as parameters.
    Statement& insertWithRowid();
    // DELETE of the record with the rowid given as the parameter.
    Statement& deleteRow();

private:
    Statement* cached(const std::string& key);
    Statement& add(std::string key, const std::string& sql);

    sqlite3* db_;
    const TableSchema& schema_;
    std::vector<std::pair<std::string, std::unique_ptr<Statement>>> statements_;
};

}  // namespace store
