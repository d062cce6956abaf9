// The writes the program makes on a file as another program or the system left it: a counter
// that another program left wrong, mended as the first rows are read; a hot journal that
// another program died with, rolled back by the program's first read; and a file that was
// write-protected when the program started and is writable now, opened again for writing by
// the next write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Unit1.h"
#include "database.h"
#include "notetable.h"
#include "readonly.h"
#include "sqlitefile.h"
#include "sqliteshell.h"
#include "writesteps.h"

namespace faultmatrix {

namespace {

// Another program's write that changes every note's content by tens of kilobytes, in a
// transaction whose pages outgrow the small page cache it is given: SQLite writes pages into
// the file (and grows it) before the commit, the journal holding what they held.
constexpr const char* kWriteThatOutgrowsTheCache =
    "PRAGMA cache_size = 10; BEGIN; "
    "UPDATE c SET \"内容\" = \"内容\" || replace(hex(zeroblob(10000)), '00', 'xy');";

void anotherProgramDiesMidWrite(const std::string& path) {
    const auto sizeBefore = std::filesystem::file_size(path);
    reliability::SqliteShell other(path);
    other.run(kWriteThatOutgrowsTheCache);
    other.kill();
    EXPECT_TRUE(std::filesystem::exists(path + "-journal")) << "the other program left no journal";
    EXPECT_GT(std::filesystem::file_size(path), sizeBefore)
        << "the other program's write had not reached the file when it died";
}

}  // namespace

void makeSmallFileWithCounterTooLow(const std::string& path) {
    makeStartingFile(path);
    testsupport::SqliteFile(path).exec("UPDATE c_count SET n = n - 5");
}

// Done: the program shows the notes as they were before the other program's write. Failed:
// the error box naming the file, when even the rollback could not be read or written.
Told startAfterAnotherProgramDiedMidWrite(WriteRun& run) {
    run.program.reset();
    anotherProgramDiesMidWrite(run.databasePath());
    return startProgram(run);
}

void startWriteProtectedThenMakeWritable(WriteRun& run) {
    {
        const testsupport::ReadOnlyFile protection(run.databasePath());
        EXPECT_TRUE(protection.effective()) << "the file could not be write-protected";
        const RunningProgram& program = run.ensureProgram();
        EXPECT_TRUE(program.main().notes().database().isReadOnly())
            << "the program opened a write-protected file for writing";
    }
    openForAdd(run);
}

}  // namespace faultmatrix
