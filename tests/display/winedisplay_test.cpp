// The Windows program under wine on a real X display, driven with real X input as a user
// drives it: start, a note whose Chinese title comes through the clipboard added, found, and
// deleted, every note deleted, the question before it ends, and a second copy that ends at
// once. c.mdb is read afterwards with SQLite, as another program reads it. The portable folder
// is NOTES_WINDOWS_PACKAGE, the wine prefix for X NOTES_WINE_X11_PREFIX
// (scripts/windows/test.sh gives both).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop.h"
#include "displaysession.h"
#include "otherprograms.h"
#include "sqlitefile.h"
#include "tempdir.h"
#include "wineprogram.h"

namespace {

namespace fs = std::filesystem;
using display::Desktop;
using display::SelectionOwner;
using display::WindowId;
using display::WineProgram;
using testsupport::Note;
using testsupport::SqliteFile;

const QString kEditorName = QStringLiteral("welcome");
const QString kSearchName = QStringLiteral("查找\\.\\.\\.");
const QString kMessageName = QStringLiteral("Tarvesh");
const QString kQuestionName = QStringLiteral("Information");

// Client-area places of the controls, as the windows lay them out.
constexpr QPoint kAddButton(24, 28);
constexpr QPoint kFindButton(122, 28);
constexpr QPoint kDeleteButton(192, 28);
constexpr QPoint kDeleteAllButton(245, 28);
constexpr QPoint kConfirmButton(280, 388);
constexpr QPoint kKeywordBox(150, 66);
constexpr QPoint kFindFromTheFirst(152, 92);

constexpr int kWineWindowTimeoutMs = 60000;
// How long a search that found its note is given to say otherwise.
constexpr int kNoMessageMs = 2000;

class WineDisplayTest : public testing::Test {
protected:
    static void SetUpTestSuite() { WineProgram::prepareWine(display::session()); }

    WineDisplayTest() {
        folder_ = dir_.path() / "笔记本 测试";
        fs::copy(qEnvironmentVariable("NOTES_WINDOWS_PACKAGE").toStdString(), folder_,
                 fs::copy_options::recursive);
    }

    std::string notes() const { return (folder_ / "c.mdb").string(); }
    // Read as another program reads, waiting out the program's brief locks: under wine even
    // two readers meet, as SQLite on Windows locks a moment to begin reading.
    std::vector<Note> fileNotes() const { return waitingFile()->notes(); }
    std::unique_ptr<SqliteFile> waitingFile() const {
        auto file = std::make_unique<SqliteFile>(notes());
        file->exec("PRAGMA busy_timeout = 5000");
        return file;
    }

    WindowId start() {
        program_.emplace(desktop_, folder_);
        const std::optional<WindowId> window = program_->waitForMainWindow();
        EXPECT_TRUE(window) << "the main window did not come";
        return window.value_or(0);
    }

    // The window that a click brings up.
    std::optional<WindowId> afterClick(WindowId window, QPoint place, const QString& name) {
        desktop_.click(window, place);
        return desktop_.waitForWindow(name, kWineWindowTimeoutMs);
    }

    // Answers the box that is up with the keys, and waits for it to go.
    void answer(const std::optional<WindowId>& box, const QStringList& keys) {
        ASSERT_TRUE(box) << "no box came\n" << desktop_.describeWindows();
        desktop_.keys(*box, keys);
        ASSERT_TRUE(desktop_.waitUntilGone(*box, kWineWindowTimeoutMs)) << "the box stayed";
    }

    // Text into the focused box through the clipboard, as typing Chinese here does not go.
    void paste(WindowId window, const QString& text) {
        const SelectionOwner clipboard(desktop_, SelectionOwner::Selection::Clipboard, text);
        desktop_.keys(window, {QStringLiteral("ctrl+v")});
        // The program reads the clipboard once the keys reach it.
        QThread::msleep(500);
    }

