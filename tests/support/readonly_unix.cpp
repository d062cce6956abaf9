/*
 * Write-protects a file by its permission bits and, for root, by the immutable flag too, until
 * release(), called by the test or the destructor, clears the flag and lets the owner write again.
 */
#include "readonly.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace testsupport {

namespace {

bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes one bit and keeps the file's other flags: 0x80000 becomes 0x80010, and 0x80000
        // again when turned off.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(std::string path) : path_(std::move(path)) {
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
    // The flag comes after the permissions because an immutable file refuses a change of mode;
    // release() clears it first for the same reason.
    if (::geteuid() == 0) {
        immutable_ = setImmutable(path_, true);
    }
}

ReadOnlyFile::~ReadOnlyFile() {
    release();
}

bool ReadOnlyFile::effective() const {
    // Append mode, so an open that succeeds leaves the file's bytes as they were.
    return !released_ && !std::ofstream(path_, std::ios::app).is_open();
}

void ReadOnlyFile::release() {
    if (released_) {
        return;
    }
    released_ = true;
    if (immutable_) {
        setImmutable(path_, false);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

}  // namespace testsupport
