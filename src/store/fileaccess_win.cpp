/*
 * Answers questions about files and makes, moves and links them through Win32 calls. A path goes
 * through widePath before the system sees it. The functions that look inside a handle get it from
 * openForAttributes and answer none when it cannot be had, without saying why. Those that create,
 * move or link turn the system's last error into an errno value through errnoOf, with 0 for
 * success. No state is kept between calls.
 */
#include "fileaccess.h"

#include <windows.h>

#include <cerrno>
#include <memory>

namespace store {

namespace {

std::wstring widePath(const std::string& path) {
    return nativePath(path).wstring();
}

struct CloseHandle {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, CloseHandle>;

// Opened for nothing but its attributes, sharing everything: another program's use of the
// file is not disturbed. A folder opens too, with backup semantics.
Handle openForAttributes(const std::string& path, DWORD access = 0) {
    HANDLE handle = ::CreateFileW(widePath(path).c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null. Turned into null
    // here, it makes the callers' !file test work and keeps unique_ptr from passing it to
    // CloseHandle.
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// As the C library names the same failures, for messages alike on every system.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        // A file that another process holds without sharing comes out the same as one the user has
        // no right to.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        default:
            return EIO;
    }
}

}  // namespace

// MinGW's stat() gives every file the inode 0: the handle's file index tells them apart.
std::optional<FileIdentity> fileIdentityAt(const std::string& path) {
    const Handle file = openForAttributes(path);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !::GetFileInformationByHandle(file.get(), &information)) {
        return std::nullopt;
    }
    // The high half is widened before the shift, as shifting a 32-bit DWORD by 32 is undefined.
    // High 1 and low 2 give 4294967298.
    return FileIdentity{
        information.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

bool isWritableFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A device name (NUL, CON, COM1, ...) opens as a character device or a pipe, not a disk file.
std::optional<SpecialFile> specialFileAt(const std::string& path) {
    // Folders are told by attribute first: a folder's handle also reports FILE_TYPE_DISK, which
    // below means a regular file.
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return SpecialFile::Folder;
    }
    const Handle file = openForAttributes(path);
    if (!file) {
        return std::nullopt;
    }
    switch (::GetFileType(file.get())) {
        case FILE_TYPE_DISK:
            return std::nullopt;
        case FILE_TYPE_CHAR:
            return SpecialFile::CharacterDevice;
        case FILE_TYPE_PIPE:
            return SpecialFile::Fifo;
        default:
            return SpecialFile::Other;
    }
}

std::optional<std::string> regularFileStart(const std::string& path, std::size_t size) {
    // Type and attributes are asked of the open handle, not of the path, so they describe the very
    // file the bytes come from.
    const Handle file = openForAttributes(path, GENERIC_READ);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    std::string bytes(size, '\0');
    DWORD read = 0;
    // ReadFile succeeds at the end of a short file: 10 bytes there with 19 asked for gives read
    // 10, hence none. Callers can index up to size unchecked.
    if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(size), &read, nullptr) ||
        read != size) {
        return std::nullopt;
    }
    return bytes;
}

int createNewFile(const std::string& path) {
    HANDLE handle = ::CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return errnoOf(::GetLastError());
    }
    ::CloseHandle(handle);
    return 0;
}

// Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target.
int moveNoReplace(const std::string& from, const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails too, as EXDEV.
    return ::MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_WRITE_THROUGH)
               ? 0
               : errnoOf(::GetLastError());
}

int linkNoReplace(const std::string& from, const std::string& to) {
    // CreateHardLinkW takes the new name first, so the arguments stand in reverse order.
    return ::CreateHardLinkW(widePath(to).c_str(), widePath(from).c_str(), nullptr)
               ? 0
               : errnoOf(::GetLastError());
}

// The folder is not looked at, so a missing one gives 0 too.
int syncFolder(const std::string&) {
    return 0;
}

}  // namespace store
