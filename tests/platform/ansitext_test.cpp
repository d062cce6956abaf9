/*
 * Checks how many bytes platform::ansiWidth reports for a text in the Chinese code page. The table
 * at the end pairs texts with byte counts, and a single parameterised test body compares the two
 * for whichever row it is handed. The expected counts give one byte to characters up to U+007F,
 * two to others in the basic plane and four to a surrogate pair.
 */
#include "ansitext.h"
#include "readable.h"

#include <gtest/gtest.h>

#include <string>

#include <QString>

namespace {

using namespace Qt::StringLiterals;

struct WidthCase {
    const char* name;
    QString text;
    // For "abc备忘录12" this is 3 + 6 + 2 = 11; a surrogate without its partner counts 2.
    qsizetype bytes;
};

class AnsiWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(AnsiWidth, CountsBytesOfTheChineseCodePage) {
    EXPECT_EQ(platform::ansiWidth(GetParam().text), GetParam().bytes);
}

// 50 bytes is the editor's title limit: the cases sit around it too.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnsiWidth,
    testing::Values(
        WidthCase{"Empty", QString(), 0}, WidthCase{"Ascii", u"Hello, notes 42!"_s, 16},
        WidthCase{"ControlAndDelete", u"\t\n\u007f"_s, 3},
        WidthCase{"FirstNonAscii", u"\u0080"_s, 2}, WidthCase{"Latin1Letter", u"é"_s, 2},
        WidthCase{"Chinese", u"真的要退出吗"_s, 12},
        WidthCase{"ChinesePunctuation", u"，。！"_s, 6}, WidthCase{"Mixed", u"abc备忘录12"_s, 11},
        WidthCase{"FullWidthSpace", u"\u3000"_s, 2}, WidthCase{"FiftyAscii", QString(50, u'x'), 50},
        WidthCase{"TwentyFiveChinese", QString(25, u'字'), 50}, WidthCase{"Emoji", u"😀"_s, 4},
        WidthCase{"ChineseBeyondBasicPlane", u"𠀀"_s, 4}, WidthCase{"EmojiAmongText", u"a😀字"_s, 7},
        WidthCase{"LoneHighSurrogateAtEnd", u"a"_s + QChar(0xD83D), 3},
        WidthCase{"LoneLowSurrogate", QString(QChar(0xDE00)) + u"a"_s, 3},
        WidthCase{"HighSurrogateBeforeLetter", QString(QChar(0xD83D)) + u"字"_s, 4},
        WidthCase{"TwoHighSurrogatesThenLow",
                  QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00), 6}),
    testsupport::CaseName());

}  // namespace
