// Another program replaces c.mdb while the program runs - `mv c.mdb c.bak; mv other.mdb
// c.mdb`, as a sync tool or a person does - or moves it away. The program keeps reading the
// file it showed until the next write or long work; that notices the file at the path is
// another one, writes nothing to either file, opens the new one as at start and tells the
// user. What was pending is kept, as a new note of the file now shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableView>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Unit1.h"
#include "add.h"
#include "find.h"
#include "notetable.h"
#include "programwindows.h"
#include "readable.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::ResultOf;
using testsupport::click;
using testsupport::messageBox;
using testsupport::Note;
using testsupport::ProgramWindows;
using testsupport::questionBox;
using testsupport::retype;
using testsupport::SqliteFile;
using Entry = testsupport::ScriptedDialogs::Entry;
using Kind = testsupport::ScriptedDialogs::Kind;
using Mode = ProgramWindows::EditorMode;
using namespace testsupport::texts;

const std::vector<Note> kShown = {{"甲", "甲的内容"}, {"乙", "乙的内容"}, {"丙", "丙的内容"}};
const std::vector<Note> kOther = {{"别的一", "别的内容一"}, {"别的二", "别的内容二"}};

// `mv`, a process of its own.
void move(const std::string& from, const std::string& to) {
    QProcess mv;
    mv.start(QStringLiteral("mv"), {QString::fromStdString(from), QString::fromStdString(to)});
    ASSERT_TRUE(mv.waitForFinished(10000));
    ASSERT_EQ(mv.exitCode(), 0) << mv.readAllStandardError().toStdString();
}

class ReplacedFileTest : public testing::Test {
protected:
    ReplacedFileTest() { testsupport::makeNotesFile(other(), kOther); }

    std::string other() const { return sibling("other.mdb"); }
    std::string backup() const { return sibling("c.bak"); }
    std::string sibling(const std::string& name) const {
        const std::string path = program.databasePath();
        return path.substr(0, path.size() - std::string("c.mdb").size()) + name;
    }
    void replaceTheFile() {
        move(program.databasePath(), backup());
        move(other(), program.databasePath());
    }
    std::vector<Note> notesIn(const std::string& path) const { return SqliteFile(path).notes(); }

    // The windows show the file now at the path.
    void expectWindowsShow(const std::vector<Note>& notes) const {
        EXPECT_EQ(program.grid().model()->rowCount(), static_cast<int>(notes.size()));
        EXPECT_EQ(program.countLine(), countLine(static_cast<int>(notes.size())));
    }

    ProgramWindows program{kShown};
};

const auto kReplacedBox = testing::AllOf(
    Field(&Entry::kind, Kind::Message),
    Field(&Entry::text, ResultOf([](const QString& text) { return text.toStdString(); },
                                 HasSubstr("已被另一个文件替换"))));

TEST_F(ReplacedFileTest, DeleteAllEmptiesNeitherFile) {
    replaceTheFile();
    program.dialogs.answerNext(true);
    click(program.inMain("btndelall"));

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(questionBox(kAskDeleteAll), kReplacedBox));
    EXPECT_EQ(notesIn(program.databasePath()), kOther);
    EXPECT_EQ(notesIn(backup()), kShown);
    expectWindowsShow(kOther);

    // Asked again, about the file now shown, it empties that one.
    program.dialogs.answerNext(true);
    click(program.inMain("btndelall"));
    EXPECT_TRUE(notesIn(program.databasePath()).empty());
    EXPECT_EQ(notesIn(backup()), kShown);
}

TEST_F(ReplacedFileTest, DeleteDeletesNothing) {
    replaceTheFile();
    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(questionBox(askDelete("甲")), kReplacedBox));
    EXPECT_EQ(notesIn(program.databasePath()), kOther);
    EXPECT_EQ(notesIn(backup()), kShown);
    expectWindowsShow(kOther);
}

// The editor keeps its text; confirmed again, the note goes into the file now shown.
struct EditorCase {
    const char* name;
    Mode mode;
    std::vector<Entry> secondTry;
    Note written;
};

void PrintTo(const EditorCase& test, std::ostream* out) {
    *out << test.name;
}

class ReplacedWhileEditingTest : public ReplacedFileTest,
                                 public testing::WithParamInterface<EditorCase> {};

