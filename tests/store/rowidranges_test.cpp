// The search's scan split into ranges of rowids read at once: the ranges cover exactly the
// rowids asked for, in order, and what several readers find is what one reading in order
// would find first.
#include "rowidranges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "casename.h"

namespace {

using store::FirstInOrder;
using store::RowidRange;

constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

struct SplitCase {
    const char* name;
    std::int64_t from;
    std::int64_t last;
    std::size_t count;
    std::size_t expectedRanges;
};

void PrintTo(const SplitCase& split, std::ostream* out) {
    *out << split.name;
}

class RowidRangesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(RowidRangesTest, CoverEveryRowidOnceInOrder) {
    const SplitCase& split = GetParam();
    const std::vector<RowidRange> ranges = store::rowidRanges(split.from, split.last, split.count);
    ASSERT_EQ(ranges.size(), split.expectedRanges);
    EXPECT_EQ(ranges.front().first, split.from);
    EXPECT_EQ(ranges.back().last, split.last);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_LE(ranges[i].first, ranges[i].last) << "range " << i;
        if (i > 0) {
            EXPECT_EQ(static_cast<std::uint64_t>(ranges[i].first),
                      static_cast<std::uint64_t>(ranges[i - 1].last) + 1)
                << "range " << i << " does not start where the one before ends";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, RowidRangesTest,
                         testing::Values(SplitCase{"OneRowid", 7, 7, 16, 1},
                                         SplitCase{"FewerRowidsThanRanges", 1, 5, 16, 5},
                                         SplitCase{"EvenSplit", 1, 1000, 10, 10},
                                         // Widths rounded up: nine rowids in threes.
                                         SplitCase{"UnevenSplit", 0, 8, 4, 3},
                                         SplitCase{"NoRangeAskedFor", 1, 100, 0, 1},
                                         SplitCase{"NegativeRowids", -1000, -1, 7, 7},
                                         SplitCase{"EveryRowidThereIs", kLeast, kMost, 240, 240},
                                         SplitCase{"UpToTheLargest", kMost - 3, kMost, 2, 2}),
                         testsupport::CaseName());

TEST(FirstInOrderTest, AMatchStandsOnlyWithoutOneInARangeBefore) {
    FirstInOrder search(5);
    for (std::size_t range = 0; range < 4; ++range) {
        ASSERT_EQ(search.take(), range);
    }
    // Range 2's reader finds first in time, while ranges 0, 1 and 3 are still being read.
    search.found(2, 300);
    EXPECT_FALSE(search.outrun(0));
    EXPECT_FALSE(search.outrun(1));
    EXPECT_TRUE(search.outrun(3));
    EXPECT_EQ(search.take(), std::nullopt) << "range 4 comes after a match";
    search.found(1, 150);
    EXPECT_TRUE(search.outrun(2));
    EXPECT_FALSE(search.outrun(0));
    // Range 3's reader reports before it looks again: its match comes too late.
    search.found(3, 420);
    EXPECT_EQ(search.first(), 150);
}

TEST(FirstInOrderTest, NoMatchFindsNothingAndAFailureStopsEveryReader) {
    FirstInOrder quiet(2);
    EXPECT_EQ(quiet.take(), 0u);
    EXPECT_EQ(quiet.take(), 1u);
    EXPECT_EQ(quiet.take(), std::nullopt);
    EXPECT_EQ(quiet.first(), std::nullopt);

    FirstInOrder failing(3);
    ASSERT_EQ(failing.take(), 0u);
    failing.giveUp();
    EXPECT_TRUE(failing.outrun(0));
    EXPECT_EQ(failing.take(), std::nullopt);
}

}  // namespace
