/*
 * Builds the notes file's path purely as text, without looking at the disk.
 */
#include "dbpath.h"

namespace store {

std::string databasePathFor(std::string_view executablePath) {
    const auto lastSeparator = executablePath.find_last_of("\\/");
    // The + 1 keeps the separator: "/opt/x" gives "/opt/", hence "/opt/c.mdb".
    const auto folder = lastSeparator == std::string_view::npos
                            ? std::string_view{}
                            : executablePath.substr(0, lastSeparator + 1);
    return std::string(folder) + std::string(kDatabaseFileName);
}

}  // namespace store
