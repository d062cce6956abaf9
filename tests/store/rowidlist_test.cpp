// The row list over a table held in memory, which a test may change behind the list's back as
// another program changes the file.
#include "rowidlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>

namespace {

using store::RowidList;

// Checks RowidList against an in-memory table that answers its range queries and counts how much
// was read. The list is told only a row count at reset, then fetches rowids from either end as
// rows are asked for, until the two ends meet. The tests compare its answers with the table's own
// vector, and use the counters to show that it reads no more than needed. A test that inserts or
// erases through the list must change the vector in step, while a change to the vector alone plays
// the part of another program.
class TableSource final : public RowidList::Source {
public:
    // The rowids must come in ascending order: between() filters them without sorting.
    explicit TableSource(std::vector<std::int64_t> inOrder) : rowids(std::move(inOrder)) {}

    // Both bounds are exclusive, and a missing one leaves that side open. Of 10, 13, 16, 19,
    // asking above 10, descending, at most 2 gives 19, 16.
    std::vector<std::int64_t> between(std::optional<std::int64_t> above,
                                      std::optional<std::int64_t> below, bool descending,
                                      std::optional<int> limit) override {
        // Thrown before the counters change, so a failed read is not counted.
        if (failing) {
            throw std::runtime_error("the file is locked");
        }
        ++reads;
        std::vector<std::int64_t> found;
        std::copy_if(rowids.begin(), rowids.end(), std::back_inserter(found), [&](auto rowid) {
            return (!above || rowid > *above) && (!below || rowid < *below);
        });
        // Reversed before the cut to the limit, so a descending read keeps the highest rowids and
        // not the lowest.
        if (descending) {
            std::reverse(found.begin(), found.end());
        }
        if (limit && static_cast<int>(found.size()) > *limit) {
            found.resize(static_cast<std::size_t>(*limit));
        }
        rowsRead += static_cast<int>(found.size());
        return found;
    }

    std::vector<std::int64_t> rowids;  // in order
    bool failing = false;
    int reads = 0;
    int rowsRead = 0;
};

// Rowids with gaps, as deleting leaves them: 10, 13, 16, ...
std::vector<std::int64_t> spacedRowids(int count) {
    std::vector<std::int64_t> rowids(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Row 2 has rowid 16, for instance. A row and its rowid are never equal, so mixing up the
        // two shows at once, and the gaps leave room for rowids that do not exist yet.
        rowids[static_cast<std::size_t>(i)] = 10 + 3 * std::int64_t{i};
    }
    return rowids;
}

// Large enough for the middle rows to stay unread after a read at each end, which several tests
// below rely on.
constexpr int kRows = 10'000;

class RowidListTest : public testing::Test {
protected:
    RowidListTest() { list.reset(kRows); }

