// Names in SQL text: a table's or a field's name comes from the file and is quoted, never
// pasted in as it stands.
#pragma once

#include <string>
#include <string_view>

namespace store {

// The name between double quotes, any double quote in it doubled.
inline std::string quotedIdentifier(std::string_view name) {
    std::string result = "\"";
    for (const char c : name) {
        result += c;
        if (c == '"') {
            result += '"';
        }
    }
    return result + "\"";
}

}  // namespace store
