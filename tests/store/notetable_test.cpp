// The cursor's operations on a real file, checked against the file through a separate
// connection.
#include "notetable.h"

#include "database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "casename.h"
#include "sqlitefile.h"
#include "storeerror.h"
#include "tempdir.h"

namespace {

using testing::ElementsAre;
using testsupport::Note;
using testsupport::PrintTo;
using testsupport::SqliteFile;

class NoteTableTest : public testing::Test {
protected:
    void openWith(const std::vector<Note>& notes) {
        testsupport::makeNotesFile(path(), notes);
        ado.open(path());
        table1.open();
    }
    std::string path() const { return dir.file("c.mdb"); }
    std::vector<Note> fileNotes() { return SqliteFile(path()).notes(); }
    std::string title() { return table1.fieldText(0); }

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
    EXPECT_NO_THROW(table1.first());
    EXPECT_NO_THROW(table1.next());
    EXPECT_THROW(table1.fieldText(2), store::StoreError);
}

TEST_F(NoteTableTest, MovesStayWithinTheTable) {
    openWith({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    EXPECT_EQ(table1.position(), 1);
    table1.next();
    table1.next();
    EXPECT_EQ(table1.position(), 3);
    table1.next();
    EXPECT_EQ(table1.position(), 3);
    EXPECT_EQ(title(), "c");
    table1.first();
    EXPECT_EQ(title(), "a");
    table1.last();
    EXPECT_EQ(table1.fieldText(1), "3");
    EXPECT_THROW(table1.moveTo(3), store::StoreError);
}

TEST_F(NoteTableTest, MissingValuesReadAsEmptyText) {
    openWith({});
    SqliteFile(path()).exec(R"(INSERT INTO c ("题目") VALUES ('only a title'))");
    table1.open();
    EXPECT_EQ(table1.fieldText(1), "");
}

// The grid gets values and their kinds, not display texts: a long text only as present or
// not, binary data as such, numbers as their text.
TEST_F(NoteTableTest, GridRowsHoldValuesAndTheirKinds) {
    using Kind = store::GridValue::Kind;
    SqliteFile file(path());
    file.exec(R"(CREATE TABLE c ("题目" VARCHAR(50), "内容" TEXT, "附件"))");
    file.exec(R"(INSERT INTO c VALUES ('t', 'a long content', x'00ff'), (NULL, NULL, 12))");
    ado.open(path());
    table1.open();
    EXPECT_EQ(table1.gridRow(0), (std::vector<store::GridValue>{
                                     {Kind::Text, "t"}, {Kind::LongText, ""}, {Kind::Binary, ""}}));
    EXPECT_EQ(table1.gridRow(1), (std::vector<store::GridValue>{
                                     {Kind::Null, ""}, {Kind::Null, ""}, {Kind::Text, "12"}}));
}

TEST_F(NoteTableTest, BeginEditOnEmptyTableAddsARecord) {
    openWith({});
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
    table1.append();
    table1.setField("题目", "new");
    table1.setField("内容", "line 1\r\nline 2");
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
    table1.first();
    EXPECT_THAT(fileNotes(), ElementsAre(Note{"a", "1"}));
}

TEST_F(NoteTableTest, SetFieldCutsFixedTextToItsSizeInCharactersAndKeepsLongText) {
    openWith({});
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
    std::string stored;
    std::string written;
    std::string inFile;
};

class ChangeCutTest : public NoteTableTest, public testing::WithParamInterface<ChangeCutCase> {};

TEST_P(ChangeCutTest, KeepsWhatTheRecordHeld) {
    openWith({{GetParam().stored, "内容"}});
    ASSERT_EQ(title(), GetParam().stored);
    table1.beginEdit();
    table1.setField("题目", GetParam().written);
    table1.post();
    EXPECT_THAT(fileNotes(), ElementsAre(Note{GetParam().inFile, "内容"}));
}

std::string repeated(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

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
    EXPECT_THROW(table1.setField("题目", "x"), store::StoreError);
    table1.beginEdit();
    EXPECT_THROW(table1.setField("标题", "x"), store::StoreError);
}

TEST_F(NoteTableTest, FindTitleMatchesTheWholeValueOnly) {
    const std::vector<Note> notes = {{"it's", ""}, {"say \"hi\"", ""},    {"100%", ""},
                                     {"a_b", ""},  {R"(back\slash)", ""}, {"ab", ""},
                                     {"Case", ""}, {" spaced ", ""}};
    openWith(notes);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        table1.last();
        EXPECT_TRUE(table1.findTitle(notes[i].first)) << notes[i].first;
        EXPECT_EQ(table1.position(), static_cast<int>(i) + 1) << notes[i].first;
    }
    for (const char* absent : {"it", "100", "a%", "a_", "axb", "a", "case", "spaced", "%", "_"}) {
        table1.moveTo(2);
        EXPECT_FALSE(table1.findTitle(absent)) << absent;
        EXPECT_EQ(table1.position(), 3) << absent;
    }
}

TEST_F(NoteTableTest, DeleteMakesTheFollowingRecordCurrentOrTheNewLast) {
    openWith({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    table1.next();
    table1.remove();
    EXPECT_EQ(title(), "c");
    EXPECT_EQ(table1.position(), 2);
    table1.remove();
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

TEST_F(NoteTableTest, FindContainingScansOneFieldFromARow) {
    openWith({{"xabcx", "内容一"}, {"abc", "第二个内容"}, {"ABC", "三"}});
    EXPECT_EQ(table1.findContaining(0, "abc", 0), 0);
    EXPECT_EQ(table1.findContaining(0, "abc", 1), 1);
    EXPECT_EQ(table1.findContaining(0, "abc", 2), std::nullopt);
    EXPECT_EQ(table1.findContaining(0, "", 0), std::nullopt);
    EXPECT_EQ(table1.findContaining(1, "内容", 1), 1);
    EXPECT_EQ(table1.findContaining(1, "三", 0), 2);
    EXPECT_EQ(table1.position(), 1);  // the scan does not move the cursor
}

TEST_F(NoteTableTest, OperationsFailWhileClosed) {
    EXPECT_THROW(table1.count(), store::StoreError);
    EXPECT_THROW(table1.position(), store::StoreError);
    EXPECT_THROW(table1.first(), store::StoreError);
    EXPECT_THROW(table1.fieldText(0), store::StoreError);
    EXPECT_THROW(table1.append(), store::StoreError);
    EXPECT_THROW(table1.findTitle("a"), store::StoreError);
    EXPECT_THROW(table1.remove(), store::StoreError);
    EXPECT_THROW(table1.removeAll(), store::StoreError);
}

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
    table1.removeObserver(&observer);
    EXPECT_THAT(observer.events,
                ElementsAre("reset", "current 1", "changed 1", "inserted 2+1", "current 2",
                            "current 0", "removed 0+1", "current 0", "removed 0+2", "current -1"));
    EXPECT_EQ(table1.count(), 0);
    EXPECT_EQ(table1.currentRow(), -1);
}

}  // namespace
