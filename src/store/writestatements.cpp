/*
 * Caches prepared write statements under short text keys: a letter for the kind, plus the assigned
 * fields where the SQL depends on them. Each public method looks its key up and, on a miss, has
 * the schema build the SQL and add() prepare it.
 */
#include "writestatements.h"

#include "tableschema.h"

namespace store {

namespace {

std::string keyOf(char kind, const std::vector<int>& assigned) {
    // Fields {1, 12} of an insert give "I1,12,"; without the commas {1, 12} and {11, 2} would
    // share a key. Order counts, as it sets the parameter order.
    std::string key(1, kind);
    for (const int field : assigned) {
        key += std::to_string(field) + ",";
    }
    return key;
}

}  // namespace

Statement& WriteStatements::insert(const std::vector<int>& assigned) {
    std::string key = keyOf('I', assigned);
    Statement* found = cached(key);
    return found != nullptr ? *found : add(std::move(key), schema_.insert(assigned));
}

Statement& WriteStatements::update(const std::vector<int>& assigned) {
    std::string key = keyOf('U', assigned);
    Statement* found = cached(key);
    return found != nullptr ? *found : add(std::move(key), schema_.update(assigned));
}

Statement& WriteStatements::insertWithRowid() {
    Statement* found = cached("R");
    return found != nullptr ? *found : add("R", schema_.insertWithRowid());
}

Statement& WriteStatements::deleteRow() {
    Statement* found = cached("D");
    return found != nullptr ? *found : add("D", schema_.deleteRow());
}

Statement* WriteStatements::cached(const std::string& key) {
    for (auto& [cachedKey, statement] : statements_) {
        if (cachedKey == key) {
            return statement.get();
        }
    }
    return nullptr;
}

Statement& WriteStatements::add(std::string key, const std::string& sql) {
    // The statement lives on the heap, so references handed out earlier survive the vector's
    // growth. If preparing throws, nothing is cached and the next call tries again.
    statements_.emplace_back(std::move(key), std::make_unique<Statement>(db_, sql));
    return *statements_.back().second;
}

}  // namespace store
