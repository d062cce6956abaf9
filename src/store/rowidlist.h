// The rowids of table c in rowid order, so that row k of the grid is the note with the k-th
// rowid. The list starts from the number of rows alone and reads rowids only where they are
// asked for, from whichever end is nearer: a million notes open with their first rows, Ctrl+End
// reads the last ones, and the rows between are read when the cursor or the grid gets there.
//
// What is read is checked against the count once both ends meet: when another program has
// added or deleted rows in the part not yet read, the list takes the rows it found and says
// so through takeCountCorrection(). Failures to read are the source's StoreErrors; the list
// is unchanged by a read that fails.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace store {

class RowidList {
public:
    // Rows read at least at a time, so that moving down a page at a time reads rarely.
    static constexpr int kReadAhead = 512;
    // The most rows the list holds, as the windows' grid does: Qt's views count rows in an int.
    static constexpr std::int64_t kMostRows = std::numeric_limits<int>::max();

    // Where the rowids come from: those between two rowids (either bound may be open), in
    // ascending or descending order, at most limit of them (no limit when absent).
    class Source {
    public:
        virtual ~Source() = default;
        virtual std::vector<std::int64_t> between(std::optional<std::int64_t> above,
                                                  std::optional<std::int64_t> below,
                                                  bool descending, std::optional<int> limit) = 0;
    };

    // Nothing read yet of a table of count rows.
    void reset(int count);
    // Every rowid, in order.
    void assign(std::vector<std::int64_t> rowids);

    int count() const noexcept { return count_; }
    bool isComplete() const noexcept { return static_cast<int>(head_.size()) == count_; }

    // Rowid of row 0 <= row < count(), read from the source when not yet known. After a
    // count correction the row may no longer exist: then none.
    std::optional<std::int64_t> at(int row, Source& source);
    // The row of a rowid, reading the rows before it that are not yet known; none when the
    // table has no such row.
    std::optional<int> rowOf(std::int64_t rowid, Source& source);
    // Where a row with a new rowid goes. A rowid past the last one, as SQLite gives a new row,
    // goes at the end; any other needs every rowid read.
    int insertionRow(std::int64_t rowid, Source& source);
    void readAll(Source& source);

    // A new row at row, which must be among the rows read or right beside them, as
    // insertionRow() gives it. Throws std::out_of_range otherwise.
    void insert(int row, std::int64_t rowid);
    // Row must have been read.
    void erase(int row);

    // True once after reading found another count than the one the list was given.
    bool takeCountCorrection() noexcept;

private:
    int unreadFirst() const noexcept { return static_cast<int>(head_.size()); }
    int unreadEnd() const noexcept { return count_ - static_cast<int>(tail_.size()); }
    std::optional<std::int64_t> highestHeadRowid() const;
    std::optional<std::int64_t> lowestTailRowid() const;
    std::optional<std::int64_t> known(int row) const;
    void readHeadTo(int row, Source& source);
    void readTailTo(int row, Source& source);
    void joinEnds(std::vector<std::int64_t> middle);

    int count_ = 0;
    std::vector<std::int64_t> head_;  // rows 0, 1, ... in order
    std::vector<std::int64_t> tail_;  // rows count-1, count-2, ... : from the end backwards
    bool countCorrected_ = false;
};

}  // namespace store
