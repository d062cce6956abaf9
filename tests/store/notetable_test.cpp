// The cursor's operations on a real file, checked against the file through a separate
// connection.
#include "notetable.h"

#include "database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "casename.h"
#include "filebytes.h"
#include "sqlitefile.h"
#include "storeerror.h"
#include "tempdir.h"

namespace {

using testing::ElementsAre;
using testsupport::Note;
using testsupport::PrintTo;
using testsupport::SqliteFile;

// Puts a store::NoteTable through moves, edits, searches and deletes on SQLite files in a
// temporary directory. A file is made first, the Database opens it, and the table then opens on
// that Database; a write goes from beginEdit or append through setField to post, or is settled by
// a move. Results are read back from the table and, where the file matters, by a fresh SqliteFile,
// which cannot see a record still pending in the table. Two numberings run side by side:
// position() counts from 1, while moveTo, gridRow, findContaining and the observers count rows
// from 0, and both give -1 for no record. The parameterized tests reuse the same steps for
// over-long titles and for fields named like a rowid.
class NoteTableTest : public testing::Test {
protected:
    // The order matters: the file has to exist before the connection opens it, and the connection
    // has to be open before the table reads from it.
    void openWith(const std::vector<Note>& notes) {
        testsupport::makeNotesFile(path(), notes);
        ado.open(path());
        table1.open();
    }
    std::string path() const { return dir.file("c.mdb"); }
    // Opens a new connection at each call, so it shows what has reached the file and not what the
    // table holds pending.
    std::vector<Note> fileNotes() { return SqliteFile(path()).notes(); }
    // Field 0 is the title in the tables makeNotesFile creates; a test with another field order
    // asks titleField() instead.
    std::string title() { return table1.fieldText(0); }

