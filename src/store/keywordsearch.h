// The search of one keyword in many texts, its table made once. Bytes, letter case included; an
// empty keyword is found nowhere, and no keyword in an empty text. Portable C++, for a C
// library without memmem: a single byte through memchr; a longer keyword by Horspool's
// skipping on pairs of bytes, as UTF-8 text needs - in Chinese text single bytes (the
// continuation bytes) recur too often to skip far, while pairs of them seldom do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace store {

class KeywordSearch {
public:
    explicit KeywordSearch(std::string_view keyword) : keyword_(keyword) {
        if (keyword_.size() < 2) {
            return;
        }
        // For each pair's hash, where the last pair of the keyword so hashed ends (0: none).
        const std::size_t last = keyword_.size() - 1;
        for (std::size_t end = 1; end < last; ++end) {
            endOf_[pairHash(keyword_[end - 1], keyword_[end])] = static_cast<std::uint32_t>(end);
        }
        const std::uint8_t lastPair = pairHash(keyword_[last - 1], keyword_[last]);
        shiftAfterLastPair_ = last - endOf_[lastPair];
        endOf_[lastPair] = static_cast<std::uint32_t>(last);
    }

    bool foundIn(std::string_view text) const {
        const std::size_t length = keyword_.size();
        if (length == 0 || text.size() < length) {
            return false;
        }
        if (length == 1) {
            return std::memchr(text.data(), keyword_.front(), text.size()) != nullptr;
        }
        const std::size_t last = length - 1;
        // `end` is where the keyword's last byte would stand.
        for (std::size_t end = last; end < text.size();) {
            const std::size_t pairEnd = endOf_[pairHash(text[end - 1], text[end])];
            if (pairEnd < last) {
                end += last - pairEnd;
                continue;
            }
            if (std::memcmp(text.data() + end - last, keyword_.data(), length) == 0) {
                return true;
            }
            end += shiftAfterLastPair_;
        }
        return false;
    }

private:
    static std::uint8_t pairHash(char first, char second) {
        return static_cast<std::uint8_t>((static_cast<unsigned char>(first) << 3) ^
                                         static_cast<unsigned char>(second));
    }

    std::string_view keyword_;
    std::array<std::uint32_t, 256> endOf_{};
    std::size_t shiftAfterLastPair_ = 1;
};

}  // namespace store
