/*
 * Maps grid rows to rowids while holding only a read stretch at each end of the table. Lookups
 * first try those stretches, then fetch from the source to lengthen one of them, and when the
 * unread gap closes everything is joined into the head and the tail is emptied. A non-empty tail
 * therefore means rows are still unread. The count may change during any lookup that reads, so a
 * row number from before it may be out of date.
 */
#include "rowidlist.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace store {

void RowidList::reset(int count) {
    count_ = count;
    head_.clear();
    tail_.clear();
    countCorrected_ = false;
}

void RowidList::assign(std::vector<std::int64_t> rowids) {
    head_ = std::move(rowids);
    tail_.clear();
    count_ = static_cast<int>(head_.size());
}

std::optional<std::int64_t> RowidList::highestHeadRowid() const {
    return head_.empty() ? std::nullopt : std::optional(head_.back());
}

std::optional<std::int64_t> RowidList::lowestTailRowid() const {
    return tail_.empty() ? std::nullopt : std::optional(tail_.back());
}

// With count 10, three head rows and two tail rows, rows 3 to 7 are unread; row 9 is tail_[0] and
// row 8 is tail_[1].
std::optional<std::int64_t> RowidList::known(int row) const {
    if (row < 0 || row >= count_) {
        return std::nullopt;
    }
    if (row < unreadFirst()) {
        return head_[row];
    }
    if (row >= unreadEnd()) {
        return tail_[count_ - 1 - row];
    }
    return std::nullopt;
}

std::optional<std::int64_t> RowidList::at(int row, Source& source) {
    if (row < 0 || row >= count_) {
        return std::nullopt;
    }
    if (const auto rowid = known(row)) {
        return rowid;
    }
    // Compares the unread rows to cross from each side. With rows 3 to 7 unread, row 5 ties at 2
    // and extends the head; row 6 extends the tail.
    if (row - unreadFirst() <= unreadEnd() - 1 - row) {
        readHeadTo(row, source);
    } else {
        readTailTo(row, source);
    }
    // Looked up again because joining the ends may have lowered the count below this row.
    return known(row);
}

void RowidList::readHeadTo(int row, Source& source) {
    const int gap = unreadEnd() - unreadFirst();
    const int wanted = std::max(row - unreadFirst() + 1, kReadAhead);
    const auto above = highestHeadRowid();
    // The last stretch is read without a limit, so rows beyond the number counted turn up too.
    if (wanted >= gap) {
        joinEnds(source.between(above, lowestTailRowid(), false, std::nullopt));
        return;
    }
    std::vector<std::int64_t> rows = source.between(above, lowestTailRowid(), false, wanted);
    // A short answer means the source has nothing more between the ends, so these rows are the
    // whole middle.
    if (static_cast<int>(rows.size()) < wanted) {  // fewer rows are left than counted
        joinEnds(std::move(rows));
        return;
    }
    head_.insert(head_.end(), rows.begin(), rows.end());
}

void RowidList::readTailTo(int row, Source& source) {
    const int gap = unreadEnd() - unreadFirst();
    const int wanted = std::max(unreadEnd() - row, kReadAhead);
    const auto above = highestHeadRowid();
    if (wanted >= gap) {
        joinEnds(source.between(above, lowestTailRowid(), false, std::nullopt));
        return;
    }
    std::vector<std::int64_t> rows = source.between(above, lowestTailRowid(), true, wanted);
    if (static_cast<int>(rows.size()) < wanted) {
        // The rows came in descending order, but joinEnds() needs them ascending.
        std::reverse(rows.begin(), rows.end());
        joinEnds(std::move(rows));
        return;
    }
    // Descending order is already the tail's own order, so the rows are appended as they came.
    tail_.insert(tail_.end(), rows.begin(), rows.end());
}

// middle holds every row between the two ends, in order.
void RowidList::joinEnds(std::vector<std::int64_t> middle) {
    head_.reserve(head_.size() + middle.size() + tail_.size());
    head_.insert(head_.end(), middle.begin(), middle.end());
    head_.insert(head_.end(), tail_.rbegin(), tail_.rend());
    tail_.clear();
    const int found = static_cast<int>(head_.size());
    // If 10 rows were counted and 9 found, count_ becomes 9 and the flag waits for
    // takeCountCorrection().
    if (found != count_) {
        count_ = found;
        countCorrected_ = true;
    }
}

