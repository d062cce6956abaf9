// Which fields a table's import reads as the title and the content, on tables the samples do not
// hold: a notes table already (its fields anywhere, in any order), names in another letter case,
// and a chosen field that would give the notes table a second 题目.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "importerror.h"
#include "notesfields.h"

namespace {

using importjet::JetField;
using importjet::NoteFieldChoice;
using importjet::NotesFields;

struct FieldsCase {
    const char* testName;
    std::vector<std::string> fields;
    NoteFieldChoice choice;
    // The source field and the name at each place of the notes table; empty when refused.
    std::vector<std::size_t> sources;
    std::vector<std::string> names;
    const char* refusal = "";
};

void PrintTo(const FieldsCase& fieldsCase, std::ostream* out) {
    *out << fieldsCase.testName;
}

const FieldsCase kCases[] = {
    {"NotesTableAsItIs", {"题目", "内容", "Date"}, {}, {0, 1, 2}, {"题目", "内容", "Date"}},
    // Copied as it is: the program finds the two fields wherever they are.
    {"NotesFieldsElsewhereKeepTheirPlaces",
     {"ID", "内容", "题目"},
     {},
     {0, 1, 2},
     {"ID", "内容", "题目"}},
    {"ChosenFieldsComeFirst",
     {"ID", "Body", "Date", "Heading"},
     {"heading", "BODY"},
     {3, 1, 0, 2},
     {"题目", "内容", "ID", "Date"}},
    {"NonAsciiNamesInAnotherCase",
     {"Überschrift", "Änderung"},
     {"ÜBERSCHRIFT", "änderung"},
     {0, 1},
     {"题目", "内容"}},
    // The table's own 内容 is the content when only the title is named.
    {"OnlyTheTitleNamed", {"内容", "Heading"}, {"Heading", std::nullopt}, {1, 0}, {"题目", "内容"}},
    {"OwnFieldNamedToo", {"x", "题目", "内容"}, {"题目", "内容"}, {1, 2, 0}, {"题目", "内容", "x"}},
    {"ChosenTitleBesideAnOwnOne",
     {"Heading", "题目", "Body"},
     {"Heading", "Body"},
     {},
     {},
     "--title Heading：table t 已经有名为 题目 的字段，不能再有第二个；不给出 --title，就把那个"
     "字段作为“题目”导入"},
    {"OnlyContentOfItsOwn",
     {"ID", "内容"},
     {},
     {},
     {},
     "table t 没有字段 题目，Ruxel备忘录 从字段 题目 和 内容 读取笔记的题目和内容；它的字段是："
     "ID、内容；请用 --title 字段 --content 字段 指出存放题目和内容的字段"},
};

class NotesFieldsTest : public testing::TestWithParam<FieldsCase> {};

TEST_P(NotesFieldsTest, ReadsTheTitleAndContentWhereTheUserSays) {
    const FieldsCase& fieldsCase = GetParam();
    std::vector<JetField> fields;
    for (const std::string& name : fieldsCase.fields) {
        fields.push_back({name, importjet::JetKind::Memo, 0});
    }
    try {
        const NotesFields notes = importjet::notesFields(fields, fieldsCase.choice, "table t");
        EXPECT_EQ(fieldsCase.refusal, std::string());
        EXPECT_EQ(notes.sources, fieldsCase.sources);
        EXPECT_EQ(notes.names, fieldsCase.names);
    } catch (const importjet::ImportError& refused) {
        EXPECT_EQ(refused.what(), std::string(fieldsCase.refusal));
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, NotesFieldsTest, testing::ValuesIn(kCases),
                         [](const auto& named) { return std::string(named.param.testName); });

}  // namespace
