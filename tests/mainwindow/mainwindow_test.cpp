// The main window: the grid and the content view follow the store's cursor both ways and
// another program's changes, the record count line, start-up with a missing file, the close
// question, the letter keys, the splitter, what a screen reader reads, the font and the layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

#include "Unit1.h"
#include "add.h"
#include "find.h"
#include "programwindows.h"
#include "readable.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::click;
using testsupport::moveMouse;
using testsupport::Note;
using testsupport::pressKey;
using testsupport::pressMouseButton;
using testsupport::PrintTo;
using testsupport::ProgramWindows;
using testsupport::questionBox;
using testsupport::releaseMouseButton;
using testsupport::typeKeys;
using Kind = testsupport::ScriptedDialogs::Kind;
using Entry = testsupport::ScriptedDialogs::Entry;
using namespace testsupport::texts;

std::vector<Note> numberedNotes(int count) {
    std::vector<Note> notes;
    for (int i = 1; i <= count; ++i) {
        notes.emplace_back("题目" + std::to_string(i),
                           "内容第" + std::to_string(i) + "条\r\n第二行");
    }
    return notes;
}

// The grid has the focus when the main window opens: the user's keys go to it.
void expectGridHasTheFocus(const ProgramWindows& program) {
    EXPECT_EQ(QGuiApplication::focusWindow(), program.main().windowHandle());
    EXPECT_EQ(QApplication::focusWidget(), &program.grid());
}

struct GridKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int startRow;
    int expectedRow;
};

class GridKeyTest : public testing::TestWithParam<GridKeyCase> {};

TEST_P(GridKeyTest, MovesTheCursorAndTheContentViewFollows) {
    ProgramWindows program(numberedNotes(60));
    QTableView& grid = program.grid();
    program.main().notes().moveTo(GetParam().startRow);
    expectGridHasTheFocus(program);

    pressKey(GetParam().key, GetParam().modifiers);

    const int row = GetParam().expectedRow;
    EXPECT_EQ(program.main().notes().currentRow(), row);
    EXPECT_EQ(grid.currentIndex().row(), row);
    EXPECT_EQ(program.content().shownText(),
              QString::fromStdString("内容第" + std::to_string(row + 1) + "条\n第二行"));
    EXPECT_TRUE(program.dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GridKeyTest,
    testing::Values(GridKeyCase{"Down", Qt::Key_Down, Qt::NoModifier, 0, 1},
                    GridKeyCase{"Up", Qt::Key_Up, Qt::NoModifier, 5, 4},
                    GridKeyCase{"UpOnFirst", Qt::Key_Up, Qt::NoModifier, 0, 0},
                    GridKeyCase{"DownOnLast", Qt::Key_Down, Qt::NoModifier, 59, 59},
                    GridKeyCase{"CtrlEnd", Qt::Key_End, Qt::ControlModifier, 0, 59},
                    GridKeyCase{"CtrlHome", Qt::Key_Home, Qt::ControlModifier, 30, 0}),
    testsupport::CaseName());

// Ctrl+Home and Ctrl+End go to the first and the last note in the column the cursor is in, so
// the titles stay in view; Home and End alone go to the row's first and last column.
TEST(MainWindowTest, CtrlHomeAndCtrlEndKeepTheColumnHomeAndEndGoAlongTheRow) {
    ProgramWindows program(numberedNotes(60));
    QTableView& grid = program.grid();
    expectGridHasTheFocus(program);
    const int lastColumn = grid.model()->columnCount() - 1;
    ASSERT_GT(lastColumn, 0);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
        int column;
    };
    const std::vector<Step> steps = {
        {Qt::Key_End, Qt::ControlModifier, 59, 0},
        {Qt::Key_End, Qt::NoModifier, 59, lastColumn},
        {Qt::Key_Home, Qt::ControlModifier, 0, lastColumn},
        {Qt::Key_End, Qt::ControlModifier, 59, lastColumn},
        {Qt::Key_Home, Qt::NoModifier, 59, 0},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0},
    };
    for (const Step& step : steps) {
        pressKey(step.key, step.modifiers);
        EXPECT_EQ(grid.currentIndex().row(), step.row);
        EXPECT_EQ(grid.currentIndex().column(), step.column);
        EXPECT_EQ(program.main().notes().currentRow(), step.row);
    }
    // In the title column at the last note, the titles are in view.
    EXPECT_EQ(grid.horizontalScrollBar()->value(), grid.horizontalScrollBar()->minimum());
}

