/*
 * Feeds the row list from table c, either a stretch at a time or whole. Stretches reuse two
 * prepared statements, one for each direction, which are reset after each reading; the full pass
 * prepares its own. The database and the schema are held by reference and must outlive the source.
 */
#include "rowsource.h"

#include <limits>

#include "database.h"
#include "rowidlist.h"
#include "storeerror.h"
#include "tableschema.h"
#include "titleindex.h"

namespace store {

RowSource::RowSource(Database& database, const TableSchema& schema)
    : database_(database),
      schema_(schema),
      ascending_(database.handle(), schema.selectRowids(false)),
      descending_(database.handle(), schema.selectRowids(true)) {}

std::vector<std::int64_t> RowSource::between(std::optional<std::int64_t> above,
                                             std::optional<std::int64_t> below, bool descending,
                                             std::optional<int> limit) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    // Nothing lies beyond these ends, and the + 1 or - 1 below would overflow.
    if ((above && *above == highest) || (below && *below == lowest)) {
        return {};
    }
    Statement& rows = descending ? descending_ : ascending_;
    ResetGuard reset(rows);
    // The bounds given are exclusive and those bound are inclusive: above 10 and below 20 reads 11
    // to 19.
    rows.bind(1, above ? *above + 1 : lowest);
    rows.bind(2, below ? *below - 1 : highest);
    // SQLite takes a negative LIMIT as none.
    rows.bind(3, std::int64_t{limit.value_or(-1)});
    std::vector<std::int64_t> rowids;
    while (rows.step()) {
        rowids.push_back(rows.int64(0));
    }
    return rowids;
}

std::vector<std::int64_t> RowSource::all(std::vector<std::uint32_t>* titleHashes) {
    Statement rows(database_.handle(), schema_.selectAllRowids(titleHashes != nullptr));
    std::vector<std::int64_t> rowids;
    while (rows.step()) {
        // Looked at before adding, so exactly kMostRows rows pass and one more throws.
        if (static_cast<std::int64_t>(rowids.size()) == RowidList::kMostRows) {
            throw StoreError(Failure::TooManyNotes,
                             {.path = database_.path(), .number = RowidList::kMostRows});
        }
        rowids.push_back(rows.int64(0));
        if (titleHashes != nullptr) {
            // Appended in step with the rowids: the hashes match them by index only if the vector
            // came in empty.
            titleHashes->push_back(TitleIndex::hash(rows.bytes(1)));
        }
    }
    return rowids;
}

}  // namespace store
