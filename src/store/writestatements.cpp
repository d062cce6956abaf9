/*
 * Finds or prepares the statement for a given shape of write, keyed by its kind and its field
 * indexes. The keys hold no names, so an entry fits only the schema it was prepared from.
 */
#include "writestatements.h"

#include "tableschema.h"

namespace store {

namespace {

// An update of {1, 4} checking {4} gets the key "U1,4,C4,". The comma after each number keeps {1,
// 2} apart from {12}.
std::string keyOf(char kind, const std::vector<int>& assigned) {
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

Statement& WriteStatements::updateShown(const std::vector<int>& assigned,
                                        const std::vector<int>& checked) {
    std::string key = keyOf('U', assigned) + keyOf('C', checked);
    Statement* found = cached(key);
    return found != nullptr ? *found : add(std::move(key), schema_.updateShown(assigned, checked));
}

Statement& WriteStatements::selectFields(const std::vector<int>& which) {
    std::string key = keyOf('S', which);
    Statement* found = cached(key);
    return found != nullptr ? *found : add(std::move(key), schema_.selectFields(which));
}

Statement& WriteStatements::deleteShown() {
    Statement* found = cached("D");
    return found != nullptr ? *found : add("D", schema_.deleteShown());
}

Statement& WriteStatements::findShown() {
    Statement* found = cached("F");
    return found != nullptr ? *found : add("F", schema_.findShown());
}

Statement* WriteStatements::cached(const std::string& key) {
    for (auto& [cachedKey, statement] : statements_) {
        if (cachedKey == key) {
            return statement.get();
        }
    }
    return nullptr;
}

// The statement lives behind a unique_ptr, so references handed out earlier stay valid when the
// vector grows. It is constructed before the entry is added, so if preparing it throws, nothing is
// cached and the next call tries again.
Statement& WriteStatements::add(std::string key, const std::string& sql) {
    statements_.emplace_back(std::move(key), std::make_unique<Statement>(db_, sql));
    return *statements_.back().second;
}

}  // namespace store
