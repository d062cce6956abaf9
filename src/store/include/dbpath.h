// Where the notes file lives: beside the executable.
#pragma once

#include <string>
#include <string_view>

namespace store {

inline constexpr std::string_view kDatabaseFileName = "c.mdb";

// The executable's folder is its path up to and including the last separator ('\' or '/');
// a path without one yields the bare file name, which opens in the current folder.
std::string databasePathFor(std::string_view executablePath);

}  // namespace store
