// A field of table c as the store describes it - its name and the kind of value it holds -
// and a field's value as the grid needs it. Shared by the table and the parts it is made of.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace store {

enum class FieldKind {
    FixedText,  // a text field of a declared size, such as VARCHAR(50): longer texts are cut
    LongText,   // a text field without a size: takes any length (a memo)
    Other,      // numbers, binary data and fields of no declared type
};

struct Field {
    std::string name;
    FieldKind kind = FieldKind::Other;
    int size = 0;  // characters, for FixedText only
};

// A record's values by field, as the file holds them: none for NULL.
using RecordValues = std::vector<std::optional<std::string>>;

// Some of a record's values, each with its field's index.
using FieldValues = std::vector<std::pair<int, std::string>>;

// The bytes of a record's values, as a statement binds them.
inline std::size_t boundBytes(const RecordValues& values) {
    std::size_t bytes = 0;
    for (const std::optional<std::string>& value : values) {
        bytes += value ? value->size() : 0;
    }
    return bytes;
}

// A field's value as the grid needs it: what kind of value it is, and the text of a text or
// number. A long text is not read: the grid shows only whether it is there.
struct GridValue {
    enum class Kind { Null, Text, LongText, Binary };
    Kind kind = Kind::Null;
    std::string text;

    friend bool operator==(const GridValue&, const GridValue&) = default;
};

}  // namespace store
