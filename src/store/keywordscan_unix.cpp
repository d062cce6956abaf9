#include <string.h>

#include "keywordscan.h"

namespace store {

KeywordScan::KeywordScan(std::string_view keyword) : keyword_(keyword), portable_({}) {}

// An empty or NULL field reads as a view with no data, which memmem must not be given.
bool KeywordScan::foundIn(std::string_view text) const {
    return !keyword_.empty() && text.size() >= keyword_.size() &&
           ::memmem(text.data(), text.size(), keyword_.data(), keyword_.size()) != nullptr;
}

}  // namespace store
