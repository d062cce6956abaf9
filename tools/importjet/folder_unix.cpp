/*
 * Does the Unix work of moving a file without replacing another and of flushing its folder to
 * disk; sync() answers 0 or an errno value. systemFolder() hands out one shared instance, which
 * holds no state.
 */
#include "folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "fileaccess.h"

namespace importjet {

namespace {

class SystemFolder final : public Folder {
public:
    int renameNoReplace(const std::string& from, const std::string& to) const override {
        return store::moveNoReplace(from, to);
    }

    int sync(const std::string& folder) const override {
        const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0) {
            return errno;
        }
        // errno is saved before close(), which may overwrite it.
        const int synced = ::fsync(descriptor) == 0 ? 0 : errno;
        ::close(descriptor);
        return synced;
    }
};

}  // namespace

const Folder& systemFolder() {
    static const SystemFolder folder;
    return folder;
}

bool isDiskFailure(int error) {
    return error == EIO || error == ENOSPC || error == EDQUOT;
}

}  // namespace importjet