TEST(MainWindowTest, PageKeysMoveByAPage) {
    ProgramWindows program(numberedNotes(60));
    expectGridHasTheFocus(program);
    pressKey(Qt::Key_PageDown);
    const int pageDown = program.main().notes().currentRow();
    EXPECT_GT(pageDown, 5);
    EXPECT_LT(pageDown, 59);
    pressKey(Qt::Key_PageUp);
    EXPECT_EQ(program.main().notes().currentRow(), 0);
}

// The titles can be read: their column is at least as wide as the grid shows, and the grid
// scrolls by whole rows, so that at the end no row is cut in half under the header.
TEST(MainWindowTest, TitlesAreReadableAndTheGridScrollsByWholeRows) {
    ProgramWindows program(numberedNotes(60));
    QTableView& grid = program.grid();
    EXPECT_GE(grid.columnWidth(0), grid.viewport()->width());

    expectGridHasTheFocus(program);
    pressKey(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(program.main().notes().currentRow(), 59);
    const int top = grid.rowAt(0);
    EXPECT_EQ(grid.rowViewportPosition(top), 0) << "the top row is cut under the header";
    EXPECT_LE(grid.rowViewportPosition(59) + grid.rowHeight(59), grid.viewport()->height())
        << "the last row is not shown whole";
}

TEST(MainWindowTest, ClickingARowMovesTheCursor) {
    ProgramWindows program(numberedNotes(5));
    QTableView& grid = program.grid();
    const QRect cell = grid.visualRect(grid.model()->index(3, 0));
    click(grid, cell.center());
    EXPECT_EQ(program.main().notes().currentRow(), 3);
    EXPECT_EQ(program.content().shownText(), QString::fromUtf8("内容第4条\n第二行"));
}

TEST(MainWindowTest, ClickingARowsIndicatorMovesTheCursor) {
    ProgramWindows program(numberedNotes(5));
    QTableView& grid = program.grid();
    QHeaderView& indicator = *grid.verticalHeader();
    const QPoint rowThree(indicator.width() / 2, indicator.sectionViewportPosition(3) + 3);
    click(indicator, rowThree);
    EXPECT_EQ(program.main().notes().currentRow(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(program.content().shownText(), QString::fromUtf8("内容第4条\n第二行"));
    EXPECT_TRUE(program.dialogs.shown().empty());
}

// Tab goes from cell to cell, row after row, and stops at the last cell of the last row;
// Shift+Tab goes back and stops at the first cell.
TEST(MainWindowTest, TabStopsAtTheEndsOfTheGrid) {
    ProgramWindows program(numberedNotes(3));
    QTableView& grid = program.grid();
    expectGridHasTheFocus(program);
    struct Step {
        Qt::KeyboardModifiers modifiers;
        int row;
        int column;
    };
    for (const Step step : {Step{{}, 0, 1}, Step{{}, 1, 0}, Step{{}, 1, 1}, Step{{}, 2, 0},
                            Step{{}, 2, 1}, Step{{}, 2, 1}, Step{Qt::ShiftModifier, 2, 0}}) {
        pressKey(Qt::Key_Tab, step.modifiers);
        EXPECT_EQ(grid.currentIndex().row(), step.row);
        EXPECT_EQ(grid.currentIndex().column(), step.column);
        EXPECT_EQ(program.main().notes().currentRow(), step.row);
    }
    pressKey(Qt::Key_Home, Qt::ControlModifier);
    pressKey(Qt::Key_Home);
    ASSERT_EQ(grid.currentIndex(), grid.model()->index(0, 0));
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, 0));
    EXPECT_EQ(program.main().notes().currentRow(), 0);
    EXPECT_EQ(QApplication::focusWidget(), &grid);
}

// With no note there is no cell to move to: Tab and Shift+Tab still stay in the grid.
TEST(MainWindowTest, TabInAnEmptyGridKeepsTheFocus) {
    ProgramWindows program(std::vector<Note>{});
    expectGridHasTheFocus(program);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &program.grid());
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &program.grid());
}