    // Members are destroyed in reverse order: the table goes first, then the connection it refers
    // to, then the directory with the file. Moving dir below them would remove the directory while
    // the file is still open.
    testsupport::TempDir dir;
    store::Database ado;
    store::NoteTable table1{ado};
};

TEST_F(NoteTableTest, EmptyTableHasNoPositionAndEmptyFields) {
    openWith({});
    EXPECT_EQ(table1.count(), 0);
    EXPECT_EQ(table1.position(), -1);
    EXPECT_EQ(table1.fieldText(0), "");
    EXPECT_EQ(table1.fieldText(1), "");
    // With no record to move to, a move does nothing and does not fail.
    EXPECT_NO_THROW(table1.first());
    EXPECT_NO_THROW(table1.next());
    // The field index is checked even without a record: 0 and 1 exist and read as empty, 2 is past
    // the last field and throws.
    EXPECT_THROW(table1.fieldText(2), store::StoreError);
}

TEST_F(NoteTableTest, MovesStayWithinTheTable) {
    openWith({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // Opening a table that has records makes the first one current, without a call to first().
    EXPECT_EQ(table1.position(), 1);
    table1.next();
    table1.next();
    EXPECT_EQ(table1.position(), 3);
    // A step past the end is no error and does not wrap round: the cursor stays on the third
    // record.
    table1.next();
    EXPECT_EQ(table1.position(), 3);
    EXPECT_EQ(title(), "c");
    table1.first();
    EXPECT_EQ(title(), "a");
    table1.last();
    EXPECT_EQ(table1.fieldText(1), "3");
    // moveTo takes a row from 0, so among three records 2 is the last valid argument, although
    // position() calls that same record 3.
    EXPECT_THROW(table1.moveTo(3), store::StoreError);
}

TEST_F(NoteTableTest, MissingValuesReadAsEmptyText) {
    openWith({});
    // The insert names the title alone, which leaves the content NULL; the table is then opened
    // again to start from the row just written.
    SqliteFile(path()).exec(R"(INSERT INTO c ("题目") VALUES ('only a title'))");
    table1.open();
    EXPECT_EQ(table1.fieldText(1), "");
}

// The grid gets values and their kinds, not display texts: a long text only as present or
// not, binary data as such, numbers as their text.
TEST_F(NoteTableTest, GridRowsHoldValuesAndTheirKinds) {
    using Kind = store::GridValue::Kind;
    SqliteFile file(path());
    // The third field is declared without a type, so SQLite stores the blob and the integer as
    // given instead of converting them to text.
    file.exec(R"(CREATE TABLE c ("题目" VARCHAR(50), "内容" TEXT, "附件"))");
    file.exec(R"(INSERT INTO c VALUES ('t', 'a long content', x'00ff'), (NULL, NULL, 12))");
    ado.open(path());
    table1.open();
    // The long text's kind says that it is there while its text stays empty, so a view that wants
    // the content has to ask fieldText for it.
    EXPECT_EQ(table1.gridRow(0), (std::vector<store::GridValue>{
                                     {Kind::Text, "t"}, {Kind::LongText, ""}, {Kind::Binary, ""}}));
    // A missing long text is Null, not LongText, which is how a view tells absent from present;
    // the integer 12 arrives as the text "12".
    EXPECT_EQ(table1.gridRow(1), (std::vector<store::GridValue>{
                                     {Kind::Null, ""}, {Kind::Null, ""}, {Kind::Text, "12"}}));
}

TEST_F(NoteTableTest, BeginEditOnEmptyTableAddsARecord) {
    openWith({});
    // With no current record to change, beginEdit starts a new one as append does. It has no
    // position until post writes it, so -1 stays until then.
    table1.beginEdit();
    EXPECT_EQ(table1.position(), -1);
    table1.setField("题目", "t");
    table1.setField("内容", "c");
    table1.post();
    EXPECT_EQ(table1.count(), 1);
    EXPECT_EQ(table1.position(), 1);
    EXPECT_THAT(fileNotes(), ElementsAre(Note{"t", "c"}));
}

TEST_F(NoteTableTest, AppendDropsAnUnchangedEditAndPostsTheNewRecordAsCurrent) {
    openWith({{"a", "1"}, {"b", "2"}});
    table1.beginEdit();
    // append settles the pending edit before it starts the new record. No field was assigned since
    // beginEdit, so there is nothing to write and record "a" stays as it was.
    table1.append();
    table1.setField("题目", "new");
    table1.setField("内容", "line 1\r\nline 2");
    // While a record is pending, fieldText reads the values assigned to it, not those of a stored
    // record.
    EXPECT_EQ(title(), "new");
    table1.post();
    EXPECT_EQ(table1.count(), 3);
    EXPECT_EQ(table1.position(), 3);
    EXPECT_THAT(fileNotes(),
                ElementsAre(Note{"a", "1"}, Note{"b", "2"}, Note{"new", "line 1\r\nline 2"}));
}

TEST_F(NoteTableTest, EditChangesTheCurrentRecordAndBeginEditWhilePendingKeepsIt) {
    openWith({{"a", "1"}, {"b", "2"}});
    table1.next();
    table1.beginEdit();
    table1.setField("内容", "changed");
    table1.beginEdit();  // does nothing: the assigned value stays
    EXPECT_EQ(table1.fieldText(1), "changed");
    EXPECT_EQ(table1.position(), 2);
    table1.first();  // settles by posting
    EXPECT_FALSE(table1.hasPending());
    EXPECT_THAT(fileNotes(), ElementsAre(Note{"a", "1"}, Note{"b", "changed"}));
}

TEST_F(NoteTableTest, SettlingDropsAPendingRecordWithNoAssignedField) {
    openWith({{"a", "1"}});
    table1.append();
    // The move settles the appended record. Without an assigned field it is dropped, where posting
    // it would leave an empty note in the file.
    table1.next();
    EXPECT_FALSE(table1.hasPending());
    EXPECT_EQ(table1.count(), 1);
    EXPECT_EQ(fileNotes().size(), 1u);
}

TEST_F(NoteTableTest, CancelDropsThePendingRecord) {
    openWith({{"a", "1"}});
    table1.beginEdit();
    table1.setField("题目", "x");
    table1.cancel();
    EXPECT_EQ(title(), "a");
    // A move would post an edit that was still pending, so moving before the file is read shows
    // that cancel left nothing behind.
    table1.first();
    EXPECT_THAT(fileNotes(), ElementsAre(Note{"a", "1"}));
}

TEST_F(NoteTableTest, SetFieldCutsFixedTextToItsSizeInCharactersAndKeepsLongText) {
    openWith({});
    // 40 letters and 12 Chinese characters make 52 characters, but 76 bytes in UTF-8. The cut to
    // 50 characters keeps ten of the Chinese ones; a cut at 50 bytes would keep three and split a
    // fourth.
    const std::string longTitle = std::string(40, 'x') + "一二三四五六七八九十十一";
    const std::string longContent(100000, 'y');
    table1.append();
    table1.setField("题目", longTitle);
    table1.setField("内容", longContent);
    table1.post();
    const auto notes = fileNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].first, std::string(40, 'x') + "一二三四五六七八九十");
    EXPECT_EQ(notes[0].second, longContent);
}

// A change is cut to the field's size, or to the length of a longer title the record holds
// (another program wrote it): text the user did not remove is never cut away.
struct ChangeCutCase {
    const char* name;
    // May be longer than the field's declared size, since SQLite does not enforce the 50 in
    // VARCHAR(50).
    std::string stored;
    std::string written;
    std::string inFile;
};

class ChangeCutTest : public NoteTableTest, public testing::WithParamInterface<ChangeCutCase> {};

TEST_P(ChangeCutTest, KeepsWhatTheRecordHeld) {
    openWith({{GetParam().stored, "内容"}});
    // The stored title must read back whole: if reading cut it, the edit below would start from a
    // shorter text than the file holds.
    ASSERT_EQ(title(), GetParam().stored);
    table1.beginEdit();
    table1.setField("题目", GetParam().written);
    table1.post();
    EXPECT_THAT(fileNotes(), ElementsAre(Note{GetParam().inFile, "内容"}));
}

// Counts repetitions of a whole text, because a character such as 长 takes several bytes and
// std::string's own fill repeats a single char.
std::string repeated(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// The limit is the larger of 50 and the stored title's length. A stored title of 1 character gives
// 50, so 60 letters are cut to 50; a stored one of 60 gives 60, so 59 characters pass whole and 70
// are cut to 60.
INSTANTIATE_TEST_SUITE_P(
    Titles, ChangeCutTest,
    testing::Values(ChangeCutCase{"ShortTitleCutToTheSize", "甲", std::string(60, 'x'),
                                  std::string(50, 'x')},
                    ChangeCutCase{"LongTitleShortenedIsKept", repeated("长", 60),
                                  repeated("长", 59), repeated("长", 59)},
                    ChangeCutCase{"LongTitleKeepsItsLength", repeated("长", 60),
                                  std::string(70, 'x'), std::string(60, 'x')}),
    testsupport::CaseName());

TEST_F(NoteTableTest, SetFieldFailsOnUnknownNameAndWithoutPendingRecord) {
    openWith({{"a", "1"}});
    // The name is right here, but neither beginEdit nor append came first, so there is no pending
    // record to take the value.
    EXPECT_THROW(table1.setField("题目", "x"), store::StoreError);
    table1.beginEdit();
    EXPECT_THROW(table1.setField("标题", "x"), store::StoreError);
}

TEST_F(NoteTableTest, FindTitleMatchesTheWholeValueOnly) {
    // Quotes, the LIKE wildcards % and _, a backslash, mixed case and outer spaces: characters
    // that go wrong if the title is pasted into SQL, used as a pattern or trimmed.
    const std::vector<Note> notes = {{"it's", ""}, {"say \"hi\"", ""},    {"100%", ""},
                                     {"a_b", ""},  {R"(back\slash)", ""}, {"ab", ""},
                                     {"Case", ""}, {" spaced ", ""}};
    openWith(notes);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // Starting from the last record shows that the search covers the whole table and not just
        // what follows the cursor.
        table1.last();
        EXPECT_TRUE(table1.findTitle(notes[i].first)) << notes[i].first;
        EXPECT_EQ(table1.position(), static_cast<int>(i) + 1) << notes[i].first;
    }
    // Each of these would be found by a looser comparison: "it" as a prefix, "a%" as a pattern,
    // "axb" if the _ of "a_b" stood for any character, "case" if case were ignored, "spaced" if
    // spaces were trimmed.
    for (const char* absent : {"it", "100", "a%", "a_", "axb", "a", "case", "spaced", "%", "_"}) {
        table1.moveTo(2);
        EXPECT_FALSE(table1.findTitle(absent)) << absent;
        // Row 2 is position 3: a search that finds nothing leaves the cursor where it was.
        EXPECT_EQ(table1.position(), 3) << absent;
    }
}

TEST_F(NoteTableTest, DeleteMakesTheFollowingRecordCurrentOrTheNewLast) {
    openWith({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    table1.next();
    table1.remove();
    // "c" moves up into the place of the deleted "b", so the position stays 2 while the record
    // there is another.
    EXPECT_EQ(title(), "c");
    EXPECT_EQ(table1.position(), 2);
    table1.remove();
    // The last record was deleted and none follows it, so the cursor falls back to the new last
    // one.
    EXPECT_EQ(title(), "a");
    EXPECT_EQ(table1.position(), 1);
    table1.remove();
    EXPECT_EQ(table1.position(), -1);
    EXPECT_THROW(table1.remove(), store::StoreError);
    EXPECT_TRUE(fileNotes().empty());
}

TEST_F(NoteTableTest, DeleteWithANewRecordPendingOnlyDropsIt) {
    openWith({{"a", "1"}});
    table1.append();
    table1.setField("题目", "new");
    // The pending record is what gets dropped; the stored record "a", current before append, must
    // not be deleted in its place.
    table1.remove();
    EXPECT_FALSE(table1.hasPending());
    EXPECT_EQ(table1.count(), 1);
    EXPECT_THAT(fileNotes(), ElementsAre(Note{"a", "1"}));
}

TEST_F(NoteTableTest, RemoveAllEmptiesTheFile) {
    openWith({{"a", "1"}, {"b", "2"}});
    table1.removeAll();
    EXPECT_EQ(table1.count(), 0);
    EXPECT_EQ(table1.position(), -1);
    EXPECT_TRUE(fileNotes().empty());
}

// Where SQLite overwrites what it deletes, as built here, a table with a trigger of its own,
// emptied a row at a time, keeps nothing of its notes in the file: only emptying at once leaves
// the freed pages as they were.
TEST_F(NoteTableTest, RemoveAllRowByRowLeavesNoDeletedTextInTheFile) {
    // A new file of its own shows this SQLite's default setting. Only the value 1 goes on; any
    // other answer skips the test.
    if (SqliteFile(dir.file("probe.mdb")).query("PRAGMA secure_delete").at(0).at(0) != "1") {
        GTEST_SKIP() << "this SQLite does not overwrite what it deletes";
    }
    std::string secret;
    // The text is 21 bytes in UTF-8, so the loop stops at 953 repetitions, 20013 bytes. That is
    // more than a 4096-byte page holds, so the content spreads over several pages that all have to
    // be overwritten.
    while (secret.size() < 20'000) {
        secret += "不该留下的内容";
    }
    openWith({{"a", secret}, {"b", "2"}});
    table1.close();
    ado.close();
    // The trigger does nothing itself, but a table with a delete trigger cannot be emptied by
    // SQLite's shortcut of freeing its pages at once. The store is closed meanwhile and meets the
    // trigger when it opens the file again.
    SqliteFile(path()).exec("CREATE TRIGGER watched AFTER DELETE ON c BEGIN SELECT 1; END");
    ado.open(path());
    table1.open();
    table1.removeAll();
    EXPECT_EQ(table1.count(), 0);
    EXPECT_EQ(testsupport::fileBytes(path()).value_or("").find("不该留下的内容"),
              std::string::npos);
}

TEST_F(NoteTableTest, FindContainingScansOneFieldFromARow) {
    openWith({{"xabcx", "内容一"}, {"abc", "第二个内容"}, {"ABC", "三"}});
    EXPECT_EQ(table1.findContaining(0, "abc", 0), 0);
    // The start row is itself searched, so starting at row 1 finds row 1. From row 2 there is no
    // match, because "ABC" differs in case.
    EXPECT_EQ(table1.findContaining(0, "abc", 1), 1);
    EXPECT_EQ(table1.findContaining(0, "abc", 2), std::nullopt);
    // An empty text matches nothing, although it could be said to stand in any title.
    EXPECT_EQ(table1.findContaining(0, "", 0), std::nullopt);
    EXPECT_EQ(table1.findContaining(1, "内容", 1), 1);
    EXPECT_EQ(table1.findContaining(1, "三", 0), 2);
    EXPECT_EQ(table1.position(), 1);  // the scan does not move the cursor
}

// The scan reads ranges of rowids at once: rowids spread over all there are still give the
// first match in the table's order from every row on.
TEST_F(NoteTableTest, FindContainingGivesTheFirstMatchOverRowidsFarApart) {
    // Listed in ascending order, so an index here is also the table's row; the bool says whether
    // that note's content holds the searched word. Both ends of the 64-bit range are included,
    // where reckoning one step beyond a rowid would overflow.
    const std::vector<std::pair<std::string, bool>> rowids = {{"-9223372036854775808", false},
                                                              {"-9223372036854775807", true},
                                                              {"-5", false},
                                                              {"0", false},
                                                              {"3", true},
                                                              {"4", true},
                                                              {"1099511627776", false},
                                                              {"9223372036854775806", false},
                                                              {"9223372036854775807", true}};
    testsupport::makeNotesFile(path(), {});
    {
        SqliteFile file(path());
        for (const auto& [rowid, matches] : rowids) {
            file.exec("INSERT INTO c (rowid, \"题目\", \"内容\") VALUES (" + rowid + ", 'n" +
                      rowid + "', '" + (matches ? "有钥匙" : "没有") + "')");
        }
    }
    ado.open(path());
    table1.open();
    ASSERT_EQ(table1.count(), static_cast<int>(rowids.size()));
    for (int from = 0; from < table1.count(); ++from) {
        // The expected row comes from a plain walk down the list: from row 2 it is row 4 (rowid
        // 3), from row 6 it is row 8, the largest rowid.
        std::optional<int> expected;
        for (int row = from; row < table1.count() && !expected; ++row) {
            if (rowids[static_cast<std::size_t>(row)].second) {
                expected = row;
            }
        }
        EXPECT_EQ(table1.findContaining(1, "钥匙", from), expected) << "from row " << from;
    }
}

TEST_F(NoteTableTest, OperationsFailWhileClosed) {
    // Neither ado nor table1 has been opened. Unlike an empty table, which answers 0, -1 or empty
    // text, a closed one throws.
    EXPECT_THROW(table1.count(), store::StoreError);
    EXPECT_THROW(table1.position(), store::StoreError);
    EXPECT_THROW(table1.first(), store::StoreError);
    EXPECT_THROW(table1.fieldText(0), store::StoreError);
    EXPECT_THROW(table1.append(), store::StoreError);
    EXPECT_THROW(table1.findTitle("a"), store::StoreError);
    EXPECT_THROW(table1.remove(), store::StoreError);
    EXPECT_THROW(table1.removeAll(), store::StoreError);
}

// The title and the content are found by their names wherever they stand, as in a table a
// database tool made with an ID first; the other fields are kept as they are.
TEST_F(NoteTableTest, TitleAndContentAreFoundByNameWhereverTheyStand) {
    {
        SqliteFile file(path());
        // The title stands last, as field 3, and its size is 5 here instead of 50, so the limit
        // has to come from this table's own declaration.
        file.exec(R"(CREATE TABLE c (ID INTEGER, "备注" TEXT, "内容" TEXT, "题目" VARCHAR(5)))");
        file.exec(
            R"(INSERT INTO c VALUES (7, '甲注', '甲的内容', '甲'), (8, '乙注', '乙的内容', '乙'))");
    }
    ado.open(path());
    table1.open();
    ASSERT_EQ(table1.titleField(), 3);
    ASSERT_EQ(table1.contentField(), 2);
    EXPECT_EQ(table1.fieldText(table1.titleField()), "甲");
    EXPECT_EQ(table1.fieldText(table1.contentField()), "甲的内容");
    EXPECT_TRUE(table1.findTitle("乙"));
    EXPECT_EQ(table1.position(), 2);
    EXPECT_EQ(table1.findContaining(table1.contentField(), "甲的", 0), 0);

    table1.beginEdit();
    // Six characters into a field of five: the last one is cut, and the shortened title is what
    // findTitle looks for below.
    table1.setField("题目", "乙改过的题目");
    table1.setField("内容", "乙的新内容");
    table1.post();
    table1.append();
    table1.setField("题目", "丙");
    table1.setField("内容", "丙的内容");
    table1.post();
    EXPECT_TRUE(table1.findTitle("乙改过的题"));

    // The edit leaves ID and 备注 of the second note alone, and the appended note has NULL in both
    // because nothing assigned them.
    EXPECT_EQ(
        SqliteFile(path()).query(R"(SELECT ID, "备注", "内容", "题目" FROM c ORDER BY rowid)"),
        (std::vector<std::vector<std::optional<std::string>>>{
            {"7", "甲注", "甲的内容", "甲"},
            {"8", "乙注", "乙的新内容", "乙改过的题"},
            {std::nullopt, std::nullopt, "丙的内容", "丙"}}));
}

// Fields that take SQLite's own names for a row's rowid, as a file from elsewhere may have:
// the table names its rows by another of those names, so each write reaches one note only.
struct ShadowedRowidCase {
    const char* name;
    const char* fields;  // besides the title and the content
    const char* values;  // of those fields, the same for every note
    const char* rowid;   // a name the fields leave to the rowid, for reading the file back
};

class ShadowedRowidTest : public testing::TestWithParam<ShadowedRowidCase> {
protected:
    std::string path() const { return dir.file("c.mdb"); }
    // Every note's title, content and other fields in rowid order, and the counter's count.
    std::vector<std::vector<std::optional<std::string>>> fileRows() {
        // The field declarations serve as a select list too: in "rowid INTEGER" SQLite takes the
        // second word as an alias for the column. A declaration with more than a name and one word
        // would break this query.
        return SqliteFile(path()).query(std::string(R"(SELECT "题目", "内容", )") +
                                        GetParam().fields + " FROM c ORDER BY " + GetParam().rowid);
    }

    testsupport::TempDir dir;
    store::Database ado;
    store::NoteTable table1{ado};
};

TEST_P(ShadowedRowidTest, EachWriteReachesOneNoteOnly) {
    const ShadowedRowidCase& tested = GetParam();
    {
        SqliteFile file(path());
        file.exec(std::string(R"(CREATE TABLE c ("题目" VARCHAR(50), "内容" TEXT, )") +
                  tested.fields + ")");
        for (const char* title : {"a", "b", "c"}) {
            // All notes get the same values in the extra fields. A write that picked its row by
            // the shadowed name would therefore match all three notes or none, never just one.
            file.exec(std::string(R"(INSERT INTO c VALUES (')") + title + "', '" + title + "1', " +
                      tested.values + ")");
        }
    }
    ado.open(path());
    table1.open();
    ASSERT_EQ(table1.count(), 3);
    std::vector<std::string> titles;
    for (int row = 0; row < 3; ++row) {
        table1.moveTo(row);
        titles.push_back(table1.fieldText(0));
    }
    EXPECT_THAT(titles, ElementsAre("a", "b", "c"));

    // Changes the middle note, deletes the first and adds one, which leaves b with its new
    // content, c untouched and d at the end.
    table1.moveTo(1);
    table1.beginEdit();
    table1.setField("内容", "changed");
    table1.post();
    table1.moveTo(0);
    table1.remove();
    table1.append();
    table1.setField("题目", "d");
    table1.post();

    const auto rows = fileRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "b");
    EXPECT_EQ(rows[0][1], "changed");
    EXPECT_EQ(rows[1][0], "c");
    EXPECT_EQ(rows[1][1], "c1");
    EXPECT_EQ(rows[2][0], "d");
    // The fields of those names kept their values.
    EXPECT_EQ(rows[0].back(), rows[1].back());
    // The counter the store gave the file counts by the rowid too, for other programs' writes.
    SqliteFile(path()).exec(R"(INSERT INTO c ("题目") VALUES ('e'))");
    EXPECT_EQ(SqliteFile(path()).query("SELECT (SELECT n FROM c_count), count(*) FROM c"),
              (std::vector<std::vector<std::optional<std::string>>>{{"4", "4"}}));
    // The table was not opened again: the move itself has to take in the note the other connection
    // added.
    table1.last();
    EXPECT_EQ(table1.fieldText(0), "e");
}

// SQLite knows the rowid as rowid, _rowid_ and oid, in any case of letters, and a real field of
// such a name hides it. Each case leaves at least one of the three free, given last for reading
// the file back.
INSTANTIATE_TEST_SUITE_P(
    Fields, ShadowedRowidTest,
    testing::Values(
        ShadowedRowidCase{"Rowid", "rowid INTEGER", "1", "_rowid_"},
        ShadowedRowidCase{"RowidInCapitals", "\"ROWID\" TEXT", "'1'", "oid"},
        ShadowedRowidCase{"RowidAndUnderscored", "rowid INTEGER, _rowid_ INTEGER", "1, 2", "oid"},
        ShadowedRowidCase{"RowidAndOid", "rowid INTEGER, oid INTEGER", "1, 1", "_rowid_"}),
    testsupport::CaseName());

// Writes each call down as text, so that one list comparison checks kind, arguments and order
// together; "inserted 2+1" means one row inserted at row 2.
struct RecordingObserver : store::TableObserver {
    void tableReset() override { events.push_back("reset"); }
    void rowsInserted(int first, int count) override {
        events.push_back("inserted " + std::to_string(first) + "+" + std::to_string(count));
    }
    void rowsRemoved(int first, int count) override {
        events.push_back("removed " + std::to_string(first) + "+" + std::to_string(count));
    }
    void rowChanged(int row) override { events.push_back("changed " + std::to_string(row)); }
    void currentChanged(int row) override { events.push_back("current " + std::to_string(row)); }
    std::vector<std::string> events;
};

TEST_F(NoteTableTest, ObserversHearEveryChangeAfterItIsMade) {
    testsupport::makeNotesFile(path(), {{"a", "1"}, {"b", "2"}});
    RecordingObserver observer;
    // Added before the table opens, so that the reset sent on opening is heard as well.
    table1.addObserver(&observer);
    ado.open(path());
    table1.open();
    table1.next();
    table1.beginEdit();
    table1.setField("题目", "B");
    table1.post();
    table1.append();
    table1.setField("题目", "c");
    table1.post();
    table1.first();
    table1.remove();
    table1.removeAll();
    // The observer is local to the test body and is gone before the fixture's table1 is, so the
    // table must not keep its pointer.
    table1.removeObserver(&observer);
    // beginEdit, setField and append send nothing by themselves; post reports the change. Deleting
    // row 0 is followed by "current 0" again: the row number is the same, but another note stands
    // there.
    EXPECT_THAT(observer.events,
                ElementsAre("reset", "current 1", "changed 1", "inserted 2+1", "current 2",
                            "current 0", "removed 0+1", "current 0", "removed 0+2", "current -1"));
    EXPECT_EQ(table1.count(), 0);
    EXPECT_EQ(table1.currentRow(), -1);
}

// Another notes file copied over this one in place - the same file on the disk, its bytes
// another's - with the same change counter, which SQLite alone cannot tell from this file
// unchanged: a write finds it out before it writes, and writes nothing; the table opens it as
// the file now there, the note kept pending as new.
TEST_F(NoteTableTest, AFileCopiedOverItInPlaceIsTakenForAReplacedFile) {
    const std::vector<Note> other = {{"子", "1"}, {"丑", "2"}, {"寅", "3"}};
    const std::vector<std::pair<const char*, std::function<void(store::NoteTable&)>>> writes = {
        {"add",
         [](store::NoteTable& table) {
             table.append();
             table.setField("题目", "新");
             table.setField("内容", "x");
             table.post();
         }},
        {"delete", [](store::NoteTable& table) { table.remove(); }},
        {"delete all", [](store::NoteTable& table) { table.removeAll(); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        // Each write needs the old file back under the table, so both files are made anew in every
        // round.
        std::filesystem::remove(path());
        const std::string copied = dir.file("other.mdb");
        std::filesystem::remove(copied);
        testsupport::makeNotesFile(copied, other);
        openWith({{"甲", "1"}, {"乙", "2"}, {"丙", "3"}});
        // Makes the table read a row of the first file, so that showing the other file's titles
        // later takes a new read.
        ASSERT_EQ(table1.gridRow(2).at(0).text, "丙");
        const std::string bytes = testsupport::fileBytes(copied).value_or("");
        // Bytes 24 to 27 of a SQLite file's header are its change counter; the test depends on
        // both files having the same one.
        ASSERT_EQ(bytes.substr(24, 4), testsupport::fileBytes(path()).value_or("").substr(24, 4))
            << "the two files' change counters differ: SQLite would see the copy itself";
        {
            // Opening for both reading and writing keeps the existing file and overwrites its
            // bytes; writing alone would truncate it first. The stream closes with its block, so
            // the bytes are in the file before the table writes.
            std::fstream inPlace(path(), std::ios::in | std::ios::out | std::ios::binary);
            inPlace.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }

        EXPECT_THROW(write(table1), store::FileReplaced);

        EXPECT_EQ(fileNotes(), other);
        // A page written from what the table knew of the old file would mix the two files, which
        // this check would show even where the notes still read right.
        EXPECT_EQ(SqliteFile(path()).query("PRAGMA integrity_check").at(0).at(0), "ok");
        // The table already stands on the file now there. In the "add" round the new note is still
        // pending and not counted, so the count is 3 in each round.
        EXPECT_EQ(table1.count(), 3);
        EXPECT_EQ(table1.gridRow(0).at(0).text, "子");
        // The table and the connection have to let go of the file before the next round removes it
        // and opens a new one.
        table1.close();
        ado.close();
    }
}

}  // namespace
