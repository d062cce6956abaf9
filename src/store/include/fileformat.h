// What kind of database a file holds, told by its first bytes: the notes file this program
// reads (SQLite), an Access/Jet file that import-jet converts, or anything else. A file that
// cannot be read is Other.
#pragma once

#include <string>
#include <string_view>

namespace store {

enum class FileFormat { Sqlite, Jet, Other };

FileFormat fileFormatOf(const std::string& path);

// The command-line tool that converts an Access/Jet notes file, named in the error a user
// meets when opening one.
inline constexpr std::string_view kJetImporterName = "import-jet";

}  // namespace store
