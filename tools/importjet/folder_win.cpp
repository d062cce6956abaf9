#include "folder.h"

#include <cerrno>

#include "fileaccess.h"

namespace importjet {

namespace {

class SystemFolder final : public Folder {
public:
    int renameNoReplace(const std::string& from, const std::string& to) const override {
        return store::moveNoReplace(from, to);
    }
    // The move was written through: a folder has nothing more to sync.
    int sync(const std::string&) const override { return 0; }
};

}  // namespace

const Folder& systemFolder() {
    static const SystemFolder folder;
    return folder;
}

bool isDiskFailure(int error) {
    return error == EIO || error == ENOSPC;
}

}  // namespace importjet
