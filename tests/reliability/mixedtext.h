// Text of the mix notes hold, drawn from a seeded generator, for the workloads of the crash
// tests: ASCII letters, Chinese characters and line breaks.
#pragma once

#include <random>
#include <string>
#include <string_view>

namespace reliability {

inline void appendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// `characters` draws: a tenth line breaks, four tenths letters, half Chinese characters. With
// singleBreaks, a break is never first nor follows another, and a letter takes its place.
inline std::string mixedText(std::mt19937& random, int characters, std::string_view lineBreak,
                             bool singleBreaks) {
    std::string result;
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> hanzi(0x4E00, 0x9FA5);
    for (int i = 0; i < characters; ++i) {
        const int kind = pick(random);
        const bool breakFits =
            !singleBreaks || (!result.empty() && !std::string_view(result).ends_with(lineBreak));
        if (kind == 0 && breakFits) {
            result += lineBreak;
        } else if (kind < 5) {
            appendUtf8(result, static_cast<char32_t>(letter(random)));
        } else {
            appendUtf8(result, static_cast<char32_t>(hanzi(random)));
        }
    }
    return result;
}

}  // namespace reliability
