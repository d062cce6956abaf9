// A pending record settled by the user's next move, or dropped. A pending record is what an
// add or a modify leaves when the file refuses it: here another program held the file while
// the user confirmed, and the user then left the editor by 取消, back to the main window,
// where the record stays pending (a new note as a row after the last). Every move in the grid
// and every search settles it first; Esc in the grid drops it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableView>

#include <functional>

#include "Unit1.h"
#include "database.h"
#include "lockingprogram.h"
#include "notetable.h"
#include "userinput.h"
#include "windowtexts.h"
#include "writesteps.h"

namespace faultmatrix {

namespace {

using namespace Qt::StringLiterals;
using testing::ElementsAre;
using testing::IsEmpty;
using Kind = testsupport::ScriptedDialogs::Kind;
using SearchIn = RunningProgram::SearchIn;

// How long the program waits for the other program's lock while the user confirms: the other
// program never lets go meanwhile, so any wait ends in the refusal.
constexpr int kRefusalWaitMs = 20;

// A word of the added note's content that no starting note holds.
const QString kOnlyInTheAddedNote = u"新笔记的内容"_s;

// The user looks at the main window: its grid paints, reading rows, and looks for other
// programs' changes.
void lookAtTheWindow(const RunningProgram& program) {
    program.grid().viewport()->repaint();
    QCoreApplication::processEvents();
}

void confirmWhileAnotherProgramHoldsTheFile(WriteRun& run, Told (*confirmIt)(WriteRun&)) {
    RunningProgram& program = *run.program;
    const reliability::LockingProgram other(run.databasePath());
    ASSERT_TRUE(other.locked()) << "the other program did not take the file";
    const store::Database::WaitLimit refusal(program.main().notes().database(), kRefusalWaitMs);
    EXPECT_EQ(confirmIt(run), Told::Failed) << "the file took the write while another held it";
}

// Done: no box, nothing pending, the cursor where the move ends. Failed: the error box naming
// the file, the record still pending, and the grid back on the row it stood on. Either way the
// count line stays as it was: only the editor's confirm and the delete commands rewrite it.
Told settleByMove(WriteRun& run, const std::function<void()>& move,
                  const std::function<int(const store::NoteTable&)>& rowAfter) {
    RunningProgram& program = *run.program;
    store::NoteTable& notes = program.main().notes();
    const std::size_t boxesBefore = program.dialogs.shown().size();
    const bool pendingWasNew = notes.pendingIsNew();
    const int rowBefore = program.grid().currentIndex().row();
    const QString countLineBefore = program.countLine();

    move();
    lookAtTheWindow(program);

    expectWindowsShowStore(program);
    EXPECT_EQ(program.countLine(), countLineBefore);
    const std::vector<Entry> boxes = boxesSince(program, boxesBefore);
    if (!notes.hasPending()) {
        EXPECT_THAT(boxes, IsEmpty());
        EXPECT_EQ(notes.currentRow(), rowAfter(notes)) << "the move ended on another row";
        return Told::Done;
    }
    expectFailureNamingTheFile(run, boxes);
    EXPECT_EQ(notes.pendingIsNew(), pendingWasNew);
    EXPECT_EQ(program.grid().currentIndex().row(), rowBefore)
        << "the grid left the record that is still pending";
    return Told::Failed;
}

}  // namespace

void refusedAddBackInMain(WriteRun& run) {
    openForAdd(run);
    confirmWhileAnotherProgramHoldsTheFile(run, confirmAdd);
    run.program->cancelEditor();
    const store::NoteTable& notes = run.program->main().notes();
    EXPECT_TRUE(notes.pendingIsNew() && notes.showsPendingRow())
        << "the refused note is not pending in the main window";
}

void refusedModifyBackInMain(WriteRun& run) {
    openTargetForModify(run);
    confirmWhileAnotherProgramHoldsTheFile(run, confirmModify);
    run.program->cancelEditor();
    const store::NoteTable& notes = run.program->main().notes();
    EXPECT_TRUE(notes.hasPending() && !notes.pendingIsNew())
        << "the refused change is not pending in the main window";
}

// A click on the last note, above the refused one's row, in view with it. The new note
// written becomes current: the move ends there, whatever row was clicked.
Told settleByClickOnRow(WriteRun& run) {
    const int lastNote = run.program->main().notes().count() - 1;
    return settleByMove(
        run, [&] { run.program->clickRow(lastNote); },
        [](const store::NoteTable& notes) { return notes.count() - 1; });
}

// The change is written in place and the cursor goes on to the next note.
Told settleByDownKey(WriteRun& run) {
    return settleByMove(
        run, [&] { run.program->pressInGrid(Qt::Key_Down); },
        [](const store::NoteTable&) { return kTargetRow + 1; });
}

// Done: the new note written and found, current, and no box. Failed: the search's failure
// message, then its not-found one; the record still pending, or written when only the search
// itself failed. The count line stays as it was.
Told settleBySearch(WriteRun& run) {
    RunningProgram& program = *run.program;
    store::NoteTable& notes = program.main().notes();
    const std::size_t boxesBefore = program.dialogs.shown().size();
    const QString countLineBefore = program.countLine();

    program.openSearch(SearchIn::Content, kOnlyInTheAddedNote);
    testsupport::click(program.inSearch("SpeedButton1"));
    lookAtTheWindow(program);

    expectWindowsShowStore(program);
    EXPECT_EQ(program.countLine(), countLineBefore);
    const std::vector<Entry> boxes = boxesSince(program, boxesBefore);
    if (boxes.empty()) {
        EXPECT_FALSE(notes.hasPending());
        EXPECT_EQ(notes.currentRow(), notes.count() - 1) << "the search did not stop on the note";
        return Told::Done;
    }
    EXPECT_THAT(
        boxes,
        ElementsAre(
            Entry{Kind::Message, QString::fromUtf8(testsupport::texts::kSearchFailed)},
            Entry{Kind::Message, QString::fromUtf8(testsupport::texts::kNotFoundFromFirst)}));
    EXPECT_TRUE(!notes.hasPending() || notes.pendingIsNew());
    return Told::Failed;
}

// Nothing to write, so it cannot fail: no box, nothing pending, the refused note's row gone.
Told dropByEsc(WriteRun& run) {
    RunningProgram& program = *run.program;
    store::NoteTable& notes = program.main().notes();
    const std::size_t boxesBefore = program.dialogs.shown().size();

    program.pressInGrid(Qt::Key_Escape);
    lookAtTheWindow(program);

    expectWindowsShowStore(program);
    EXPECT_THAT(boxesSince(program, boxesBefore), IsEmpty());
    EXPECT_EQ(program.countLine(), countLineFor(notes.count()));
    EXPECT_FALSE(notes.hasPending()) << "Esc left the record pending";
    EXPECT_FALSE(notes.showsPendingRow());
    return notes.hasPending() ? Told::Failed : Told::Done;
}

// The settling may have written the note before the fault failed what came after it (the
// search): the user then finds it in the list, as its last row.
Told addAgain(WriteRun& run) {
    const QAbstractItemModel& rows = *run.ensureProgram().grid().model();
    const int last = rows.rowCount() - 1;
    if (last >= 0 && rows.index(last, 0).data().toString() == addedTitle()) {
        return Told::Done;
    }
    openForAdd(run);
    return confirmAdd(run);
}

Told modifyAgain(WriteRun& run) {
    openTargetForModify(run);
    return confirmModify(run);
}

}  // namespace faultmatrix
