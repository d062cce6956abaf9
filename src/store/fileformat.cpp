#include "fileformat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace store {

namespace {

// Reads the first bytes of a regular file. Opened without blocking and checked once open, so
// that a FIFO or a device put in the file's place meanwhile is never waited on.
std::optional<std::array<char, 19>> headerOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::array<char, 19> header{};
    struct stat status {};
    const bool read =
        ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        ::pread(fd, header.data(), header.size(), 0) == static_cast<ssize_t>(header.size());
    ::close(fd);
    return read ? std::optional(header) : std::nullopt;
}

}  // namespace

FileFormat fileFormatOf(const std::string& path) {
    const std::optional<std::array<char, 19>> header = headerOf(path);
    if (!header) {
        return FileFormat::Other;
    }
    const std::string_view text(header->data(), header->size());
    // An Access file carries its engine's name at byte 4 of its first page, SQLite its own at
    // byte 0.
    const std::string_view engine = text.substr(4, 15);
    if (engine == "Standard Jet DB" || engine == "Standard ACE DB") {
        return FileFormat::Jet;
    }
    if (text.substr(0, 16) == std::string_view("SQLite format 3\0", 16)) {
        return FileFormat::Sqlite;
    }
    return FileFormat::Other;
}

std::optional<SpecialFile> specialFileAt(const std::string& path) {
    struct stat status {};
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

}  // namespace store
