/*
 * Finds out by trial whether write protection takes hold in a folder, by making a small file there
 * and protecting it.
 */
#include <filesystem>
#include <fstream>

#include "fileaccess.h"
#include "readonly.h"

namespace testsupport {

bool canWriteProtectIn(const std::string& folder) {
    const std::string probe = store::utf8Path(store::nativePath(folder) / "write-protect-probe");
    std::ofstream(store::nativePath(probe)) << "probe";
    bool effective = false;
    {
        const ReadOnlyFile protection(probe);
        effective = protection.effective();
    }
    // The block above has destroyed the protection object before the file is deleted.
    std::error_code ignored;
    std::filesystem::remove(store::nativePath(probe), ignored);
    return effective;
}

}  // namespace testsupport
