// The two calls that put the finished notes file in place - a rename that never replaces and
// a sync of the folder that makes the new name last - behind a seam, so that the tests can
// fail them and lose what a power cut loses. Each returns 0, or the errno value it failed with.
#pragma once

#include <string>

namespace importjet {

class Folder {
public:
    virtual ~Folder() = default;

    // EEXIST when `to` exists; EINVAL, ENOSYS or EOPNOTSUPP where the file system cannot rename
    // without replacing.
    virtual int renameNoReplace(const std::string& from, const std::string& to) const = 0;
    virtual int sync(const std::string& folder) const = 0;
};

// The system's own calls: on Unix renameat2 and an fsync of the opened folder; on Windows
// MoveFileExW written through (never over an existing file), which needs no folder sync.
const Folder& systemFolder();

// True for an error the disk gave (rather than a call refused): after one, a moved file may
// not last a power cut.
bool isDiskFailure(int error);

}  // namespace importjet
