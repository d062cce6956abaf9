// The content view on a note of megabytes: a line says that it is read, then how much is
// shown, until all of it is; what is copied from it is the note as it is, an overlong
// line whole; and a move to another note while a large one goes in shows only the other.
// Input goes through the window system.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <ostream>
#include <string>

#include "Unit1.h"
#include "add.h"
#include "notetext.h"
#include "programwindows.h"
#include "sqlitefile.h"
#include "userinput.h"

namespace {

using testsupport::click;
using testsupport::clickInto;
using testsupport::doubleClick;
using testsupport::pressKey;
using testsupport::ProgramWindows;
using testsupport::turnWheel;
using testsupport::typeKeys;

constexpr int kWaitMs = 20'000;

// About 8 MB of lines of Chinese and English joined by CR LF, with a line of 60,000
// characters among them.
std::string largeContent() {
    std::string text;
    for (int line = 1; text.size() < 8'000'000; ++line) {
        text += "第" + std::to_string(line) + "行 a line of a long note, 一行长的笔记\r\n";
        if (line == 1000) {
            for (int word = 0; word < 10'000; ++word) {
                text += "words ";
            }
            text += "\r\n";
        }
    }
    return text;
}

class LargeContentTest : public testing::Test {
protected:
    LargeContentTest() : program_({{"小", "small"}, {"大", large_}, {"后", "后面的一条"}}) {
        click(program_.grid(),
              program_.grid().visualRect(program_.grid().model()->index(0, 0)).center());
    }

    const QLabel& progressLine() const {
        return *program_.content().findChild<QLabel*>(QStringLiteral("progress"));
    }

    const std::string large_ = largeContent();
    ProgramWindows program_;
};

TEST_F(LargeContentTest, ShowsAtOnceSaysHowMuchUntilAllIsShownAndCopiesTheNoteAsItIs) {
    pressKey(Qt::Key_Down);
    ASSERT_FALSE(program_.content().showsWhole());
    EXPECT_TRUE(progressLine().isVisible());
    EXPECT_EQ(progressLine().text(), QStringLiteral("正在读取这条笔记..."));
    EXPECT_EQ(program_.content().shownText(), QString()) << "the view still shows the last note";

    // Read, the start of it shows before the rest.
    const QString showing = QStringLiteral("内容较长，正在显示：已显示 ");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return progressLine().text().startsWith(showing) || program_.content().showsWhole();
        },
        kWaitMs));
    EXPECT_FALSE(program_.content().showsWhole());
    EXPECT_TRUE(program_.content().shownText().startsWith(QStringLiteral("第1行 a line")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.content().showsWhole(); }, kWaitMs));
    EXPECT_FALSE(progressLine().isVisible());
    click(program_.content());
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == notetext::linesShown(large_))
        << "the copied text is " << QGuiApplication::clipboard()->text().size()
        << " characters long";
}

TEST_F(LargeContentTest, AMoveWhileALargeNoteGoesInShowsOnlyTheNoteMovedTo) {
    pressKey(Qt::Key_Down);
    ASSERT_FALSE(program_.content().showsWhole());
    pressKey(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.content().showsWhole(); }, kWaitMs));
    QTest::qWait(200);
    EXPECT_EQ(program_.content().shownText(), QStringLiteral("后面的一条"));
    EXPECT_FALSE(progressLine().isVisible());
}

