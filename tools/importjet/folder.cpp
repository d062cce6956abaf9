/*
 * Forwards the Folder interface to the store's file functions and tells disk errors from other
 * errno values.
 */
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
    int sync(const std::string& folder) const override { return store::syncFolder(folder); }
};

}  // namespace

const Folder& systemFolder() {
    // Made on the first call and shared by later ones; it holds no state of its own.
    static const SystemFolder folder;
    return folder;
}

bool isDiskFailure(int error) {
#ifdef EDQUOT
    if (error == EDQUOT) {
        return true;
    }
#endif
    return error == EIO || error == ENOSPC;
}

}  // namespace importjet