    TableSource table{spacedRowids(kRows)};
    RowidList list;
};

TEST_F(RowidListTest, ReadsOnlyNearTheRowsAskedForFromTheNearerEnd) {
    struct Case {
        int row;
        bool fromEnd;
    };
    for (const Case& test :
         {Case{0, false}, Case{kRows - 1, true}, Case{700, false}, Case{kRows - 800, true}}) {
        // A new list for each case, since rows already read for an earlier one would lower the
        // number counted.
        RowidList fresh;
        fresh.reset(kRows);
        table.rowsRead = 0;
        EXPECT_EQ(fresh.at(test.row, table), table.rowids[static_cast<std::size_t>(test.row)])
            << "row " << test.row;
        // Row 700 takes 701 rows from the start, and row 9200 takes 800 from the end. The last row
        // is at distance 1, but a read fetches at least kReadAhead rows.
        const int distance = test.fromEnd ? kRows - test.row : test.row + 1;
        EXPECT_EQ(table.rowsRead, std::max(distance, RowidList::kReadAhead)) << "row " << test.row;
        EXPECT_FALSE(fresh.isComplete());
    }
}

TEST_F(RowidListTest, EveryRowAgreesWithTheTableInAnyOrderOfAsking) {
    // A fixed seed, so that a failing order of questions can be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyRow(0, kRows - 1);
    for (int i = 0; i < 2000; ++i) {
        const int row = anyRow(random);
        ASSERT_EQ(list.at(row, table), table.rowids[static_cast<std::size_t>(row)]) << row;
    }
    // Asks for every row once more, as the random questions may have missed some; after this the
    // list must be complete.
    for (int row = 0; row < kRows; ++row) {
        ASSERT_EQ(list.at(row, table), table.rowids[static_cast<std::size_t>(row)]) << row;
    }
    EXPECT_TRUE(list.isComplete());
    EXPECT_FALSE(list.takeCountCorrection());
    EXPECT_LE(table.rowsRead, kRows);  // no row is read twice
}

TEST_F(RowidListTest, OutsideTheTableThereIsNoRow) {
    EXPECT_EQ(list.at(-1, table), std::nullopt);
    EXPECT_EQ(list.at(kRows, table), std::nullopt);
    EXPECT_EQ(table.reads, 0);
}

TEST_F(RowidListTest, AFailedReadLeavesTheListAsItWas) {
    list.at(0, table);
    table.failing = true;
    EXPECT_THROW(list.at(kRows / 2, table), std::runtime_error);
    table.failing = false;
    // The same question succeeds once the source works again, and row 1, read before the failure,
    // is still in place.
    EXPECT_EQ(list.at(kRows / 2, table), table.rowids[kRows / 2]);
    EXPECT_EQ(list.at(1, table), table.rowids[1]);
}

// Another program changes the rows not yet read; the list finds it out when its ends meet.
TEST_F(RowidListTest, RowsChangedInThePartNotReadCorrectTheCount) {
    struct Case {
        const char* what;
        int deleted;  // from the middle; negative: added there
    };
    for (const Case& test : {Case{"deleted", 40}, Case{"added", -25}, Case{"all deleted", kRows}}) {
        SCOPED_TRACE(test.what);
        TableSource changing(spacedRowids(kRows));
        RowidList rows;
        rows.reset(kRows);
        // Reads a stretch at each end and leaves the middle unread; the change below falls into
        // that middle.
        rows.at(0, changing);
        rows.at(kRows - 1, changing);
        std::vector<std::int64_t>& ids = changing.rowids;
        if (test.deleted == kRows) {
            ids.clear();
        } else if (test.deleted > 0) {
            ids.erase(ids.begin() + kRows / 2, ids.begin() + kRows / 2 + test.deleted);
        } else {
            // Rowids 3 apart leave room between them.
            const std::vector<std::int64_t> before = ids;
            for (int i = 0; i < -test.deleted; ++i) {
                // Row 2000 has rowid 6010, so the first one added is 6011. The values come from
                // the copy because the positions in ids shift with each insert.
                const std::int64_t between = before[static_cast<std::size_t>(2000 + i)] + 1;
                ids.insert(std::lower_bound(ids.begin(), ids.end(), between), between);
            }
        }
        std::vector<std::int64_t> seen;
        // Runs to the old count. Where rows were deleted, the questions past the corrected end
        // give no rowid and are skipped.
        for (int row = 0; row < kRows; ++row) {
            if (const auto rowid = rows.at(row, changing)) {
                seen.push_back(*rowid);
            }
        }
        EXPECT_TRUE(rows.takeCountCorrection());
        EXPECT_FALSE(rows.takeCountCorrection()) << "told once";
        // The rows read before the change keep their rowids, and between them lie the rows
        // the table holds there now.
        const std::vector<std::int64_t> original = spacedRowids(kRows);
        const std::int64_t headEnd = original[RowidList::kReadAhead - 1];
        const std::int64_t tailStart = original[kRows - RowidList::kReadAhead];
        const auto between = std::count_if(ids.begin(), ids.end(), [&](std::int64_t rowid) {
            return rowid > headEnd && rowid < tailStart;
        });
        // That is 9960 with 40 deleted and 10025 with 25 added. With all deleted, the rows read at
        // the two ends still count, although the table is empty.
        EXPECT_EQ(rows.count(), 2 * RowidList::kReadAhead + between);
        EXPECT_TRUE(rows.isComplete());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
}

TEST_F(RowidListTest, FindsTheRowOfARowidReadingOnlyUpToIt) {
    // Reads the end first, so the search below has to tell the rows held there from those it must
    // still fetch from the start.
    list.at(kRows - 1, table);
    table.rowsRead = 0;
    EXPECT_EQ(list.rowOf(table.rowids[3000], table), 3000);
    EXPECT_EQ(table.rowsRead, 3001);
    EXPECT_EQ(list.rowOf(table.rowids[kRows - 2], table), kRows - 2);
    // Rowids 9011 and 9009 both fall into gaps around row 3000, which has 9010. The first lies
    // just past the rows read from the start, the second between two of them.
    EXPECT_EQ(list.rowOf(table.rowids[3000] + 1, table), std::nullopt) << "no such rowid";
    EXPECT_EQ(list.rowOf(table.rowids[3000] - 1, table), std::nullopt) << "among the rows read";
    for (const int row : {0, 2999, 3001, 5000, kRows - 1}) {
        EXPECT_EQ(list.at(row, table), table.rowids[static_cast<std::size_t>(row)]);
    }
}

TEST_F(RowidListTest, NewRowsGoWhereTheirRowidsBelong) {
    list.at(0, table);
    table.rowsRead = 0;
    const std::int64_t pastTheLast = table.rowids.back() + 1;
    const int atEnd = list.insertionRow(pastTheLast, table);
    EXPECT_EQ(atEnd, kRows);
    EXPECT_LE(table.rowsRead, RowidList::kReadAhead) << "only the last rows are read";
    // The list does not notice the table's new row by itself: it has to be told the row and the
    // rowid, and the vector gets the same change.
    list.insert(atEnd, pastTheLast);
    table.rowids.push_back(pastTheLast);

    // Row 5000 has rowid 15010, so 15011 belongs directly after it, at row 5001, in a part of the
    // table not read so far.
    const std::int64_t reused = table.rowids[5000] + 1;  // a rowid given back, as after a delete
    const int inside = list.insertionRow(reused, table);
    EXPECT_EQ(inside, 5001);
    list.insert(inside, reused);
    table.rowids.insert(table.rowids.begin() + inside, reused);

    ASSERT_EQ(list.count(), kRows + 2);
    for (int row = 0; row < list.count(); ++row) {
        ASSERT_EQ(list.at(row, table), table.rowids[static_cast<std::size_t>(row)]) << row;
    }
}

TEST_F(RowidListTest, InsertsAndErasesAtEitherEndKeepEveryRowInPlace) {
    list.at(0, table);
    list.at(kRows - 1, table);
    std::vector<std::int64_t>& ids = table.rowids;
    list.erase(kRows - 1);  // the last
    ids.pop_back();
    list.erase(3);
    ids.erase(ids.begin() + 3);
    list.insert(list.count(), 1'000'000);
    ids.push_back(1'000'000);
    // Counted from the end, this row is among those read there, and it checks that erasing inside
    // that stretch keeps the rows on both sides in place.
    list.erase(list.count() - 100);
    ids.erase(ids.end() - 100);
    // The middle row was never read, so the list refuses to erase or insert there, and the count
    // check below shows that the refusals changed nothing.
    EXPECT_THROW(list.erase(kRows / 2), std::out_of_range) << "a row not read";
    EXPECT_THROW(list.insert(kRows / 2, 1), std::out_of_range);
    ASSERT_EQ(list.count(), static_cast<int>(ids.size()));
    for (int row = 0; row < list.count(); ++row) {
        ASSERT_EQ(list.at(row, table), ids[static_cast<std::size_t>(row)]) << row;
    }
    // Changes made through the list itself adjust its count directly and are not reported as a
    // correction.
    EXPECT_FALSE(list.takeCountCorrection());
}

TEST(RowidListSmallTest, ATableSmallerThanOneReadIsReadWholeAtOnce) {
    TableSource table(spacedRowids(30));
    RowidList list;
    list.reset(30);
    // Asks for the last row, yet the single read brings in all 30, so the list is complete without
    // a second read to make the ends meet.
    EXPECT_EQ(list.at(29, table), table.rowids.back());
    EXPECT_EQ(table.reads, 1);
    EXPECT_TRUE(list.isComplete());
    EXPECT_FALSE(list.takeCountCorrection());
}

}  // namespace
