// The paths a window manager and real X input take part in, through the built program on a
// display of its own: delete-all on a large file stopped in its modal progress window by a
// click on 取消 and by Esc, and let run to its end; the confirmation boxes, above the other
// windows, answered with keys and clicks, the close question among them after the window
// manager's Alt+F4; and text brought into the editor's title box by the context menu's
// Paste, by the middle button from the primary selection and by a drop from another program,
// each held to the box's 50 bytes. The outcome is read from the notes file, through SQLite,
// and from the windows that are up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRect>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktop.h"
#include "dialogpicture.h"
#include "displaysession.h"
#include "notesfile.h"
#include "otherprograms.h"
#include "programcopy.h"
#include "readable.h"
#include "sqlitefile.h"
#include "tempdir.h"

namespace {

using display::Desktop;
using display::WindowId;
using testing::IsEmpty;
using testsupport::Note;
using testsupport::PrintTo;
using testsupport::SqliteFile;

// The windows' captions, as patterns for the whole name.
const QString kEditorName = QStringLiteral("welcome");
const QString kSearchName = QStringLiteral("查找\\.\\.\\.");
// The plain message box and the progress window.
const QString kProgramBoxName = QStringLiteral("Tarvesh");
const QString kConfirmName = QStringLiteral("Information");

// Places in the main window's client area: the middle of toolbar buttons.
constexpr QPoint kAddButton(24, 28);
constexpr QPoint kEditButton(73, 28);
constexpr QPoint kFindButton(122, 28);
constexpr QPoint kDeleteAllButton(245, 28);
// And in the editor's.
constexpr QPoint kTitleBox(220, 18);
constexpr QPoint kContentBox(220, 200);
// Low in the content box, where the progress window, which comes in the editor's middle, is not.
constexpr QPoint kContentBoxLow(60, 340);
constexpr QPoint kConfirmButton(280, 388);

// The confirmation box's buttons along its bottom, left to right.
constexpr int kYesButton = 0;
constexpr int kNoButton = 1;

constexpr int kLargeFileNotes = 2'000'000;
// The progress window goes this soon after the user stops the work, on a machine that may be
// busy with other tests.
constexpr int kStopTimeoutMs = 2000;
// Deleting every note of the large file, with room for a busy machine.
constexpr int kDeleteAllTimeoutMs = 120000;

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

int noteCount(const std::string& path) {
    return std::stoi(SqliteFile(path).query("SELECT count(*) FROM c").at(0).at(0).value());
}

// The large file, made at its first use in the run and copied for each case: one statement
// of generated notes, with neither a journal nor a wait for the disk while it is made. Its
// table has a trigger of its own, as a file another program watches may have: delete-all then
// goes a batch of rows at a time, long enough to be seen and stopped, where a table without
// one is emptied in a moment.
const std::string& largeFile() {
    static const testsupport::TempDir folder;
    static const std::string path = [] {
        const std::string made = folder.file("c.mdb");
        SqliteFile file(made);
        file.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
        file.exec(testsupport::kNotesSchema);
        file.exec(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < )" +
                  std::to_string(kLargeFileNotes) +
                  R"() INSERT INTO c ("题目", "内容") SELECT '笔记 ' || i, '内容 ' || i FROM n)");
        file.exec(store::createRowCounter());
        file.exec("CREATE TRIGGER watched AFTER DELETE ON c BEGIN SELECT 1; END");
        return made;
    }();
    return path;
}

class DisplayTest : public testing::Test {
protected:
    // c.mdb holding the notes, the program started over it, its main window up.
    void startOn(const std::vector<Note>& notes) {
        testsupport::makeNotesFile(notesFile(), notes);
        startProgram();
    }

    // The program over the c.mdb in the test's folder.
    void startProgram() {
        program_.emplace(desktop_, dir_.path());
        const std::optional<WindowId> window = program_->waitForMainWindow();
        ASSERT_TRUE(window) << "the main window did not come";
        main_ = *window;
    }

    // The box that a click on the toolbar button brings up.
    std::optional<WindowId> boxAfterClick(WindowId window, QPoint button, const QString& name) {
        desktop_.click(window, button);
        return desktop_.waitForWindow(name);
    }

    // The buttons along the dialog's bottom once it shows as many, painted.
    std::vector<QRect> buttonsOf(WindowId dialog, std::size_t count) const {
        std::vector<QRect> buttons;
        for (int attempt = 0; attempt < kPaintAttempts && buttons.size() != count; ++attempt) {
            buttons = display::buttonsAlongBottom(desktop_.session().grab(dialog));
        }
        return buttons;
    }

