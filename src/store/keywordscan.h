// What the content scan asks of every note: whether the keyword's bytes occur in its text, letter
// case included (an empty keyword nowhere). One source file for each operating system: the C
// library's memmem where it has one (Unix), which scans at memory speed; elsewhere (Windows)
// the portable KeywordSearch, about half as fast.
#pragma once

#include <string_view>

#include "keywordsearch.h"

namespace store {

class KeywordScan {
public:
    explicit KeywordScan(std::string_view keyword);
    bool foundIn(std::string_view text) const;

private:
    std::string_view keyword_;
    // Unused where the C library searches.
    KeywordSearch portable_;
};

}  // namespace store
