/*
 * Asks the system about files and creates, moves or links them without replacing what is already
 * there. The functions share no state. Those that ask give none or false on failure without the
 * reason; those that act return 0 or the errno.
 */
#include "fileaccess.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace store {

// Device and inode stay the same through a rename, while another file put at the path differs from
// the one it replaced as long as that one is still open.
std::optional<FileIdentity> fileIdentityAt(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

bool isWritableFile(const std::string& path) {
    // No descriptor is opened: closing one would drop the POSIX locks this process holds on the
    // file.
    return ::access(path.c_str(), W_OK) == 0;
}

std::optional<SpecialFile> specialFileAt(const std::string& path) {
    struct stat status {};
    // None means a regular file or a failed stat, so the caller must look for a missing file
    // itself. Links are followed.
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    switch (status.st_mode & S_IFMT) {
        case S_IFDIR:
            return SpecialFile::Folder;
        case S_IFIFO:
            return SpecialFile::Fifo;
        case S_IFCHR:
            return SpecialFile::CharacterDevice;
        case S_IFBLK:
            return SpecialFile::BlockDevice;
        case S_IFSOCK:
            return SpecialFile::Socket;
        default:
            return SpecialFile::Other;
    }
}

// Opened without blocking and checked once open.
std::optional<std::string> regularFileStart(const std::string& path, std::size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes(size, '\0');
    struct stat status {};
    // The descriptor is asked, not the path, so the file checked is the file read. A file shorter
    // than `size` gives none: 10 bytes where 16 are wanted fail the comparison.
    const bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                      ::pread(fd, bytes.data(), size, 0) == static_cast<ssize_t>(size);
    ::close(fd);
    return read ? std::optional(std::move(bytes)) : std::nullopt;
}

int createNewFile(const std::string& path) {
    // O_EXCL makes the look and the creation one step; an existing name gives EEXIST.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    return 0;
}

int moveNoReplace(const std::string& from, const std::string& to) {
    // The kernel refuses an existing target within the rename itself, leaving no gap between a
    // check and the move.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                            : errno;
}

int linkNoReplace(const std::string& from, const std::string& to) {
    // On success both names lead to the same file; `from` is not removed.
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int syncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    // The errno is kept before close, which may overwrite it.
    const int synced = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    return synced;
}

}  // namespace store
