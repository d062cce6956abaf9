// Beside each row, a hash of that note's title as this program last wrote or read it, so that
// finding a title asks the database about the few rows whose hash matches instead of reading
// every title. It is loaded by one pass over the table, which also reads every rowid: so it
// describes exactly the rows of a complete row list, one hash a row. It may be used only while
// that holds (matches()); every change the table makes to its rows while it is loaded is made
// here as well, and any other change of the rows drops it, to be loaded again when needed.
//
// Whatever it is told, it reads and writes only inside its own hashes: a change at a row it
// does not have shows it no longer describes the rows, and drops it; a candidate is looked for
// only among the rows it has.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace store {

class RowidList;

class TitleIndex {
public:
    static std::uint32_t hash(std::string_view title);

    // True when it holds a hash for every row of the list and the list is complete.
    bool matches(const RowidList& rows) const;
    // Takes the hashes of every row's title, in row order, from one pass over the table that
    // gave the row list every rowid.
    void load(std::vector<std::uint32_t> hashes) { hashes_ = std::move(hashes); }
    void drop() { hashes_.reset(); }

    // The first row at or after from whose title may be the given one; none after the last,
    // and none while it is not loaded.
    std::optional<int> candidate(std::uint32_t titleHash, int from) const;

    // The table's own changes of its rows, made here too while the index is loaded.
    void inserted(int row, std::uint32_t titleHash);
    void changed(int row, std::uint32_t titleHash);
    void removed(int row);
    void clear();

private:
    // True when row is one of the first `places` places; otherwise the index no longer
    // describes the rows it is told of, and drops itself.
    bool within(int row, std::size_t places);

    std::optional<std::vector<std::uint32_t>> hashes_;
};

}  // namespace store