// Made ready away from the window's thread, the content is in the editor's box as any note
// is: the whole text, with nothing to undo.
TEST_F(LargeContentTest, OpensInTheEditorWholeWithNothingToUndo) {
    pressKey(Qt::Key_Down);
    click(program_.inMain("btnedit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.editor().isVisible(); }, kWaitMs));
    QPlainTextEdit& box = program_.editorContent();
    EXPECT_TRUE(box.toPlainText() == notetext::linesShown(large_))
        << "the box holds " << box.toPlainText().size() << " characters";
    EXPECT_FALSE(box.document()->isUndoAvailable());
    clickInto(box);
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.document()->characterCount() - 1, notetext::linesShown(large_).size());
}

// The box of a large note goes by the note's lines wherever it keeps them: End and a letter at
// each of its first hundreds of lines, Down to the next, marks every one of them; a line joined
// to the one before and the last line are where the user put the caret; the scroll bar spans
// the whole note before any of it is scrolled to.
TEST_F(LargeContentTest, TheEditorsBoxGoesByTheNotesLines) {
    pressKey(Qt::Key_Down);
    click(program_.inMain("btnedit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.editor().isVisible(); }, kWaitMs));
    QPlainTextEdit& box = program_.editorContent();
    const int lines = static_cast<int>(notetext::linesShown(large_).count(u'\n')) + 1;
    const QScrollBar& bar = *box.verticalScrollBar();
    EXPECT_GT(bar.maximum(), lines - 40)
        << "the scroll bar spans " << bar.maximum() << " of " << lines << " lines";

    constexpr int kLinesMarked = 300;
    clickInto(box);
    pressKey(Qt::Key_Home, Qt::ControlModifier);
    for (int line = 0; line < kLinesMarked; ++line) {
        pressKey(Qt::Key_End);
        typeKeys(QStringLiteral("|"));
        pressKey(Qt::Key_Down);
    }
    pressKey(Qt::Key_Home);
    pressKey(Qt::Key_Backspace);
    pressKey(Qt::Key_End, Qt::ControlModifier);
    typeKeys(QStringLiteral("末"));
    EXPECT_EQ(bar.value(), bar.maximum());
    click(program_.inEditor("BitBtn1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.main().isVisible(); }, kWaitMs));

    std::string expected = large_;
    std::size_t lineEnd = 0;
    for (int line = 0; line < kLinesMarked; ++line) {
        lineEnd = expected.find("\r\n", lineEnd);
        expected.insert(lineEnd, "|");
        lineEnd += 3;
    }
    expected.erase(lineEnd - 2, 2);
    expected += "末";
    const std::string written = program_.fileNotes()[1].second;
    EXPECT_TRUE(written == expected)
        << "the file's content differs from byte "
        << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first -
               written.begin();
}

// Whatever edits the box of a large note, the confirm writes it: the box is not compared with
// the note it was filled with, but watched for edits.
struct ContentEditCase {
    const char* name;
    void (*edit)();
    std::string (*expected)(std::string stored);
};

void PrintTo(const ContentEditCase& each, std::ostream* out) {
    *out << each.name;
}

class ContentEditTest : public LargeContentTest,
                        public testing::WithParamInterface<ContentEditCase> {};

TEST_P(ContentEditTest, IsWritten) {
    QGuiApplication::clipboard()->setText(QStringLiteral("贴上的"));
    pressKey(Qt::Key_Down);
    click(program_.inMain("btnedit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.editor().isVisible(); }, kWaitMs));
    clickInto(program_.editorContent());
    GetParam().edit();
    click(program_.inEditor("BitBtn1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.main().isVisible(); }, kWaitMs));
    EXPECT_TRUE(program_.fileNotes()[1].second == GetParam().expected(large_))
        << "the content was left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ContentEditTest,
    testing::Values(
        ContentEditCase{"Typed",
                        [] {
                            pressKey(Qt::Key_End, Qt::ControlModifier);
                            typeKeys(QStringLiteral("末"));
                        },
                        [](std::string stored) { return stored + "末"; }},
        ContentEditCase{"Backspaced",
                        [] {
                            pressKey(Qt::Key_End, Qt::ControlModifier);
                            pressKey(Qt::Key_Backspace);
                        },
                        [](std::string stored) { return stored.substr(0, stored.size() - 2); }},
        ContentEditCase{"Cut",
                        [] {
                            pressKey(Qt::Key_Home, Qt::ControlModifier);
                            pressKey(Qt::Key_End, Qt::ShiftModifier);
                            pressKey(Qt::Key_X, Qt::ControlModifier);
                        },
                        [](std::string stored) { return stored.substr(stored.find("\r\n")); }},
        ContentEditCase{"Pasted",
                        [] {
                            pressKey(Qt::Key_Home, Qt::ControlModifier);
                            pressKey(Qt::Key_V, Qt::ControlModifier);
                        },
                        [](std::string stored) { return "贴上的" + stored; }}),
    [](const auto& each) { return std::string(each.param.name); });

// A triple click in the box of a large note selects the line under the pointer, as in the box
// of any note, and a drag or a Shift+click from there goes on by whole lines, up or down.
struct TripleClickCase {
    const char* name;
    int clickedLine;
    int extendedToLine;
    bool byShiftClick;
};

void PrintTo(const TripleClickCase& each, std::ostream* out) {
    *out << each.name;
}

class TripleClickTest : public LargeContentTest,
                        public testing::WithParamInterface<TripleClickCase> {};

TEST_P(TripleClickTest, SelectsWholeLinesOfTheNote) {
    pressKey(Qt::Key_Down);
    click(program_.inMain("btnedit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.editor().isVisible(); }, kWaitMs));
    QPlainTextEdit& box = program_.editorContent();
    // Shown, as the user sees it before pointing at a line of it.
    QCoreApplication::processEvents();
    const auto pointAtLine = [&box](int line) {
        QTextCursor start(box.document());
        start.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, line - 1);
        return box.cursorRect(start).center() + QPoint(30, 0);
    };
    const QPoint clicked = pointAtLine(GetParam().clickedLine);
    const QPoint extendedTo = pointAtLine(GetParam().extendedToLine);
    doubleClick(box, clicked);
    if (GetParam().byShiftClick) {
        click(box, clicked);
        click(box, extendedTo, Qt::LeftButton, Qt::ShiftModifier);
    } else {
        testsupport::pressMouseButton(box, clicked);
        testsupport::moveMouse(box, extendedTo);
        testsupport::releaseMouseButton(box, extendedTo);
    }
    pressKey(Qt::Key_C, Qt::ControlModifier);

    QString expected;
    const auto [first, last] = std::minmax(GetParam().clickedLine, GetParam().extendedToLine);
    for (int line = first; line <= last; ++line) {
        expected += QStringLiteral("第%1行 a line of a long note, 一行长的笔记\n").arg(line);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text().left(1000), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, TripleClickTest,
                         testing::Values(TripleClickCase{"TheLineClicked", 3, 3, false},
                                         TripleClickCase{"DraggedDown", 3, 6, false},
                                         TripleClickCase{"DraggedUp", 6, 2, false},
                                         TripleClickCase{"ShiftClickedBelow", 3, 7, true},
                                         TripleClickCase{"ShiftClickedAbove", 6, 1, true}),
                         [](const auto& each) { return std::string(each.param.name); });

// A change to the title of the note shown reads its content again, and finds it the same:
// the view leaves it where the user scrolled it, rather than laying it out anew at the top.
TEST_F(LargeContentTest, AChangeToTheTitleLeavesTheContentWhereItWasScrolled) {
    pressKey(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.content().showsWhole(); }, kWaitMs));
    turnWheel(program_.content(), -30);
    const int scrolled = program_.content().verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    click(program_.inMain("btnedit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.editor().isVisible(); }, kWaitMs));
    typeKeys(program_.editorTitle(), QStringLiteral("的新题目"));
    click(program_.inEditor("BitBtn1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.main().isVisible(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.content().showsWhole(); }, kWaitMs));
    EXPECT_EQ(program_.fileNotes()[1].first, "大的新题目");
    EXPECT_EQ(program_.content().verticalScrollBar()->value(), scrolled);
}

// A large note whose lines also break at a CR alone and at Unicode's line separator, which the
// box shows as lines of their own: a 修改 of the title alone leaves the content in the file as
// it was, to the byte.
TEST(LargeContentBreaksTest, ATitleChangedAloneLeavesTheContentAsItWas) {
    std::string large = largeContent();
    large.insert(large.find("a line", 200), "\r");
    large.insert(large.find("a line", 400), "\u2028");
    ProgramWindows program({{"小", "small"}, {"大", large}});
    click(program.grid(), program.grid().visualRect(program.grid().model()->index(1, 0)).center());

    click(program.inMain("btnedit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.editor().isVisible(); }, kWaitMs));
    typeKeys(program.editorTitle(), QStringLiteral("的新题目"));
    click(program.inEditor("BitBtn1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.main().isVisible(); }, kWaitMs));
    ASSERT_EQ(program.fileNotes()[1].first, "大的新题目");
    EXPECT_TRUE(program.fileNotes()[1].second == large) << "the content was written again";
}

// The note is read again while it still goes into the view (another program wrote to the file
// while the editor was open): the view ends with all of it, not with what it had so far.
TEST(LargeContentAgainTest, ANoteReadAgainWhileItGoesInEndsWhole) {
    std::string large = largeContent();
    while (large.size() < 20'000'000) {
        large += large;
    }
    ProgramWindows program({{"小", "small"}, {"大", large}});
    QTableView& grid = program.grid();
    click(grid, grid.visualRect(grid.model()->index(0, 0)).center());
    pressKey(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !program.content().shownText().isEmpty() || program.content().showsWhole(); },
        kWaitMs));
    ASSERT_FALSE(program.content().showsWhole());

    testsupport::SqliteFile(program.databasePath()).exec("INSERT INTO c VALUES ('别处', '一条')");
    click(program.inMain("btnedit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.editor().isVisible(); }, kWaitMs));
    click(program.inEditor("BitBtn2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.main().isVisible(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.content().showsWhole(); }, kWaitMs));
    EXPECT_TRUE(program.content().shownText() == notetext::linesShown(large))
        << "the view holds " << program.content().shownText().size() << " characters";
}

}  // namespace
