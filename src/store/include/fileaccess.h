// The calls on files the store makes beside SQLite's own, one source file for each operating
// system. Paths are UTF-8 everywhere, as SQLite takes them: on Windows they reach the system's
// wide calls, never its ANSI code page, so a folder named 笔记本 works as any other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace store {

// A UTF-8 path as the standard library's file calls take it, and back.
std::filesystem::path nativePath(std::string_view utf8);
std::string utf8Path(const std::filesystem::path& path);

// Which file a path names: device and inode on Unix, volume serial number and file index on
// Windows. Two paths naming one file give equal identities while the file lives.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// None when the path names nothing.
std::optional<FileIdentity> fileIdentityAt(const std::string& path);

// True when this user may write the file (it is not write-protected).
bool isWritableFile(const std::string& path);

// What the path names when it is there but is not a regular file (symbolic links followed):
// none for a regular file or a missing one. Never opens the file for reading.
enum class SpecialFile { Folder, Fifo, CharacterDevice, BlockDevice, Socket, Other };
std::optional<SpecialFile> specialFileAt(const std::string& path);

// The first `size` bytes of a regular file; none when it is shorter, cannot be read, or is
// anything but a regular file. Opened so that a FIFO or a device put in the file's place
// meanwhile is never waited on.
std::optional<std::string> regularFileStart(const std::string& path, std::size_t size);

// Makes an empty file at the path, failing when anything is there already (EEXIST): two
// programs cannot both think they made it. 0, or the errno value it failed with.
int createNewFile(const std::string& path);

// Moves a file to a name that must be free (EEXIST when it is taken; EINVAL, ENOSYS or
// EOPNOTSUPP where the file system cannot move without replacing). On Windows the move is
// written through: on the disk when it returns. 0, or the errno value it failed with.
int moveNoReplace(const std::string& from, const std::string& to);

// A hard link at `to`, refused when the name is taken (EEXIST). 0, or the errno value.
int linkNoReplace(const std::string& from, const std::string& to);

// Makes the folder's names last a power cut: on Unix an fsync of the opened folder; on Windows
// nothing, as its moves are written through. 0, or the errno value it failed with.
int syncFolder(const std::string& folder);

}  // namespace store
