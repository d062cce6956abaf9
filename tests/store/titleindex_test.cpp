// The title index: it finds the rows whose title may be the one looked for and follows the
// table's own changes; told of a row it does not have - as when it was left loaded after
// another program's commit - it drops itself rather than reach outside its hashes.
#include "titleindex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "casename.h"
#include "database.h"
#include "rowidlist.h"
#include "rowsource.h"
#include "sqlitefile.h"
#include "tableschema.h"
#include "tempdir.h"

namespace {

using store::TitleIndex;
using testsupport::PrintTo;

const std::uint32_t kA = TitleIndex::hash("a");
const std::uint32_t kB = TitleIndex::hash("b");
const std::uint32_t kC = TitleIndex::hash("c");
const std::uint32_t kNew = TitleIndex::hash("new");

// An index loaded from a file of three notes titled a, b and c.
class TitleIndexTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::makeNotesFile(dir.file("c.mdb"), {{"a", "1"}, {"b", "2"}, {"c", "3"}});
        ado.open(dir.file("c.mdb"));
        schema = store::TableSchema::read(ado);
        source.emplace(ado, schema);
        load();
    }
    // One pass over the table, as the table makes it: the rows take the rowids, the index
    // the hashes.
    void load() {
        std::vector<std::uint32_t> hashes;
        rows.assign(source->all(&hashes));
        index.load(std::move(hashes));
    }
    // Every row at or after from whose hash is the given one.
    std::vector<int> candidates(std::uint32_t hash, int from = 0) const {
        std::vector<int> found;
        for (std::optional<int> row = index.candidate(hash, from); row;
             row = index.candidate(hash, *row + 1)) {
            found.push_back(*row);
        }
        return found;
    }

    testsupport::TempDir dir;
    store::Database ado;
    store::TableSchema schema;
    std::optional<store::RowSource> source;
    store::RowidList rows;
    TitleIndex index;
};

TEST_F(TitleIndexTest, FindsEachTitleAndFollowsTheTablesOwnChanges) {
    ASSERT_TRUE(index.matches(rows));
    EXPECT_THAT(candidates(kB), testing::ElementsAre(1));
    EXPECT_THAT(candidates(kB, 2), testing::IsEmpty());

    index.inserted(3, kNew);  // after the last row
    rows.insert(3, 10);
    index.inserted(0, kNew);  // before the first
    rows.insert(0, -1);
    EXPECT_TRUE(index.matches(rows));
    EXPECT_THAT(candidates(kNew), testing::ElementsAre(0, 4));
    index.changed(1, kC);
    EXPECT_THAT(candidates(kA), testing::IsEmpty());
    EXPECT_THAT(candidates(kC), testing::ElementsAre(1, 3));
    index.removed(1);
    rows.erase(1);
    EXPECT_TRUE(index.matches(rows));
    EXPECT_THAT(candidates(kC), testing::ElementsAre(2));
}

// Reading the rows finds another count than the list was given: the list and the index take
// what the one pass found, and describe the same rows.
TEST_F(TitleIndexTest, ALoadThatFindsAnotherCountDescribesTheRowsFound) {
    testsupport::SqliteFile(dir.file("c.mdb")).exec(R"(INSERT INTO c ("题目") VALUES ('d'))");
    rows.reset(10);
    load();
    EXPECT_EQ(rows.count(), 4);
    EXPECT_TRUE(index.matches(rows));
    EXPECT_THAT(candidates(TitleIndex::hash("d")), testing::ElementsAre(3));
}

// Told of rows it does not have: it drops itself, finds nothing until loaded again, and never
// reads or writes outside its hashes (the sanitizer build would say so).
struct StaleCase {
    const char* name;
    std::function<void(TitleIndex&)> tell;
};

class StaleTitleIndexTest : public TitleIndexTest, public testing::WithParamInterface<StaleCase> {};

TEST_P(StaleTitleIndexTest, DropsItselfInsteadOfReachingOutside) {
    GetParam().tell(index);
    EXPECT_FALSE(index.matches(rows));
    for (const std::uint32_t hash : {kA, kB, kC, kNew}) {
        EXPECT_EQ(index.candidate(hash, 0), std::nullopt);
    }
    // The changes the table goes on telling it do nothing until it is loaded again.
    index.inserted(0, kNew);
    index.changed(0, kNew);
    index.removed(0);
    EXPECT_EQ(index.candidate(kNew, 0), std::nullopt);
    load();
    EXPECT_TRUE(index.matches(rows));
    EXPECT_THAT(candidates(kA), testing::ElementsAre(0));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StaleTitleIndexTest,
    testing::Values(
        StaleCase{"InsertedPastTheEnd", [](TitleIndex& index) { index.inserted(4, kNew); }},
        StaleCase{"InsertedFarPastTheEnd",
                  [](TitleIndex& index) { index.inserted(1'000'000, kNew); }},
        StaleCase{"InsertedBeforeTheFirst", [](TitleIndex& index) { index.inserted(-1, kNew); }},
        StaleCase{"ChangedPastTheEnd", [](TitleIndex& index) { index.changed(3, kNew); }},
        StaleCase{"ChangedBeforeTheFirst", [](TitleIndex& index) { index.changed(-1, kNew); }},
        StaleCase{"RemovedPastTheEnd", [](TitleIndex& index) { index.removed(3); }},
        StaleCase{"RemovedBeforeTheFirst", [](TitleIndex& index) { index.removed(-1); }},
        StaleCase{"RemovedFromAnEmptyIndex",
                  [](TitleIndex& index) {
                      index.clear();
                      index.removed(0);
                  }},
        StaleCase{"Dropped", [](TitleIndex& index) { index.drop(); }}),
    testsupport::CaseName());

// Looking from a row it does not have finds nothing and changes nothing.
TEST_F(TitleIndexTest, ACandidateFromOutsideTheRowsIsNone) {
    for (const int from : {3, 4, 1'000'000, -1, -1'000'000}) {
        EXPECT_EQ(index.candidate(kA, from), std::nullopt) << from;
    }
    EXPECT_TRUE(index.matches(rows));
    EXPECT_THAT(candidates(kC), testing::ElementsAre(2));
}

}  // namespace
