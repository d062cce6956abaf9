// What kind of database a file holds, told by its first bytes: the notes file this program
// reads (SQLite), an Access/Jet file that import-jet converts, or anything else. A file that
// cannot be read, and anything that is not a regular file, is Other: a FIFO or a device is
// never read, as reading one may wait for ever.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fileaccess.h"

namespace store {

enum class FileFormat { Sqlite, Jet, Other };

FileFormat fileFormatOf(const std::string& path);

// The command-line tool that converts an Access/Jet notes file, named in the error a user
// meets when opening one.
inline constexpr std::string_view kJetImporterName = "import-jet";
// The tool that makes an empty notes file.
inline constexpr std::string_view kNewNotesFileTool = "newdb";

}  // namespace store
