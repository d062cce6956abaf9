/*
 * Cuts a span of rowids into ranges and lets several readers agree on the first match without a
 * lock. Readers draw range numbers from one atomic counter and report matches into a slot for each
 * range, while a second atomic keeps the lowest range that matched.
 */
#include "rowidranges.h"

#include <algorithm>

namespace store {

std::vector<RowidRange> rowidRanges(std::int64_t from, std::int64_t last, std::size_t count) {
    // As unsigned: the span may reach from the most negative rowid to the most positive.
    const std::uint64_t span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(from);
    // With every rowid in the span, span + 1 would wrap to 0 and leave the clamp below an upper
    // bound under its lower one.
    const std::uint64_t values = span == UINT64_MAX ? span : span + 1;
    const std::uint64_t ranges = std::clamp<std::uint64_t>(count, 1, values);
    // The number of values over the ranges, rounded up.
    const std::uint64_t width = span / ranges + 1;
    // For 1..10 in 3 ranges, span is 9 and width 4: 1..4, 5..8, 9..10.
    std::vector<RowidRange> result;
    result.reserve(static_cast<std::size_t>(ranges));
    for (std::uint64_t start = 0;;) {
        const std::uint64_t end = span - start < width ? span : start + width - 1;
        result.push_back({static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + start),
                          static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + end)});
        if (end == span) {
            return result;
        }
        start = end + 1;
    }
}

FirstInOrder::FirstInOrder(std::size_t ranges) : matches_(ranges) {}

std::optional<std::size_t> FirstInOrder::take() {
    const std::size_t range = next_.fetch_add(1);
    if (range >= matches_.size() || outrun(range)) {
        return std::nullopt;
    }
    return range;
}

bool FirstInOrder::outrun(std::size_t range) const {
    return givenUp_.load() || firstMatching_.load() < range;
}

void FirstInOrder::found(std::size_t range, std::int64_t rowid) {
    // Stored before the exchange publishes the range, so whoever loads that range from
    // firstMatching_ finds its rowid here.
    matches_[range] = rowid;
    std::size_t first = firstMatching_.load();
    // A failed exchange reloads `first`, so the loop ends once a lower range is recorded.
    while (range < first && !firstMatching_.compare_exchange_weak(first, range)) {
    }
}

void FirstInOrder::giveUp() {
    givenUp_.store(true);
}

std::optional<std::int64_t> FirstInOrder::first() const {
    const std::size_t range = firstMatching_.load();
    return range == kNone ? std::nullopt : matches_[range];
}

}  // namespace store