    // A click on 查找 brings up the search window only when no box holds the program and no
    // work keeps input away from its windows: the command before is over and has shown all it
    // was going to. While work ends (a stopped deletion rolled back) the program drops the
    // click, and the user clicks again.
    bool takesCommands() const {
        const QDeadlineTimer deadline(display::kWindowTimeoutMs);
        do {
            desktop_.click(main_, kFindButton);
            if (desktop_.waitForWindow(kSearchName, kClickAgainMs)) {
                return true;
            }
        } while (!deadline.hasExpired());
        return false;
    }

    // Another program's window, which the user drags `text` from.
    void startDragSource(const QString& text) {
        dragSource_.emplace(desktop_, text, kDragSourcePlace);
    }

    // A drag from that window to a box of the editor at `target`, with the steps a hand makes:
    // up beside the editor to the box's height, then across into the box, so that no other
    // control that takes text is passed over. True once the box has said, within the time
    // given, that it takes the drop; the button is still down.
    bool dragInto(WindowId editor, QPoint target, int answerWithinMs) {
        display::DragSource& source = *dragSource_;
        const QPoint grip(80, 40);
        desktop_.moveTo(source.window(), grip);
        desktop_.press();
        if (!source.waitForLine("dragging")) {
            ADD_FAILURE() << "no drag started: " << source.said();
            return false;
        }
        const QPoint start = desktop_.session().origin(source.window()).value() + grip -
                             desktop_.session().origin(editor).value();
        const QPoint turn(start.x(), target.y());
        constexpr int kSteps = 4;
        for (const auto& [from, to] : {std::pair(start, turn), std::pair(turn, target)}) {
            for (int step = 1; step <= kSteps; ++step) {
                desktop_.moveTo(editor, from + (to - from) * step / kSteps);
            }
        }
        return acceptedAfterMoving(source, editor, target, answerWithinMs);
    }

    // Qt's drag tells the target no new place while it waits for the answer about the last
    // one, nor afterwards: on a busy machine the last answer may be about a place beside the
    // box, and the drag stands there. A hand moves on; so does this, a pixel to and fro in
    // the box, until the box has answered that it takes the drop.
    bool acceptedAfterMoving(display::DragSource& source, WindowId editor, QPoint target,
                             int withinMs) const {
        const QDeadlineTimer deadline(withinMs);
        for (int move = 0; !deadline.hasExpired(); ++move) {
            if (source.waitForLine("accepted", std::min(kAnswerWaitMs, withinMs))) {
                return true;
            }
            desktop_.moveTo(editor, target + QPoint(move % 2, 0));
        }
        return false;
    }

    std::string notesFile() const { return dir_.file("c.mdb"); }

    static constexpr int kClickAgainMs = 300;
    // Grabbing a dialog as it comes may find it not yet painted; a grab takes some ten
    // milliseconds, so these are a few seconds at most.
    static constexpr int kPaintAttempts = 300;

    testsupport::TempDir dir_;
    Desktop desktop_{display::session()};
    std::optional<display::ProgramCopy> program_;
    WindowId main_ = 0;
    // The other program stays until the test's end: the program asks it for the text while it
    // handles the drop, some time after the input is sent.
    std::optional<display::DragSource> dragSource_;

    static constexpr int kAnswerWaitMs = 500;
    // Left of the editor, which is centred on the 1024-pixel-wide screen.
    static constexpr QPoint kDragSourcePlace{10, 560};
};

// Delete-all on a large file, stopped in the progress window as soon as it is up: it goes
// at once, no message says all was deleted, and the file keeps every note.
enum class Stop { ClickOnCancel, Escape };

struct StopCase {
    const char* name;
    Stop stop;
};

class DeleteAllStopTest : public DisplayTest, public testing::WithParamInterface<StopCase> {};

