#include "fileformat.h"

namespace store {

FileFormat fileFormatOf(const std::string& path) {
    const std::optional<std::string> header = regularFileStart(path, 19);
    if (!header) {
        return FileFormat::Other;
    }
    const std::string_view text(*header);
    // An Access file carries its engine's name at byte 4 of its first page, SQLite its own at
    // byte 0.
    const std::string_view engine = text.substr(4, 15);
    if (engine == "Standard Jet DB" || engine == "Standard ACE DB") {
        return FileFormat::Jet;
    }
    if (text.substr(0, 16) == std::string_view("SQLite format 3\0", 16)) {
        return FileFormat::Sqlite;
    }
    return FileFormat::Other;
}

}  // namespace store