TEST(MainWindowTest, GridFollowsACursorMovedFromOutside) {
    ProgramWindows program(numberedNotes(100));
    store::NoteTable& table1 = program.main().notes();
    ASSERT_TRUE(table1.findTitle("题目90"));
    EXPECT_EQ(program.grid().currentIndex().row(), 89);
    EXPECT_EQ(program.content().shownText(), QString::fromUtf8("内容第90条\n第二行"));
    // The current row is scrolled into view.
    EXPECT_TRUE(program.grid().viewport()->rect().intersects(
        program.grid().visualRect(program.grid().currentIndex())));
    table1.first();
    EXPECT_EQ(program.grid().currentIndex().row(), 0);
}

// Another program deletes notes in the part of a large file the grid has not yet shown. The
// grid finds out as it paints, and scrolled up through those rows it shows the file as it is.
TEST(MainWindowTest, GridCatchesUpWithNotesDeletedWhereItHadNotLooked) {
    ProgramWindows program(numberedNotes(3000));
    QTableView& grid = program.grid();
    expectGridHasTheFocus(program);
    pressKey(Qt::Key_End, Qt::ControlModifier);
    testsupport::SqliteFile(program.databasePath())
        .exec("DELETE FROM c WHERE rowid BETWEEN 1501 AND 1600");
    // Up from the end with the mouse wheel, about a page at a time, as far as the rows read
    // from the start; the grid paints as it goes.
    for (int turn = 0; turn < 1000 && grid.verticalScrollBar()->value() > 0; ++turn) {
        testsupport::turnWheel(grid, 5);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(grid.verticalScrollBar()->value(), 0);
    QCoreApplication::processEvents();

    const std::vector<Note> notes = program.fileNotes();
    ASSERT_EQ(grid.model()->rowCount(), static_cast<int>(notes.size()));
    for (const int row : {0, 1499, 1500, 2000, 2899}) {
        EXPECT_EQ(grid.model()->index(row, 0).data().toString().toStdString(),
                  notes[static_cast<std::size_t>(row)].first);
    }
    pressKey(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(program.main().notes().currentRow(), 2899);
    EXPECT_EQ(program.content().shownText(), QString::fromUtf8("内容第3000条\n第二行"));
}

// Another program's change shows once the grid paints, with the cursor on the note it stood on.
TEST(MainWindowTest, GridAndContentViewShowAnotherProgramsChangeOnceTheyPaint) {
    ProgramWindows program(numberedNotes(3));
    QTableView& grid = program.grid();
    program.main().notes().moveTo(1);
    testsupport::SqliteFile(program.databasePath())
        .exec(
            "DELETE FROM c WHERE rowid = 1;"
            R"(UPDATE c SET "题目" = 'renamed', "内容" = 'new content' WHERE rowid = 2;)"
            R"(INSERT INTO c VALUES ('题目4', '内容4'))");
    grid.viewport()->repaint();
    QCoreApplication::processEvents();

    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), "renamed");
    EXPECT_EQ(grid.model()->index(2, 0).data().toString(), QString::fromUtf8("题目4"));
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(program.main().notes().currentRow(), 0);
    EXPECT_EQ(program.content().shownText(), "new content");
    // The count line is rewritten by the commands that write it, not by another program.
    EXPECT_EQ(program.countLine(), countLine(3));
}

// A key acts on the notes as they are now: Down goes to the note below the current one in
// the file as another program left it.
TEST(MainWindowTest, KeysActOnAnotherProgramsChange) {
    ProgramWindows program(numberedNotes(4));
    expectGridHasTheFocus(program);
    program.main().notes().moveTo(2);
    testsupport::SqliteFile(program.databasePath()).exec("DELETE FROM c WHERE rowid IN (1, 2)");
    pressKey(Qt::Key_Down);
    EXPECT_EQ(program.main().notes().currentRow(), 1);
    EXPECT_EQ(program.content().shownText(), QString::fromUtf8("内容第4条\n第二行"));
}

