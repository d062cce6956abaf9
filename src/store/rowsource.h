// Where the row list gets its rowids: two statements over table c, prepared once, reading the
// rowids between two others from either end. Also the one pass that reads every rowid, with
// each title's hash beside it when asked for. Failures are StoreErrors.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rowidlist.h"
#include "statement.h"

namespace store {

class Database;
struct TableSchema;

class RowSource final : public RowidList::Source {
public:
    RowSource(Database& database, const TableSchema& schema);

    std::vector<std::int64_t> between(std::optional<std::int64_t> above,
                                      std::optional<std::int64_t> below, bool descending,
                                      std::optional<int> limit) override;

    // Every rowid in order, in one pass; with titleHashes, the hash of each row's title too.
    std::vector<std::int64_t> all(std::vector<std::uint32_t>* titleHashes);

private:
    Database& database_;
    const TableSchema& schema_;
    Statement ascending_;
    Statement descending_;
};

}  // namespace store