TEST_P(DeleteAllStopTest, GoesAtOnceAndKeepsEveryNote) {
    std::filesystem::copy_file(largeFile(), notesFile());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::optional<WindowId> question = boxAfterClick(main_, kDeleteAllButton, kConfirmName);
    ASSERT_TRUE(question) << "no confirmation box came after a click on 全部删除";
    desktop_.keys(*question, {QStringLiteral("Return")});
    const std::optional<WindowId> progress = desktop_.waitForWindow(kProgramBoxName);
    ASSERT_TRUE(progress) << "no progress window came";

    if (GetParam().stop == Stop::ClickOnCancel) {
        const std::vector<QRect> buttons = buttonsOf(*progress, 1);
        ASSERT_EQ(buttons.size(), 1u) << "取消 was not found along the progress window's bottom";
        ASSERT_TRUE(desktop_.isVisible(*progress))
            << "the deletion ended before 取消 was found: the large file is too small";
        desktop_.click(*progress, buttons.front().center());
    } else {
        desktop_.keys(*progress, {QStringLiteral("Escape")});
    }
    QElapsedTimer sinceStop;
    sinceStop.start();
    ASSERT_TRUE(desktop_.waitUntilGone(*progress, kStopTimeoutMs))
        << "the progress window was still up " << kStopTimeoutMs << " ms after the stop";
    const qint64 goneAfterMs = sinceStop.elapsed();
    EXPECT_TRUE(takesCommands()) << "the program took no command after the stop";
    // What the stop costs: the window goes at once, the rolling back takes longer.
    RecordProperty("progress_window_gone_after_ms", static_cast<int>(goneAfterMs));
    RecordProperty("commands_taken_after_ms", static_cast<int>(sinceStop.elapsed()));
    // Only the message that all was deleted would be so named now.
    EXPECT_THAT(desktop_.windows(kProgramBoxName), IsEmpty());
    EXPECT_EQ(noteCount(notesFile()), kLargeFileNotes);
}

INSTANTIATE_TEST_SUITE_P(Ways, DeleteAllStopTest,
                         testing::Values(StopCase{"ClickOnCancel", Stop::ClickOnCancel},
                                         StopCase{"Escape", Stop::Escape}),
                         testsupport::CaseName());

// Let run to its end, delete-all says so in a message box, which Enter dismisses, and leaves
// the file empty.
TEST_F(DisplayTest, DeleteAllLetRunEmptiesTheFileAndSaysSo) {
    std::filesystem::copy_file(largeFile(), notesFile());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::optional<WindowId> question = boxAfterClick(main_, kDeleteAllButton, kConfirmName);
    ASSERT_TRUE(question) << "no confirmation box came after a click on 全部删除";
    desktop_.keys(*question, {QStringLiteral("Return")});
    const std::optional<WindowId> progress = desktop_.waitForWindow(kProgramBoxName);
    ASSERT_TRUE(progress) << "no progress window came";

    QElapsedTimer deletion;
    deletion.start();
    ASSERT_TRUE(desktop_.waitUntilGone(*progress, kDeleteAllTimeoutMs))
        << "the deletion did not end";
    // How much time the other cases have to stop it.
    RecordProperty("progress_window_up_for_ms", static_cast<int>(deletion.elapsed()));
    const std::optional<WindowId> message =
        desktop_.waitForWindow(kProgramBoxName, display::kWindowTimeoutMs, {*progress});
    ASSERT_TRUE(message) << "no message came when the deletion was done";
    desktop_.keys(*message, {QStringLiteral("Return")});
    ASSERT_TRUE(desktop_.waitUntilGone(*message)) << "Enter did not dismiss the message";
    EXPECT_TRUE(takesCommands()) << "the program took no command after the message";
    EXPECT_EQ(noteCount(notesFile()), 0);
}

// An answer to a confirmation box: a key pressed in it, or else a click on one of its
// buttons.
struct Answer {
    const char* key;
    int button;
};

constexpr Answer kKey(const char* key) {
    return {key, -1};
}

constexpr Answer kClick(int button) {
    return {nullptr, button};
}

struct ConfirmCase {
    const char* name;
    Answer answer;
};

class ConfirmationTest : public DisplayTest {
protected:
    void answer(WindowId box, const Answer& given) {
        if (given.key != nullptr) {
            desktop_.keys(box, {QString::fromLatin1(given.key)});
            return;
        }
        const std::vector<QRect> buttons = buttonsOf(box, 2);
        ASSERT_EQ(buttons.size(), 2u) << "Yes and No were not found along the box's bottom";
        desktop_.click(box, buttons.at(static_cast<std::size_t>(given.button)).center());
    }
};

// No to delete-all's question leaves every note; the program goes on taking commands.
class DeleteAllRefusedTest : public ConfirmationTest,
                             public testing::WithParamInterface<ConfirmCase> {};

