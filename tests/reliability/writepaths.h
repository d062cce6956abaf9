// The writes a user makes through the program, each one entry of a table: the notes file it
// starts from, the user's steps up to the write, the write itself, and the same action again
// after a power cut. The fault matrix runs every entry the same way; a write that is not made
// through the windows (an importer's, say) is one more entry whose steps start no program.
//
// A write checks what its handler must do whichever way it goes (the boxes shown, the editor
// and its text, the pending record, the count line, the grid against the store) with
// GoogleTest's EXPECT macros, and tells what the user was told.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "faultvfs.h"
#include "runningprogram.h"
#include "sqlitefile.h"

namespace faultmatrix {

using Fault = testsupport::FaultVfs::Fault;
using testsupport::Note;

// What a notes file holds, as far as the writes here change it. A table c without the note's
// fields (an imported one) is read as notes of its first field and the rest.
struct FileState {
    // c_count's n when the file holds the whole counter (the table and both triggers), none
    // when it holds none of it, and this when it holds a part of it or a table of another shape.
    static constexpr std::int64_t kBrokenCounter = -1;

    bool exists = true;  // false: no file, and nothing else
    std::vector<Note> notes;
    std::optional<std::int64_t> counter;

    friend bool operator==(const FileState&, const FileState&) = default;
};

// Read through a connection of its own; a missing file is not made.
FileState readFileState(const std::string& path);
// SQLite's integrity check of the file: "ok" or what it found. No file is whole too: "ok",
// and the file is not made.
std::string integrityOf(const std::string& path);
void PrintTo(const FileState& state, std::ostream* out);

// What the user was told of the write: that it was done, or nothing or an error.
enum class Told { Done, Failed };
void PrintTo(Told told, std::ostream* out);

// One write under way: its folder (c.mdb in it), the fault it runs under, the program while
// it runs, and the fault VFS that a program moving its own file into place changes the folder
// through (none on a real disk).
struct WriteRun {
    std::filesystem::path folder;
    Fault fault = Fault::None;
    std::optional<RunningProgram> program;
    testsupport::FaultVfs* vfs = nullptr;

    std::string databasePath() const { return (folder / "c.mdb").string(); }
    // Starts the program over the file unless it is running.
    RunningProgram& ensureProgram();
};

struct WritePath {
    const char* name;
    // Makes the notes file the write starts from.
    void (*makeFile)(const std::string& path);
    // The user's steps up to the write; they start the program when it is not running.
    void (*prepare)(WriteRun& run);
    // The write. With the fault removed, the same call is the user trying again in the
    // program as the failure left it.
    Told (*write)(WriteRun& run);
    // The user's action again once the program has ended - after a power cut, or a write
    // that ends it or starts none - on the file as the failure left it. None: prepare and
    // write again.
    Told (*againAfterRestart)(WriteRun& run);
    // Whether "done" says the write is in the file; not where the user is told nothing of it.
    bool doneMeansWritten;
    // Whether the write, gone through, changes the file: not one the user drops or stops, or
    // one the store rolls back. The file is then to be as it was, whichever way it went.
    bool changesFile = true;
    // For a write on a large file, where every failure point costs the whole file's work: at
    // most this many failure points, evenly spread. 0: as many as the matrix tries of any.
    int mostFailurePoints = 0;
    // Whether the write begins with another program's own write, which needs room on the disk
    // for itself: there is no full disk to meet the program's part.
    bool anotherProgramWrites = false;
    // Whether the user's steps write-protect the notes file, which a system lets this user do
    // or not (root under wine ignores Windows' read-only attribute).
    bool writeProtectsTheFile = false;
};

const std::vector<WritePath>& writePaths();

}  // namespace faultmatrix
