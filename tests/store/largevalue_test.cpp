// A change to a note of megabytes is checked against the note as shown, and read back once
// written, where the file holds it: the file's encoding and the value's kind (text or blob)
// are the statement's care, and another program's change meanwhile, however small, keeps the
// change as a note of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casename.h"
#include "database.h"
#include "notetable.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

using testing::ElementsAreArray;
using testsupport::Note;
using testsupport::PrintTo;
using testsupport::SqliteFile;

// Two megabytes, which the checks compare where the file holds them, ending in three bytes
// another program changes.
const std::string kLarge = std::string(2'000'000, 'a') + "尾";
const std::string kChanged = kLarge + "改";

struct LargeValueCase {
    const char* name;
    const char* encoding;  // the file's
    bool contentAsBlob;
    // What another program writes after the note was shown, and the content it leaves.
    const char* elsewhere;
    std::string contentElsewhere;
    store::Posted posted;
};

class LargeValueTest : public testing::TestWithParam<LargeValueCase> {
protected:
    std::string path() const { return dir_.file("c.mdb"); }

    testsupport::TempDir dir_;
    store::Database ado;
    store::NoteTable table1{ado};
};

TEST_P(LargeValueTest, IsChangedOnlyAsShownAndReadBack) {
    const LargeValueCase& tested = GetParam();
    SqliteFile(path()).exec(std::string("PRAGMA encoding = '") + tested.encoding +
                            "'; CREATE TABLE made(x); DROP TABLE made");
    testsupport::makeNotesFile(path(), {{"一", kLarge}});
    if (tested.contentAsBlob) {
        SqliteFile(path()).exec(R"(UPDATE c SET "内容" = CAST("内容" AS BLOB))");
    }
    ado.open(path());
    table1.open();
    ASSERT_TRUE(table1.fieldText(table1.contentField()) == kLarge);
    if (*tested.elsewhere != '\0') {
        SqliteFile(path()).exec(tested.elsewhere);
    }

    table1.beginEdit();
    table1.setField("内容", kChanged);
    EXPECT_EQ(table1.post(), tested.posted);

    std::vector<Note> expected;
    if (tested.posted == store::Posted::AsNewNote) {
        expected.push_back({"一", tested.contentElsewhere});
    }
    expected.push_back({"一", kChanged});
    EXPECT_THAT(SqliteFile(path()).notes(), ElementsAreArray(expected));
}

constexpr const char* kNothing = "";
constexpr const char* kSameSizeChange = R"(UPDATE c SET "内容" = replace("内容", '尾', '头'))";
constexpr const char* kAppended = R"(UPDATE c SET "内容" = "内容" || 'x')";
const std::string kSameSizeChanged = std::string(2'000'000, 'a') + "头";

INSTANTIATE_TEST_SUITE_P(
    Files, LargeValueTest,
    testing::Values(LargeValueCase{"Text", "UTF-8", false, kNothing, "", store::Posted::AsShown},
                    LargeValueCase{"TextChangedInPlace", "UTF-8", false, kSameSizeChange,
                                   kSameSizeChanged, store::Posted::AsNewNote},
                    LargeValueCase{"TextAppendedTo", "UTF-8", false, kAppended, kLarge + "x",
                                   store::Posted::AsNewNote},
                    LargeValueCase{"Blob", "UTF-8", true, kNothing, "", store::Posted::AsShown},
                    LargeValueCase{"TextInUtf16", "UTF-16le", false, kNothing, "",
                                   store::Posted::AsShown},
                    LargeValueCase{"TextInUtf16ChangedInPlace", "UTF-16le", false, kSameSizeChange,
                                   kSameSizeChanged, store::Posted::AsNewNote}),
    testsupport::CaseName());

// A note whose content the windows read apart, in a table of one more field: the record the
// change keeps as a note of its own, the content having been changed meanwhile, takes that
// field as the file holds it and the content as the user wrote it.
TEST(LargeValueApartTest, AChangeKeptAsNewTakesTheFieldsBesideTheOnesReadApart) {
    const testsupport::TempDir dir;
    const std::string path = dir.file("c.mdb");
    testsupport::makeNotesFile(path, {{"一", kLarge}});
    SqliteFile(path).exec(R"(ALTER TABLE c ADD COLUMN "标记" TEXT; UPDATE c SET "标记" = 'm1')");
    store::Database ado;
    ado.open(path);
    store::NoteTable table1(ado);
    table1.open();
    table1.keepShownApart({{table1.contentField(), kLarge}});
    SqliteFile(path).exec(R"(UPDATE c SET "内容" = "内容" || 'x', "标记" = 'm2')");

    table1.beginEdit();
    table1.setField("内容", kChanged);
    EXPECT_EQ(table1.post(), store::Posted::AsNewNote);

    EXPECT_THAT(SqliteFile(path).notes(),
                ElementsAreArray(std::vector<Note>{{"一", kLarge + "x"}, {"一", kChanged}}));
    using Rows = std::vector<std::vector<std::optional<std::string>>>;
    EXPECT_EQ(SqliteFile(path).query(R"(SELECT "标记" FROM c ORDER BY rowid)"),
              (Rows{{"m2"}, {"m2"}}));
}

}  // namespace