TEST(MainWindowTest, GridShowsFieldsAsColumnsMemosByTypeAndMarksOnlyTheCurrentRow) {
    ProgramWindows program;
    {
        testsupport::SqliteFile file(program.databasePath());
        file.exec(testsupport::kNotesSchema);
        file.exec(R"(INSERT INTO c VALUES ('有内容', 'text'), ('空内容', NULL))");
    }
    program.start();
    const QAbstractItemModel& model = *program.grid().model();
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal), QString::fromUtf8("题目"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal), QString::fromUtf8("内容"));
    EXPECT_EQ(model.data(model.index(0, 0)), QString::fromUtf8("有内容"));
    EXPECT_EQ(model.data(model.index(0, 1)), QStringLiteral("(MEMO)"));
    EXPECT_EQ(model.data(model.index(1, 1)), QStringLiteral("(Memo)"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).toString().isEmpty());
    EXPECT_TRUE(model.headerData(1, Qt::Vertical).toString().isEmpty());

    expectGridHasTheFocus(program);
    pressKey(Qt::Key_Down);
    EXPECT_TRUE(model.headerData(0, Qt::Vertical).toString().isEmpty());
    EXPECT_FALSE(model.headerData(1, Qt::Vertical).toString().isEmpty());
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

// Rows the grid has shown are kept; a delete or an add must not leave a moved row showing
// the note that stood there before.
TEST(MainWindowTest, GridShowsTheNotesThatStandInEachRowAfterADeleteAndAnAdd) {
    ProgramWindows program(numberedNotes(4));
    const QAbstractItemModel& model = *program.grid().model();
    const auto titles = [&] {
        std::vector<std::string> shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            shown.push_back(model.data(model.index(row, 0)).toString().toStdString());
        }
        return shown;
    };
    ASSERT_THAT(titles(), ElementsAre("题目1", "题目2", "题目3", "题目4"));

    QTableView& grid = program.grid();
    click(grid, grid.visualRect(model.index(1, 0)).center());
    program.dialogs.answerNext(true);
    click(program.inMain("btndel"));
    EXPECT_THAT(titles(), ElementsAre("题目1", "题目3", "题目4"));

    program.openEditor(ProgramWindows::EditorMode::Add);
    typeKeys(program.editorTitle(), QString::fromUtf8("题目5"));
    typeKeys(program.editorContent(), QString::fromUtf8("内容5"));
    click(program.inEditor("BitBtn1"));
    EXPECT_THAT(titles(), ElementsAre("题目1", "题目3", "题目4", "题目5"));
}

TEST(MainWindowTest, RecordCountLine) {
    for (const int count : {0, 12}) {
        ProgramWindows program(numberedNotes(count));
        EXPECT_EQ(program.countLine(), countLine(count));
    }
}

TEST(MainWindowTest, MissingFileShowsTheErrorAndOpensAnEmptyWindow) {
    ProgramWindows program;
    program.start();
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    const Entry& error = program.dialogs.shown()[0];
    EXPECT_EQ(error.kind, Kind::Error);
    EXPECT_THAT(error.text.toStdString(), HasSubstr(program.databasePath()));
    EXPECT_THAT(error.text.toStdString(), HasSubstr("找不到数据库文件"));
    EXPECT_TRUE(program.main().isVisible());
    EXPECT_EQ(program.grid().model()->rowCount(), 0);
    EXPECT_TRUE(program.content().shownText().isEmpty());
    EXPECT_TRUE(program.countLine().empty());
}

