#include "folder.h"

#include <windows.h>

#include <cerrno>

#include "fileaccess.h"

namespace importjet {

namespace {

int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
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

std::wstring widePath(const std::string& path) {
    return store::nativePath(path).wstring();
}

class SystemFolder final : public Folder {
public:
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target; written through,
    // it returns once the move is on the disk.
    int renameNoReplace(const std::string& from, const std::string& to) const override {
        return ::MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_WRITE_THROUGH)
                   ? 0
                   : errnoOf(::GetLastError());
    }
    // The move was written through: a folder has nothing more to sync.
    int sync(const std::string&) const override { return 0; }
};

}  // namespace

const Folder& systemFolder() {
    static const SystemFolder folder;
    return folder;
}

int linkNoReplace(const std::string& from, const std::string& to) {
    return ::CreateHardLinkW(widePath(to).c_str(), widePath(from).c_str(), nullptr)
               ? 0
               : errnoOf(::GetLastError());
}

bool isDiskFailure(int error) {
    return error == EIO || error == ENOSPC;
}

}  // namespace importjet
