// The parts the entries of the write table (writepaths.h) are made of: the files they start
// from, the user's steps up to a write, and the writes, each checking what the program must
// do whichever way it goes. writepaths.cpp holds the table and the plain writes; the writes
// that meet a pending record have a file of their own.
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

#include "scripteddialogs.h"
#include "writepaths.h"

namespace faultmatrix {

using Entry = testsupport::ScriptedDialogs::Entry;
using EditorMode = RunningProgram::EditorMode;

// ---- shared by the writes

// The notes the small files start with; the note modified or deleted stands at kTargetRow.
std::vector<Note> startingNotes();
inline constexpr int kTargetRow = 12;
// The note the add writes: long enough to need overflow pages.
QString addedTitle();
QString addedContent();

QString countLineFor(int count);
// The boxes shown since the first-th.
std::vector<Entry> boxesSince(const RunningProgram& program, std::size_t first);
// The grid's rows and current row against the store's.
void expectWindowsShowStore(const RunningProgram& program);
// A failure box naming the notes file, as every failure the program reports names it.
void expectFailureNamingTheFile(const WriteRun& run, const std::vector<Entry>& boxes);

void makeStartingFile(const std::string& path);
void nothingBefore(WriteRun& run);
void startIfNotRunning(WriteRun& run);
void openForAdd(WriteRun& run);
void openTargetForModify(WriteRun& run);
// The editor's confirm: done, or the failure message over the editor, the note pending.
Told confirmAdd(WriteRun& run);
Told confirmModify(WriteRun& run);
// Delete-all answered Yes.
Told deleteAll(WriteRun& run);
// The program started (again) over the file.
Told startProgram(WriteRun& run);

// ---- a pending record settled by a move or a search, or dropped (pendingwrites.cpp)

// An add, or a modify of the target, that the file refused while another program held it;
// then the user leaves the editor by 取消, the record pending in the main window.
void refusedAddBackInMain(WriteRun& run);
void refusedModifyBackInMain(WriteRun& run);
// The user settles it: a click on the target's row, Down in the grid, a search from the
// first note for a word of the new note. Or drops it by Esc in the grid.
Told settleByClickOnRow(WriteRun& run);
Told settleByDownKey(WriteRun& run);
Told settleBySearch(WriteRun& run);
Told dropByEsc(WriteRun& run);
// After a power cut, which took the pending record with the program: the user writes the
// note again through the editor, unless the list shows it written.
Told addAgain(WriteRun& run);
Told modifyAgain(WriteRun& run);

}  // namespace faultmatrix
