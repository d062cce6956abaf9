// What the entries of the write table (writepaths.h) are made of: the files they start
// from, the user's steps up to a write, and the writes, each checking what the program must
// do whichever way it goes. writepaths.cpp holds the table and the plain writes; the writes
// that meet a pending record, a large file and a file as another program or the system left
// it have files of their own.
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
// The boxes shown from the first-th on, but for the warning of a disk error after a write,
// which comes after whatever the command says and is looked for on its own.
std::vector<Entry> boxesSince(const RunningProgram& program, std::size_t first);
Entry diskErrorAfterWriteWarning();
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

// ---- a large file (largefilewrites.cpp)

// Tens of thousands of notes, many more pages than SQLite's page cache holds: a transaction
// that changes them all writes pages into the file before it commits.
inline constexpr int kLargeFileNotes = 20000;
void makeLargeFile(const std::string& path);
void makeLargeFileWithoutCounter(const std::string& path);
// Its table with a trigger of its own, as another program may give it: delete-all then goes a
// row at a time.
void makeLargeFileWithATriggerOfItsOwn(const std::string& path);
// The same, with a trigger of the file's own that slows every delete, so that the user has
// the time to stop delete-all halfway.
void makeLargeFileWithSlowDeletes(const std::string& path);
// The starting notes, the target's content of megabytes, which the windows read apart from
// its record and a modify checks where the file holds it.
void makeFileWithANoteOfMegabytes(const std::string& path);
void openNoteOfMegabytesForModify(WriteRun& run);
void startWithProgressAtOnce(WriteRun& run);
// Delete-all answered Yes, then 取消 clicked once the progress window shows half the notes
// gone: done when it was stopped and every note is there.
Told deleteAllStoppedHalfway(WriteRun& run);
// A file of some hundreds of notes whose counter says ten fewer: the program finds the right
// count once the rows it reads from the start meet those it reads from the end.
void makeFileWithCounterTooLow(const std::string& path);
// The program started and Ctrl+End: reading the last rows mends the counter.
Told startAndGoToLastNote(WriteRun& run);

// ---- a file as another program or the system left it (openingwrites.cpp)

// A small file whose counter says five fewer: the first rows read at start mend it.
void makeSmallFileWithCounterTooLow(const std::string& path);
// Another program is killed in the middle of a write that had written pages into the file,
// leaving a hot journal; then the program starts over the file, and its first read rolls the
// other program's write back.
Told startAfterAnotherProgramDiedMidWrite(WriteRun& run);
// The program started while the file was write-protected, then the file made writable again;
// the editor open for an add.
void startWriteProtectedThenMakeWritable(WriteRun& run);

}  // namespace faultmatrix
