// One field's value on its way from the Jet file to the SQLite file, already in the SQLite
// storage class it is written with.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace importjet {

struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};

// NULL, INTEGER, REAL, TEXT (UTF-8) or BLOB.
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

}  // namespace importjet