TEST(MainWindowTest, CloseAsksAndOnlyYesCloses) {
    ProgramWindows program(numberedNotes(1));
    // The window system's close request, as the title bar's close button sends it.
    program.dialogs.answerNext(false);
    EXPECT_FALSE(program.main().windowHandle()->close());
    EXPECT_TRUE(program.main().isVisible());

    program.dialogs.answerNext(true);
    EXPECT_TRUE(program.main().windowHandle()->close());
    EXPECT_FALSE(program.main().isVisible());
    EXPECT_THAT(program.dialogs.shown(), ElementsAre(questionBox(kAskQuit), questionBox(kAskQuit)));
    EXPECT_EQ(program.fileNotes().size(), 1u);
}

TEST(MainWindowTest, EscInTheGridDropsAPendingRecord) {
    ProgramWindows program(numberedNotes(2));
    store::NoteTable& table1 = program.main().notes();
    table1.append();
    table1.setField("题目", "pending");
    expectGridHasTheFocus(program);
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(table1.hasPending());
    table1.first();
    EXPECT_EQ(program.fileNotes().size(), 2u);
}

struct LetterCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class LetterKeyTest : public testing::TestWithParam<LetterCase> {
protected:
    static bool anyButtonDown(ProgramWindows& program) {
        const auto buttons = program.main().findChildren<QAbstractButton*>();
        return std::any_of(buttons.begin(), buttons.end(),
                           [](const QAbstractButton* button) { return button->isDown(); });
    }

    // Which command the key ran, told by what it left on screen.
    static std::string commandRun(ProgramWindows& program) {
        if (program.editor().isVisible()) {
            return program.editor().findChild<QPushButton*>("BitBtn1")->text() ==
                           QString::fromUtf16(Tad::kEditCaption)
                       ? "edit"
                       : "new";
        }
        if (program.search().isVisible()) {
            return "find";
        }
        if (!program.dialogs.shown().empty()) {
            return program.dialogs.shown()[0].text.toStdString();
        }
        return "nothing";
    }
};

