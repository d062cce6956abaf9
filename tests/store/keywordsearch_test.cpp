// The content scan's byte search, both kinds: the portable one (Windows) and the one the C
// library gives (Unix); each must say what std::string_view::find says, on the cases where a
// skipping search goes wrong - overlaps, repeats, the keyword at either end, a match across two
// UTF-8 characters - and on many random texts of a few Chinese and Latin characters.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "keywordscan.h"
#include "keywordsearch.h"

namespace {

struct SearchCase {
    std::string keyword;
    std::string text;
    bool found;
};

void expectBothSay(const std::string& keyword, const std::string& text, bool found) {
    EXPECT_EQ(store::KeywordSearch(keyword).foundIn(text), found)
        << "portable: " << keyword << " in " << text;
    EXPECT_EQ(store::KeywordScan(keyword).foundIn(text), found)
        << "scan: " << keyword << " in " << text;
}

TEST(KeywordSearchTest, FindsTheBytesWhereverTheyStand) {
    const std::string longA(1000, 'a');
    const std::vector<SearchCase> cases = {
        {"", "abc", false},
        {"a", "", false},
        {"", "", false},
        {"a", "bca", true},
        {"abc", "abc", true},
        {"abc", "ab", false},
        {"aab", "aaab", true},
        {"abab", "abaabab", true},
        {"abab", "abaaba", false},
        {"ab", longA + "b", true},
        {longA + "b", longA + longA, false},
        {"Abc", "abc", false},
        {"火星", "去火星移民", true},
        {"星移", "火星移民", true},
        {"移民计划", "火星移民计", false},
        // The end of 火 and the start of 星: bytes match across two characters.
        {"\xAB\xE6", "火星", true},
        {"计划", "计计划", true},
        {"划划", "计划计划", false},
    };
    for (const SearchCase& c : cases) {
        expectBothSay(c.keyword, c.text, c.found);
    }
}

TEST(KeywordSearchTest, SaysWhatFindSaysOnRandomTexts) {
    const std::vector<std::string> pieces = {"火", "星", "移", "民", "a", "b", " ", "计"};
    std::mt19937 random(20270103);
    const auto draw = [&](int most) {
        std::string text;
        const int count = std::uniform_int_distribution<int>(0, most)(random);
        for (int i = 0; i < count; ++i) {
            text +=
                pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        }
        return text;
    };
    for (int round = 0; round < 5000; ++round) {
        const std::string text = draw(40);
        const std::string keyword = draw(4);
        expectBothSay(keyword, text, !keyword.empty() && text.find(keyword) != std::string::npos);
        if (testing::Test::HasFailure()) {
            break;
        }
    }
}

}  // namespace