void RowidList::readAll(Source& source) {
    if (isComplete()) {
        return;
    }
    const auto above = highestHeadRowid();
    joinEnds(source.between(above, lowestTailRowid(), false, std::nullopt));
}

std::optional<int> RowidList::rowOf(std::int64_t rowid, Source& source) {
    if (const auto inHead = std::lower_bound(head_.begin(), head_.end(), rowid);
        inHead != head_.end() && *inHead == rowid) {
        return static_cast<int>(inHead - head_.begin());
    }
    if (const auto inTail = std::lower_bound(tail_.begin(), tail_.end(), rowid, std::greater{});
        inTail != tail_.end() && *inTail == rowid) {
        return count_ - 1 - static_cast<int>(inTail - tail_.begin());
    }
    const auto lowestTail = lowestTailRowid();
    // A rowid inside a stretch already read, but not found there, is not in the table.
    if (isComplete() || (!head_.empty() && rowid < head_.back()) ||
        (lowestTail && rowid > *lowestTail)) {
        return std::nullopt;
    }
    // The rowid lies between the ends: read the head on up to it.
    const auto above = highestHeadRowid();
    // The bound is exclusive, so one is added to include the rowid itself; at the highest value
    // that would overflow, and the bound is left open.
    const auto below =
        rowid == std::numeric_limits<std::int64_t>::max() ? std::nullopt : std::optional(rowid + 1);
    const std::vector<std::int64_t> rows = source.between(above, below, false, std::nullopt);
    if (unreadFirst() + static_cast<int>(rows.size()) >= unreadEnd()) {
        // As many rows as were counted, or more: only all of them tell which.
        readAll(source);
        const auto found = std::lower_bound(head_.begin(), head_.end(), rowid);
        return found != head_.end() && *found == rowid
                   ? std::optional(static_cast<int>(found - head_.begin()))
                   : std::nullopt;
    }
    // These rows follow the head without a gap, so they are kept even when the rowid is not among
    // them.
    head_.insert(head_.end(), rows.begin(), rows.end());
    return !rows.empty() && rows.back() == rowid ? std::optional(unreadFirst() - 1) : std::nullopt;
}

int RowidList::insertionRow(std::int64_t rowid, Source& source) {
    if (count_ == 0) {
        return 0;
    }
    const auto last = at(count_ - 1, source);
    if (!last) {  // the table held none
        // The failed lookup has lowered count_ to the rows found and completed the list, so this
        // second call ends at the zero check or finds its last row known.
        return insertionRow(rowid, source);
    }
    if (rowid > *last) {
        return count_;
    }
    readAll(source);
    // With rowids 2, 5 and 9, a new 7 goes to row 2, ahead of the 9.
    return static_cast<int>(std::lower_bound(head_.begin(), head_.end(), rowid) - head_.begin());
}

void RowidList::insert(int row, std::int64_t rowid) {
    if (row >= 0 && row <= unreadFirst()) {
        head_.insert(head_.begin() + row, rowid);
    } else if (row >= unreadEnd() && row <= count_) {
        // Tail positions count from the end: with count 10 and two tail rows, row 10 goes in at
        // the front and row 8 after both.
        tail_.insert(tail_.begin() + (count_ - row), rowid);
    } else {
        throw std::out_of_range("row " + std::to_string(row) + " is not beside the rows read");
    }
    ++count_;
}

void RowidList::erase(int row) {
    if (row >= 0 && row < unreadFirst()) {
        head_.erase(head_.begin() + row);
    } else if (row >= unreadEnd() && row < count_) {
        tail_.erase(tail_.begin() + (count_ - 1 - row));
    } else {
        throw std::out_of_range("row " + std::to_string(row) + " has not been read");
    }
    // Lowering the count is enough to renumber the tail, whose rows are reckoned from it.
    --count_;
}

bool RowidList::takeCountCorrection() noexcept {
    return std::exchange(countCorrected_, false);
}

}  // namespace store