TEST_P(DeleteAllRefusedTest, LeavesTheFileAsItWas) {
    const std::vector<Note> notes = {{"购物清单", "牛奶"}, {"会议记录", "周一"}, {"x", "y"}};
    ASSERT_NO_FATAL_FAILURE(startOn(notes));
    const std::optional<WindowId> question = boxAfterClick(main_, kDeleteAllButton, kConfirmName);
    ASSERT_TRUE(question) << "no confirmation box came after a click on 全部删除";
    ASSERT_NO_FATAL_FAILURE(answer(*question, GetParam().answer));
    ASSERT_TRUE(desktop_.waitUntilGone(*question)) << "the answer did not close the box";

    EXPECT_TRUE(takesCommands()) << "the program took no command after the answer";
    EXPECT_THAT(desktop_.windows(kProgramBoxName), IsEmpty());
    EXPECT_EQ(SqliteFile(notesFile()).notes(), notes);
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteAllRefusedTest,
                         testing::Values(ConfirmCase{"NKey", kKey("n")},
                                         ConfirmCase{"ClickOnNo", kClick(kNoButton)}),
                         testsupport::CaseName());

// Alt+F4, the window manager's close, asks before the program ends: No keeps it running and
// taking commands, Yes ends it with exit code 0.
struct CloseCase {
    const char* name;
    Answer answer;
    bool ends;
};

class CloseQuestionTest : public ConfirmationTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuestionTest, AnswerDecides) {
    ASSERT_NO_FATAL_FAILURE(startOn({{"购物清单", "牛奶"}}));
    desktop_.keys(main_, {QStringLiteral("alt+F4")});
    const std::optional<WindowId> question = desktop_.waitForWindow(kConfirmName);
    ASSERT_TRUE(question) << "no question came after Alt+F4";
    ASSERT_NO_FATAL_FAILURE(answer(*question, GetParam().answer));

    if (GetParam().ends) {
        EXPECT_EQ(program_->waitForExit(display::kWindowTimeoutMs), std::optional<int>(0))
            << "the program did not end with exit code 0";
    } else {
        ASSERT_TRUE(desktop_.waitUntilGone(*question)) << "the answer did not close the box";
        EXPECT_TRUE(takesCommands()) << "the program took no command after the answer";
        EXPECT_TRUE(program_->isRunning());
        EXPECT_TRUE(desktop_.isVisible(main_));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestionTest,
                         testing::Values(CloseCase{"NKey", kKey("n"), false},
                                         CloseCase{"ClickOnNo", kClick(kNoButton), false},
                                         CloseCase{"Escape", kKey("Escape"), false},
                                         CloseCase{"YKey", kKey("y"), true},
                                         CloseCase{"ClickOnYes", kClick(kYesButton), true},
                                         CloseCase{"Return", kKey("Return"), true}),
                         testsupport::CaseName());

// Text wider than the title box takes, brought in by each way that needs the real display:
// the box keeps what fits of it, 50 bytes of GB2312 (a Latin letter takes one, a Chinese
// character two), and the added note has that title. Latin letters alone cannot tell the
// box's limit from the store's, which cuts a VARCHAR(50) title at 50 characters; Chinese ones
// can.
enum class Way { ContextMenuPaste, MiddleClick, Drop };

struct TitleCase {
    const char* name;
    Way way;
    const char* character;  // UTF-8
    int offered;
    int kept;
};

class TitleBoxTest : public DisplayTest, public testing::WithParamInterface<TitleCase> {
protected:
    void bringIn(WindowId editor, const QString& text) {
        switch (GetParam().way) {
            case Way::ContextMenuPaste:
                pasteFromMenu(editor, text);
                return;
            case Way::MiddleClick:
                selection_.emplace(desktop_, display::SelectionOwner::Selection::Primary, text);
                desktop_.click(editor, kTitleBox, Desktop::Button::Middle);
                return;
            case Way::Drop:
                drop(editor, text);
                return;
        }
    }

    void pasteFromMenu(WindowId editor, const QString& text) {
        selection_.emplace(desktop_, display::SelectionOwner::Selection::Clipboard, text);
        const std::set<WindowId> before = desktop_.windowsOf(program_->processId());
        desktop_.click(editor, kTitleBox, Desktop::Button::Right);
        const std::optional<WindowId> menu =
            desktop_.waitForWindowOf(program_->processId(), before);
        ASSERT_TRUE(menu) << "no context menu came after a right click in the title box";
        // Paste's accelerator.
        desktop_.keysToFocus({QStringLiteral("p")});
        ASSERT_TRUE(desktop_.waitUntilGone(*menu)) << "P did not choose from the context menu";
    }

    void drop(WindowId editor, const QString& text) {
        startDragSource(text);
        ASSERT_TRUE(dragInto(editor, kTitleBox, display::kWindowTimeoutMs))
            << "the title box did not take the drag: " << dragSource_->said();
        desktop_.release();
        ASSERT_TRUE(dragSource_->waitForLine("dropped copy"))
            << "the drop was not taken: " << dragSource_->said();
    }

