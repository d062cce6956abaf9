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

// The system's own calls: renameat2 and an fsync of the opened folder.
const Folder& systemFolder();

}  // namespace importjet
