// The search's scan split so that several connections can read at once: rowids from one to
// another cut into ranges in their order, and the ranges handed out in that order to whoever
// reads next. What the readers find together is what one reading in rowid order finds first: a
// range's match stands only when no range before it has one, and no range after a match is
// begun. Rowids are split by value, so a table whose rowids are far apart gets ranges with few
// rows or none; that costs time, never the order.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace store {

struct RowidRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    friend bool operator==(const RowidRange&, const RowidRange&) = default;
};

// At most `count` ranges of nearly equal width, together exactly from..last (from <= last).
std::vector<RowidRange> rowidRanges(std::int64_t from, std::int64_t last, std::size_t count);

// The ranges' shared state while readers on several threads read them.
class FirstInOrder {
public:
    explicit FirstInOrder(std::size_t ranges);

    // The next range to read; none once every range is handed out, a range before it has a
    // match, or reading was given up.
    std::optional<std::size_t> take();
    // True when a range before this one has a match, or reading was given up: the rest of
    // this one is of no use.
    bool outrun(std::size_t range) const;
    // A match in the range, its first: each range is reported by its one reader.
    void found(std::size_t range, std::int64_t rowid);
    // A reader failed: the others stop at their next look.
    void giveUp();

    // Once every reader has ended: the first match in rowid order.
    std::optional<std::int64_t> first() const;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::vector<std::optional<std::int64_t>> matches_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> firstMatching_{kNone};
    std::atomic<bool> givenUp_{false};
};

}  // namespace store
