/*
 * Helpers for tests that work with files: one turns a sample's name into a path under
 * JET_FIXTURES, the other lists a folder for comparison.
 */
#include "process.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace importjettest {

std::string jetFixture(const std::string& name) {
    const std::string path = std::string(JET_FIXTURES) + "/" + name;
    if (!std::filesystem::is_regular_file(path)) {
        throw std::runtime_error("the Jet sample " + path + " is missing from the repository");
    }
    return path;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no specified order, so only sorting lets a test compare
    // the result with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace importjettest
