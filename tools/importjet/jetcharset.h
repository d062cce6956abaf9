// The character set libmdb reads a Jet file's text in: Jet 4's Unicode, or for a Jet 3 file
// the code page its header names unless `charset` says another. Made to give UTF-8 whatever
// the environment says (MDBICONV, MDB_JET3_CHARSET). Called before the catalog is read, as
// the names are decoded then. On Unix through iconv (`charset` is any name `iconv -l` lists),
// on Windows through the system's code pages (`charset` as CP936, 936, GBK or WINDOWS-1252).
#pragma once

#include <optional>
#include <string>

#include "libmdb.h"

namespace importjet {

// Throws ImportError for a charset this system cannot read, or one given for a Jet 4 file.
void readTextAsUtf8(MdbHandle* mdb, const std::optional<std::string>& charset,
                    const std::string& path);

}  // namespace importjet