TEST_P(LetterKeyTest, PressesTheButtonWhileTheGridHasTheFocus) {
    ProgramWindows program(numberedNotes(2));
    expectGridHasTheFocus(program);
    pressKey(GetParam().key, GetParam().modifiers);
    // A shortcut presses its button with a short animation, the button down meanwhile: then
    // the command is waited for. A key that pressed none has run nothing by now, or never will.
    if (anyButtonDown(program)) {
        static_cast<void>(QTest::qWaitFor([&] { return commandRun(program) != "nothing"; }, 500));
    } else {
        QCoreApplication::processEvents();
    }
    const std::string name = GetParam().name;
    const std::string expected = name.substr(0, name.find('_'));
    EXPECT_EQ(commandRun(program), expected == "delete" ? askDelete("题目1") : expected);
    for (QWidget* window : std::initializer_list<QWidget*>{&program.editor(), &program.search()}) {
        if (window->isVisible()) {
            window->windowHandle()->close();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Letters, LetterKeyTest,
                         testing::Values(LetterCase{"new_a", Qt::Key_A, Qt::NoModifier},
                                         LetterCase{"new_shiftA", Qt::Key_A, Qt::ShiftModifier},
                                         LetterCase{"new_altA", Qt::Key_A, Qt::AltModifier},
                                         LetterCase{"edit_e", Qt::Key_E, Qt::NoModifier},
                                         LetterCase{"edit_altE", Qt::Key_E, Qt::AltModifier},
                                         LetterCase{"find_f", Qt::Key_F, Qt::NoModifier},
                                         LetterCase{"delete_d", Qt::Key_D, Qt::NoModifier},
                                         LetterCase{"nothing_x", Qt::Key_X, Qt::NoModifier},
                                         LetterCase{"nothing_ctrlE", Qt::Key_E,
                                                    Qt::ControlModifier}),
                         testsupport::CaseName());

// Dragging the bar between the grid and the content view sets the grid's width on release;
// the content view keeps 30 pixels, and a grid of 30 pixels or fewer goes altogether.
TEST(MainWindowTest, SplitterSetsTheGridWidthOnRelease) {
    ProgramWindows program(numberedNotes(3));
    auto* splitter = program.main().findChild<QSplitter*>("Splitter2");
    ASSERT_NE(splitter, nullptr);
    EXPECT_FALSE(splitter->opaqueResize());
    struct Drag {
        int to;
        int gridWidth;
    };
    for (const Drag drag :
         {Drag{100, 100}, Drag{31, 31}, Drag{30, 0}, Drag{12, 0}, Drag{700, 602}}) {
        splitter->setSizes({169, 463});
        QSplitterHandle* handle = splitter->handle(1);
        // Held on the line it shows, in the middle of its wider handle, the bar goes where the
        // mouse is let go.
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        const QPoint target(drag.to - handle->x(), grip.y());
        pressMouseButton(*handle, grip);
        moveMouse(*handle, target);
        releaseMouseButton(*handle, target);
        EXPECT_EQ(splitter->sizes().front(), drag.gridWidth) << "dragged to " << drag.to;
        EXPECT_EQ(program.grid().isVisible() ? program.grid().width() : 0, drag.gridWidth)
            << "dragged to " << drag.to;
    }
}

// Esc while the bar is held puts it back where the drag began, whatever the mouse does until
// it lets go.
TEST(MainWindowTest, EscDuringASplitterDragLeavesTheGridAsItWas) {
    ProgramWindows program(numberedNotes(3));
    auto* splitter = program.main().findChild<QSplitter*>("Splitter2");
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip(0, handle->height() / 2);
    const QPoint target(100 - handle->x(), grip.y());
    // The focus stays in the grid: the held bar takes Esc all the same.
    pressMouseButton(*handle, grip);
    moveMouse(*handle, target);
    pressKey(Qt::Key_Escape);
    moveMouse(*handle, target + QPoint(-20, 0));
    releaseMouseButton(*handle, target);
    EXPECT_EQ(splitter->sizes().front(), 169);

    // The next drag works as usual.
    pressMouseButton(*handle, grip);
    moveMouse(*handle, target);
    releaseMouseButton(*handle, target);
    EXPECT_EQ(splitter->sizes().front(), 100);
}

// A screen reader reads the buttons by their captions and the grid's cells by their text.
TEST(MainWindowTest, ControlsAndCellsAreReadableByAssistiveTechnology) {
    ProgramWindows program(std::vector<Note>{{"购物清单", "牛奶"}});
    for (const char* name : {"btnnew", "btnedit", "btnfind", "btndel", "btndelall"}) {
        auto* button = program.main().findChild<QToolButton*>(name);
        QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(readable, nullptr) << name;
        EXPECT_EQ(readable->role(), QAccessible::Button) << name;
        EXPECT_EQ(readable->text(QAccessible::Name), QString(button->text()).remove(u'&')) << name;
    }
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&program.grid());
    ASSERT_NE(grid, nullptr);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QString::fromUtf8("购物清单"));
    QAccessibleInterface* content = QAccessible::queryAccessibleInterface(&program.content());
    ASSERT_NE(content, nullptr);
    ASSERT_NE(content->textInterface(), nullptr);
    EXPECT_EQ(content->textInterface()->text(0, content->textInterface()->characterCount()),
              QString::fromUtf8("牛奶"));
}

// The grid's and the content view's style sheets must not leave them in the default face,
// which has no Chinese: each character would then be drawn from whatever face has it.
TEST(MainWindowTest, TextPanesDrawInTheWindowsSongFont) {
    ProgramWindows program(numberedNotes(1));
    const QFontInfo window(program.main().font());
    QTableView& grid = program.grid();
    struct Pane {
        const char* name;
        const QWidget* widget;
    };
    for (const Pane& pane :
         {Pane{"grid cells", &grid}, Pane{"column headers", grid.horizontalHeader()},
          Pane{"row indicators", grid.verticalHeader()},
          Pane{"content view", &program.content()}}) {
        const QFontInfo drawn(pane.widget->font());
        EXPECT_EQ(drawn.family(), window.family()) << pane.name;
        EXPECT_EQ(drawn.pixelSize(), 12) << pane.name;
    }
}