TEST_P(ReplacedWhileEditingTest, TheNoteIsKeptForTheFileNowShown) {
    program.openEditor(GetParam().mode);
    if (GetParam().mode == Mode::Add) {
        retype(program.editorTitle(), QString::fromUtf8("新的"));
    }
    retype(program.editorContent(), QString::fromUtf8("我写的"));
    replaceTheFile();
    click(program.inEditor("BitBtn1"));

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(kReplacedBox));
    // It says what confirming again does.
    EXPECT_THAT(
        program.dialogs.shown().at(0).text.toStdString(),
        HasSubstr(GetParam().mode == Mode::Add ? "再按“添加”会把它作为一条新笔记写入新的文件"
                                               : "再按“修改”会把它作为一条新笔记写入新的文件"));
    EXPECT_TRUE(program.editor().isVisible());
    EXPECT_EQ(program.editorContent().toPlainText(), QString::fromUtf8("我写的"));
    EXPECT_EQ(notesIn(program.databasePath()), kOther);
    EXPECT_EQ(notesIn(backup()), kShown);
    // The new file's notes are there to look at, behind the editor, where the message says;
    // the main window takes no command while the editor holds the note.
    EXPECT_TRUE(program.main().isVisible());
    EXPECT_FALSE(program.main().isEnabled());
    EXPECT_EQ(program.countLine(), countLine(2));
    EXPECT_EQ(program.grid().model()->index(0, 0).data().toString(), QString::fromUtf8("别的一"));

    click(program.inEditor("BitBtn1"));
    EXPECT_EQ(
        std::vector<Entry>(program.dialogs.shown().begin() + 1, program.dialogs.shown().end()),
        GetParam().secondTry);
    std::vector<Note> expected = kOther;
    expected.push_back(GetParam().written);
    EXPECT_EQ(notesIn(program.databasePath()), expected);
    EXPECT_EQ(notesIn(backup()), kShown);
    expectWindowsShow(expected);
    EXPECT_FALSE(program.editor().isVisible());
    EXPECT_TRUE(program.main().isVisible());
    EXPECT_TRUE(program.main().isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReplacedWhileEditingTest,
    testing::Values(EditorCase{"Add", Mode::Add, {messageBox(kAdded)}, {"新的", "我写的"}},
                    // A modify of a note the new file does not hold is a new note there.
                    EditorCase{"Modify", Mode::Modify, {messageBox(kModified)}, {"甲", "我写的"}}),
    testsupport::CaseName());

TEST_F(ReplacedFileTest, SearchAnswersOnlyFromTheFileShown) {
    replaceTheFile();
    program.openSearch();
    click(program.inSearch("che2"));
    retype(program.inSearch("Edit1"), QString::fromUtf8("别的内容二"));
    click(program.inSearch("SpeedButton1"));

    EXPECT_THAT(program.dialogs.shown(), ElementsAre(kReplacedBox));
    EXPECT_TRUE(program.inSearch("Edit1").isEnabled());
    expectWindowsShow(kOther);

    // Now the user sees the new file, the search is of it.
    click(program.inSearch("SpeedButton1"));
    EXPECT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.main().notes().currentRow(), 1);
    program.search().windowHandle()->close();
}

// Replaced by a file that is no notes file: the editor says another file is there that cannot
// be opened, not that none is, and keeps the note to try again.
TEST_F(ReplacedFileTest, ReplacedByAFileThatCannotBeOpenedIsToldSo) {
    program.openEditor(Mode::Add);
    retype(program.editorTitle(), QString::fromUtf8("新的"));
    retype(program.editorContent(), QString::fromUtf8("我写的"));
    move(program.databasePath(), backup());
    {
        std::ofstream text(other(), std::ios::trunc);
        text << "这不是笔记文件\n";
    }
    move(other(), program.databasePath());
    click(program.inEditor("BitBtn1"));

    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    const std::string told = program.dialogs.shown()[0].text.toStdString();
    EXPECT_THAT(told, HasSubstr("已被另一个文件替换"));
    EXPECT_THAT(told, HasSubstr("新的文件现在无法打开"));
    EXPECT_THAT(told, testing::Not(HasSubstr("找不到")));
    EXPECT_TRUE(program.editor().isVisible());
    EXPECT_EQ(program.editorContent().toPlainText(), QString::fromUtf8("我写的"));
    EXPECT_EQ(notesIn(backup()), kShown);
}

// Moved away with nothing in its place: the write is refused naming what is wrong, and the
// windows show no notes, as a start without the file does.
// Then put back: the same confirm writes the note into it, with no restart.
TEST_F(ReplacedFileTest, FileMovedAwayIsToldAndNothingIsMadeUntilItIsBack) {
    move(program.databasePath(), backup());
    program.openEditor(Mode::Add);
    retype(program.editorTitle(), QString::fromUtf8("新的"));
    retype(program.editorContent(), QString::fromUtf8("我写的"));
    click(program.inEditor("BitBtn1"));

    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_THAT(program.dialogs.shown()[0].text.toStdString(), HasSubstr("找不到数据库文件"));
    EXPECT_THAT(program.dialogs.shown()[0].text.toStdString(),
                HasSubstr("把文件放回原处后再按“添加”，就会写入它"));
    EXPECT_TRUE(program.editor().isVisible());
    EXPECT_FALSE(std::filesystem::exists(program.databasePath()));
    EXPECT_EQ(notesIn(backup()), kShown);
    EXPECT_EQ(program.grid().model()->rowCount(), 0);
    EXPECT_TRUE(program.countLine().empty());

    move(backup(), program.databasePath());
    click(program.inEditor("BitBtn1"));

    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[1], messageBox(kAdded));
    std::vector<Note> withTheNew = kShown;
    withTheNew.push_back({"新的", "我写的"});
    EXPECT_EQ(notesIn(program.databasePath()), withTheNew);
    EXPECT_TRUE(program.main().isVisible());
    expectWindowsShow(withTheNew);
}

}  // namespace
