/*
 * Makes a randomly named folder under the system's temporary directory, gives its owner alone
 * access to it, and deletes it with its contents on destruction.
 */
#include "tempdir.h"

#include <random>
#include <stdexcept>
#include <string>

namespace testsupport {

// A name of its own in the temporary folder: create_directory fails on one that is taken.
TempDir::TempDir() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("notes-test-" + std::to_string(random()));
        // With an error_code, create_directory returns false instead of throwing, so a failed
        // attempt leads to the next name.
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // A test may have taken rights away from the folder, and remove_all needs them to list and
    // unlink its entries. Errors are dropped because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