TEST(MainWindowTest, LayoutKeepsItsSizesAndPlaces) {
    ProgramWindows program(numberedNotes(1));
    Tform1& window = program.main();
    EXPECT_EQ(window.size(), QSize(633, 427));
#ifdef Q_OS_WIN
    // Windows' thin frame cannot be dragged; the maximise box still works.
    EXPECT_TRUE(window.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
#else
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
#endif
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Ruxel备忘录"));
    // Centred, give or take the pixel that halving an odd size loses.
    EXPECT_LE((window.geometry().center() - QGuiApplication::primaryScreen()->geometry().center())
                  .manhattanLength(),
              2);
    struct Place {
        const char* name;
        QRect geometry;
    };
    for (const Place& place : {Place{"btnnew", {0, 0, 49, 57}}, Place{"btnedit", {49, 0, 49, 57}},
                               Place{"btnfind", {98, 0, 49, 57}}, Place{"btndel", {168, 0, 49, 57}},
                               Place{"btndelall", {217, 0, 56, 57}}}) {
        const auto* button = window.findChild<QToolButton*>(place.name);
        ASSERT_NE(button, nullptr) << place.name;
        EXPECT_EQ(button->geometry(), place.geometry) << place.name;
        EXPECT_TRUE(button->toolTip().isEmpty()) << place.name;
    }
    EXPECT_EQ(program.grid().width(), 169);
    EXPECT_EQ(program.content().width(), 463);
    EXPECT_EQ(program.grid().mapTo(&window, QPoint(0, 0)), QPoint(0, 61));
    EXPECT_EQ(program.content().mapTo(&window, QPoint(0, 0)), QPoint(170, 61));
    EXPECT_EQ(program.grid().height(), 347);
    EXPECT_EQ(QApplication::focusWidget(), &program.grid());
}

// Maximised by the window system (on X11, where a window that cannot be resized is offered
// no maximise, a tiling window manager sizes it all the same): the tool bar and the status
// bar span the window, the grid keeps its width and the content view takes the rest.
// Restored, every pane is where it was.
TEST(MainWindowTest, MaximisedTheGridKeepsItsWidthAndTheContentFillsTheRest) {
    ProgramWindows program(numberedNotes(1));
    Tform1& window = program.main();
    struct Panes {
        QRect grid;
        QRect content;
        QRect toolBar;
        QRect statusBar;
    };
    const auto panes = [&window, &program] {
        const auto placeOf = [&window](const QWidget& widget) {
            return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
        };
        return Panes{placeOf(program.grid()), placeOf(program.content()),
                     placeOf(*window.findChild<QWidget*>("CoolBar1")),
                     placeOf(*window.findChild<QWidget*>("bar"))};
    };
    const Panes before = panes();
    const QRect normal = window.windowHandle()->geometry();

    window.windowHandle()->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.width() > 633; }));
    const Panes maximised = panes();
    EXPECT_EQ(maximised.grid.topLeft(), before.grid.topLeft());
    EXPECT_EQ(maximised.grid.width(), before.grid.width());
    EXPECT_EQ(maximised.grid.bottom(), maximised.statusBar.top() - 1);
    EXPECT_EQ(maximised.content.left(), before.content.left());
    EXPECT_EQ(maximised.content.right(), window.width() - 1);
    EXPECT_EQ(maximised.toolBar.width(), window.width());
    EXPECT_EQ(maximised.statusBar.width(), window.width());
    EXPECT_EQ(maximised.statusBar.bottom(), window.height() - 1);
    EXPECT_EQ(maximised.content.bottom(), maximised.statusBar.top() - 1);

    // A window manager gives the window its old place back; the offscreen platform does not,
    // so the test does it as one would.
    window.windowHandle()->showNormal();
    window.windowHandle()->setGeometry(normal);
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.size() == QSize(633, 427); }));
    const Panes restored = panes();
    EXPECT_EQ(restored.grid, before.grid);
    EXPECT_EQ(restored.content, before.content);
    EXPECT_EQ(restored.toolBar, before.toolBar);
    EXPECT_EQ(restored.statusBar, before.statusBar);
}

}  // namespace
