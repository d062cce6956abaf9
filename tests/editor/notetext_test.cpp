// The content's lines between the store (CR LF) and the windows (LF), both ways.
#include "notetext.h"

#include <gtest/gtest.h>

#include <string>

#include "casename.h"

namespace {

using namespace Qt::StringLiterals;

struct LinesCase {
    const char* name;
    std::string stored;
    QString shown;
    // What the shown text is stored as, when not `stored`: a lone LF of the store comes back
    // as CR LF.
    std::string storedAgain;
};

class LinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(LinesTest, CrossBetweenStoreAndWindows) {
    const LinesCase& tested = GetParam();
    EXPECT_EQ(notetext::linesShown(tested.stored), tested.shown);
    EXPECT_EQ(notetext::linesStored(tested.shown),
              tested.storedAgain.empty() ? tested.stored : tested.storedAgain);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LinesTest,
    testing::Values(
        LinesCase{"Empty", "", u""_s, ""}, LinesCase{"OneLine", "甲乙", u"甲乙"_s, ""},
        LinesCase{"Lines", "一\r\n二\r\n\r\n三\r\n", u"一\n二\n\n三\n"_s, ""},
        LinesCase{"LoneCrStays", "a\rb\r", u"a\rb\r"_s, ""},
        LinesCase{"CrBeforeCrLf", "a\r\r\nb", u"a\r\nb"_s, ""},
        LinesCase{"LoneLf", "a\nb", u"a\nb"_s, "a\r\nb"},
        LinesCase{"OutsideTheBasicPlane", "\xF0\x9F\x98\x80\r\n\xF0\xA0\x80\x80",
                  u"\U0001F600\n\U00020000"_s, ""},
        // Long texts are converted for the store in pieces of 65,536 characters.
        LinesCase{
            "APairWherePiecesMeet",
            std::string(65'535, 'a') + "\xF0\x9F\x98\x80\r\n" + std::string(70'000, 'b') + "\r\n",
            QString(65'535, u'a') + u"\U0001F600\n"_s + QString(70'000, u'b') + u'\n', ""}),
    testsupport::CaseName());

}  // namespace
