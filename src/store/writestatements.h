// The statements that write a pending record, one for each set of assigned fields it meets,
// prepared the first time and kept for the connection's life.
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

private:
    Statement* cached(const std::string& key);
    Statement& add(std::string key, const std::string& sql);

    sqlite3* db_;
    const TableSchema& schema_;
    std::vector<std::pair<std::string, std::unique_ptr<Statement>>> statements_;
};

}  // namespace store