    // The other program stays until the test's end: the program asks it for the text while it
    // handles the click or the menu's choice, some time after the input is sent.
    std::optional<display::SelectionOwner> selection_;
};

TEST_P(TitleBoxTest, KeepsFiftyBytes) {
    const TitleCase& tested = GetParam();
    ASSERT_NO_FATAL_FAILURE(startOn({}));
    const std::optional<WindowId> editor = boxAfterClick(main_, kAddButton, kEditorName);
    ASSERT_TRUE(editor) << "the editor did not come after a click on 添加";

    ASSERT_NO_FATAL_FAILURE(
        bringIn(*editor, QString::fromStdString(repeated(tested.character, tested.offered))));
    desktop_.click(*editor, kContentBox);
    desktop_.type(QStringLiteral("typed content"));
    desktop_.click(*editor, kConfirmButton);
    const std::optional<WindowId> message = desktop_.waitForWindow(kProgramBoxName);
    ASSERT_TRUE(message) << "no message came after a click on 添加 in the editor";
    desktop_.keys(*message, {QStringLiteral("Return")});
    ASSERT_TRUE(desktop_.waitUntilGone(*message)) << "Enter did not dismiss the message";

    const std::vector<Note> notes = SqliteFile(notesFile()).notes();
    ASSERT_EQ(notes.size(), 1u) << "the note was not added";
    EXPECT_EQ(QString::fromStdString(notes.front().first),
              QString::fromStdString(repeated(tested.character, tested.kept)));
    EXPECT_EQ(notes.front().second, "typed content");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TitleBoxTest,
    testing::Values(TitleCase{"ContextMenuPasteLatin", Way::ContextMenuPaste, "x", 80, 50},
                    TitleCase{"ContextMenuPasteChinese", Way::ContextMenuPaste, "长", 30, 25},
                    TitleCase{"MiddleClickLatin", Way::MiddleClick, "x", 80, 50},
                    TitleCase{"MiddleClickChinese", Way::MiddleClick, "长", 30, 25},
                    TitleCase{"DropLatin", Way::Drop, "y", 80, 50},
                    TitleCase{"DropChinese", Way::Drop, "长", 30, 25}),
    testsupport::CaseName());

// A write that runs as long work with the editor open - a note of megabytes, which a trigger of
// the file's makes last two seconds of computing, well inside the time a statement may take -
// takes no drop from another program into the editor's boxes, as it takes no key or click: the
// note written is what the boxes held, the dropped text is refused and the box never shows it.
TEST_F(DisplayTest, WorkUnderWayWithTheEditorOpenTakesNoDrop) {
    const std::string content = repeated("一条很长的笔记的一行 a line of a long note\r\n", 80'000);
    testsupport::makeNotesFile(notesFile(), {{"长笔记", content}});
    {
        SqliteFile file(notesFile());
        file.exec("CREATE TABLE slowness (x)");
        file.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
            "INSERT INTO slowness SELECT i FROM n");
        file.exec(
            "CREATE TRIGGER slow_update AFTER UPDATE ON c "
            "BEGIN SELECT count(*) FROM slowness a, slowness b, slowness c; END");
    }
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::optional<WindowId> editor = boxAfterClick(main_, kEditButton, kEditorName);
    ASSERT_TRUE(editor) << "the editor did not come after a click on 修改";
    desktop_.click(*editor, kTitleBox);
    desktop_.keys(*editor, {QStringLiteral("End")});
    desktop_.type(QStringLiteral("x"));
    // Up before the write begins: the drag comes as soon as the write has.
    startDragSource(QStringLiteral("拖进来的"));
    desktop_.click(*editor, kConfirmButton);

    const bool taken = dragInto(*editor, kContentBoxLow, 300);
    desktop_.release();
    ASSERT_FALSE(taken) << "the content box took a drop while the note was written";
    ASSERT_TRUE(dragSource_->waitForLine("dropped none")) << dragSource_->said();
    // The write was still under way: its progress window, which comes after half a second.
    const std::optional<WindowId> progress = desktop_.waitForWindow(kProgramBoxName);
    ASSERT_TRUE(progress && desktop_.isVisible(*progress))
        << "the write was over before the drag was";

    ASSERT_TRUE(desktop_.waitUntilGone(*progress, kDeleteAllTimeoutMs));
    const std::optional<WindowId> message = desktop_.waitForWindow(kProgramBoxName);
    ASSERT_TRUE(message) << "no message came after the write";
    desktop_.keys(*message, {QStringLiteral("Return")});
    const std::vector<Note> notes = SqliteFile(notesFile()).notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front().first, "长笔记x");
    EXPECT_TRUE(notes.front().second == content) << "the content was changed";
}

}  // namespace
