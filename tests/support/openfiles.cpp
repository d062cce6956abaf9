/*
 * Looks for a file among a process's open descriptors by comparing where each link in its /proc fd
 * folder points.
 */
#include "openfiles.h"

#include <string>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

bool holdsOpen(long long pid, const fs::path& file) {
    std::error_code failure;
    // The links give absolute, resolved paths, so the wanted path is resolved before comparing.
    const fs::path wanted = fs::canonical(file, failure);
    if (failure) {
        return false;
    }
    for (const auto& descriptor :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd",
                                fs::directory_options::skip_permission_denied, failure)) {
        if (fs::read_symlink(descriptor.path(), failure) == wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace testsupport