    // With NOTES_WINE_SCREENSHOTS naming a folder, the screen as it is, for a person to look at.
    void picture(const char* name) const {
        const QString folder = qEnvironmentVariable("NOTES_WINE_SCREENSHOTS");
        if (!folder.isEmpty()) {
            desktop_.session().grabScreen().save(folder + u'/' + QString::fromUtf8(name) +
                                                 QStringLiteral(".png"));
        }
    }

    testsupport::TempDir dir_;
    fs::path folder_;
    Desktop desktop_{display::session()};
    std::optional<WineProgram> program_;
};

TEST_F(WineDisplayTest, AddFindDeleteDeleteAllAndTheQuestionBeforeItEnds) {
    const WindowId main = start();
    ASSERT_NE(main, 0u);

    // 添加: the title pasted, Tab, the content typed, 添加 in the editor, OK on "添加成功!".
    const std::optional<WindowId> editor = afterClick(main, kAddButton, kEditorName);
    ASSERT_TRUE(editor) << desktop_.describeWindows();
    paste(*editor, QStringLiteral("火星移民计划"));
    desktop_.keys(*editor, {QStringLiteral("Tab")});
    desktop_.type(QStringLiteral("first note"));
    picture("editor");
    answer(afterClick(*editor, kConfirmButton, kMessageName), {QStringLiteral("Return")});
    ASSERT_TRUE(desktop_.waitUntilGone(*editor, kWineWindowTimeoutMs));
    EXPECT_EQ(fileNotes(), (std::vector<Note>{{"火星移民计划", "first note"}}));

    // 查找 by a word of the title, pasted: found, so no message comes.
    const std::optional<WindowId> search = afterClick(main, kFindButton, kSearchName);
    ASSERT_TRUE(search) << desktop_.describeWindows();
    desktop_.click(*search, kKeywordBox);
    paste(*search, QStringLiteral("移民"));
    desktop_.click(*search, kFindFromTheFirst);
    EXPECT_FALSE(desktop_.waitForWindow(kMessageName, kNoMessageMs)) << "the search found nothing";
    picture("found");
    desktop_.keys(*search, {QStringLiteral("alt+F4")});
    ASSERT_TRUE(desktop_.waitUntilGone(*search, kWineWindowTimeoutMs));

    // 删除, Y to the question naming the note, OK on "删除成功".
    const std::optional<WindowId> question = afterClick(main, kDeleteButton, kQuestionName);
    picture("delete-question");
    answer(question, {QStringLiteral("y")});
    answer(desktop_.waitForWindow(kMessageName, kWineWindowTimeoutMs), {QStringLiteral("Return")});
    EXPECT_TRUE(fileNotes().empty());

    // Another program adds two; 全部删除 takes them too.
    for (const Note& note : {Note{"别人的一", "内容"}, Note{"别人的二", "内容"}}) {
        waitingFile()->insert(note);
    }
    answer(afterClick(main, kDeleteAllButton, kQuestionName), {QStringLiteral("y")});
    answer(desktop_.waitForWindow(kMessageName, kWineWindowTimeoutMs), {QStringLiteral("Return")});
    EXPECT_TRUE(fileNotes().empty());

    // Alt+F4 asks first: No keeps it running, Yes ends it.
    desktop_.keys(main, {QStringLiteral("alt+F4")});
    answer(desktop_.waitForWindow(kQuestionName, kWineWindowTimeoutMs), {QStringLiteral("n")});
    EXPECT_TRUE(program_->isRunning());
    desktop_.keys(main, {QStringLiteral("alt+F4")});
    answer(desktop_.waitForWindow(kQuestionName, kWineWindowTimeoutMs), {QStringLiteral("y")});
    EXPECT_EQ(program_->waitForExit(kWineWindowTimeoutMs), 0);
}

TEST_F(WineDisplayTest, ASecondCopyEndsAtOnceAndLeavesTheFirst) {
    const WindowId main = start();
    ASSERT_NE(main, 0u);
    WineProgram second(desktop_, folder_);
    EXPECT_EQ(second.waitForExit(kWineWindowTimeoutMs), 0);
    EXPECT_TRUE(program_->isRunning());
    EXPECT_TRUE(desktop_.isVisible(main));
}

}  // namespace
