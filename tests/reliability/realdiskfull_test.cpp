// A real full disk, to show that the fault VFS's full disk is the one a user meets: c.mdb on
// a small tmpfs the test mounts, filled to the last byte by a filler file. Each write of the
// fault matrix's table (writepaths.h) is made there and fails as its handler must, leaving
// the file as it was; then the filler goes and the same action goes through, leaving what it
// leaves on a roomy disk. Mounting needs the right to mount (root in the test sandbox);
// where it is refused the test is skipped and says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tempdir.h"
#include "windowtexts.h"
#include "writepaths.h"

namespace {

using faultmatrix::FileState;
using faultmatrix::integrityOf;
using faultmatrix::readFileState;
using faultmatrix::Told;
using faultmatrix::WritePath;
using faultmatrix::WriteRun;
using testsupport::TempDir;

// Room for the notes file the write starts from, a journal of every page of it once the
// filler has gone, the program's lock, and little more.
constexpr std::uintmax_t kRoomBesideTheFile = 1024 * 1024;

// A tmpfs of the given size mounted on a temporary folder for the test's life.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::uintmax_t bytes) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.c_str()) == 0) {
            mounted_ = true;
        } else {
            refusal_ = std::strerror(errno);
        }
    }
    ~SmallFileSystem() {
        // A file still open keeps it busy: it then goes as soon as nothing uses it.
        if (mounted_ && ::umount2(folder_.path().c_str(), 0) != 0) {
            ::umount2(folder_.path().c_str(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& refusal() const { return refusal_; }
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TempDir folder_;
    bool mounted_ = false;
    std::string refusal_;
};

// Writes the file until the file system has no byte left; the error that stopped it, which
// is ENOSPC when it filled up.
int fillUp(const std::filesystem::path& filler) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return errno;
    }
    const std::vector<char> block(64 * 1024, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The last page may have room for a few bytes yet.
    while (::write(fd, block.data(), 1) == 1) {
    }
    const int stoppedBy = errno;
    ::close(fd);
    return stoppedBy;
}

struct Reference {
    FileState before;
    FileState after;
    std::uintmax_t startingSize = 0;
};

// The write on a disk with room: what the file holds before and after it.
Reference onARoomyDisk(const WritePath& path) {
    const TempDir folder;
    WriteRun run{folder.path(), faultmatrix::Fault::None, {}};
    path.makeFile(run.databasePath());
    Reference reference;
    if (std::filesystem::exists(run.databasePath())) {
        reference.startingSize = std::filesystem::file_size(run.databasePath());
    }
    path.prepare(run);
    reference.before = readFileState(run.databasePath());
    EXPECT_EQ(path.write(run), Told::Done) << "the write on a disk with room";
    run.program.reset();
    reference.after = readFileState(run.databasePath());
    return reference;
}

std::string skipReason(const SmallFileSystem& disk) {
    return "cannot mount a tmpfs (" + disk.refusal() +
           "): this needs the right to mount, as root in the test sandbox has";
}

std::size_t boxesShown(const WriteRun& run) {
    return run.program ? run.program->dialogs.shown().size() : 0;
}

// The editor's failure message, when the write was its confirm, names the full disk.
void expectAFailedConfirmToSayTheDiskIsFull(const WriteRun& run, std::size_t boxesBefore) {
    namespace texts = testsupport::texts;
    if (boxesShown(run) <= boxesBefore) {
        return;
    }
    const std::string last = run.program->dialogs.shown().back().text.toStdString();
    if (last.starts_with(texts::kWriteFailed)) {
        EXPECT_EQ(last, texts::writeFailedBecause(texts::kBecauseDiskFull));
    }
}

class RealDiskFullTest : public testing::TestWithParam<const WritePath*> {};

std::string pathName(const testing::TestParamInfo<const WritePath*>& path) {
    return path.param->name;
}

TEST_P(RealDiskFullTest, FailsAsItMustAndGoesThroughOnceThereIsRoom) {
    const WritePath& path = *GetParam();
    const Reference reference = onARoomyDisk(path);
    ASSERT_FALSE(HasFailure());

    const SmallFileSystem disk(2 * reference.startingSize + kRoomBesideTheFile);
    if (!disk.mounted()) {
        GTEST_SKIP() << skipReason(disk);
    }
    {
        WriteRun run{disk.path(), faultmatrix::Fault::DiskFull, {}};
        const std::string file = run.databasePath();
        path.makeFile(file);
        path.prepare(run);
        const std::filesystem::path filler = disk.path() / "filler";
        ASSERT_EQ(fillUp(filler), ENOSPC) << "the filler stopped before the disk was full";

        const std::size_t boxesBefore = boxesShown(run);
        const Told told = path.write(run);
        if (path.doneMeansWritten) {
            EXPECT_EQ(told, Told::Failed) << "a write went through on a full disk";
        }
        expectAFailedConfirmToSayTheDiskIsFull(run, boxesBefore);
        EXPECT_EQ(integrityOf(file), "ok");
        EXPECT_EQ(readFileState(file), reference.before) << "the full disk changed the file";

        std::filesystem::remove(filler);
        // As the fault matrix tries again: in the program as the failure left it, or, when
        // the write ended it or started none, as the user starts over.
        const Told again = run.program || path.againAfterRestart == nullptr
                               ? path.write(run)
                               : path.againAfterRestart(run);
        EXPECT_EQ(again, Told::Done) << "the same action once there is room";
        run.program.reset();
        EXPECT_EQ(integrityOf(file), "ok");
        EXPECT_EQ(readFileState(file), reference.after);
    }
}

// Delete-all on a disk with a tenth of the file free beside it: a table SQLite empties at once
// needs no journal of its pages and is emptied; one with a trigger of its own goes a row at a
// time, journalling every page, and fails without changing the file.
struct ShortOfRoomCase {
    const char* path;
    Told told;
};

void PrintTo(const ShortOfRoomCase& each, std::ostream* out) {
    *out << each.path;
}

class DiskShortOfRoomTest : public testing::TestWithParam<ShortOfRoomCase> {};

TEST_P(DiskShortOfRoomTest, DeleteAllOfAFileLargerThanTheRoomLeft) {
    const auto& paths = faultmatrix::writePaths();
    const auto path = std::find_if(paths.begin(), paths.end(), [](const WritePath& each) {
        return std::string_view(each.name) == GetParam().path;
    });
    ASSERT_NE(path, paths.end());
    const Reference reference = onARoomyDisk(*path);
    ASSERT_FALSE(HasFailure());

    const SmallFileSystem disk(reference.startingSize + reference.startingSize / 10 +
                               kRoomBesideTheFile);
    if (!disk.mounted()) {
        GTEST_SKIP() << skipReason(disk);
    }
    WriteRun run{disk.path(), faultmatrix::Fault::None, {}};
    const std::string file = run.databasePath();
    path->makeFile(file);
    path->prepare(run);
    EXPECT_EQ(path->write(run), GetParam().told);
    run.program.reset();
    EXPECT_EQ(integrityOf(file), "ok");
    EXPECT_EQ(readFileState(file),
              GetParam().told == Told::Done ? reference.after : reference.before);
}

INSTANTIATE_TEST_SUITE_P(Writes, DiskShortOfRoomTest,
                         testing::Values(ShortOfRoomCase{"deleteAllOfALargeFile", Told::Done},
                                         ShortOfRoomCase{"deleteAllRowByRow", Told::Failed}),
                         [](const testing::TestParamInfo<ShortOfRoomCase>& each) {
                             return std::string(each.param.path);
                         });

std::vector<const WritePath*> allPaths() {
    std::vector<const WritePath*> paths;
    for (const WritePath& path : faultmatrix::writePaths()) {
        // Another program's write that comes first needs the room itself.
        if (!path.anotherProgramWrites) {
            paths.push_back(&path);
        }
    }
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Writes, RealDiskFullTest, testing::ValuesIn(allPaths()), pathName);

}  // namespace
