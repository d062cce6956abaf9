#include "keywordscan.h"

namespace store {

KeywordScan::KeywordScan(std::string_view keyword) : keyword_(keyword), portable_(keyword) {}

// Windows' C library has no memmem.
bool KeywordScan::foundIn(std::string_view text) const {
    return portable_.foundIn(text);
}

}  // namespace store
