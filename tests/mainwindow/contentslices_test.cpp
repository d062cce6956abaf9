// A note's content cut into slices for the content view: whatever the slice size, the slices
// together are the note converted at once, and an overlong line is cut into pieces where a
// line may wrap.
#include "contentslices.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "casename.h"
#include "notetext.h"

namespace {

using testsupport::PrintTo;
using namespace Qt::StringLiterals;

std::string times(std::string_view text, int count) {
    std::string whole;
    for (int time = 0; time < count; ++time) {
        whole += text;
    }
    return whole;
}

// All the slices one after another; `pieces` are the stretches between line ends, the note's
// own and the added ones.
struct LaidOut {
    // Holds the added line ends too, so the offsets in breaks index this string and not joined.
    QString text;
    QString joined;  // without the added line ends
    std::vector<QString> pieces;
    std::vector<qsizetype> breaks;  // where in text the added line ends stand
};

// Drains a ContentSlices over the stored bytes until atEnd(), then derives joined and pieces from
// the accumulated text. Both tests judge slicing through this result.
LaidOut layOut(const std::string& stored, std::size_t sliceBytes) {
    LaidOut laid;
    ContentSlices slices(stored, sliceBytes);
    while (!slices.atEnd()) {
        const ContentSlices::Slice slice = slices.next();
        for (const qsizetype at : slice.addedBreaks) {
            // A slice counts its breaks from its own start, so the length laid so far is added,
            // and this must run before the slice's text is appended. With 10 characters laid, a
            // break at 3 is recorded as 13.
            laid.breaks.push_back(laid.text.size() + at);
        }
        laid.text += slice.text;
    }
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // LaidOut can't do.
    EXPECT_EQ(slices.bytesDone(), stored.size());
    laid.joined = laid.text;
    // From the last break to the first, since each removal shifts everything after it. With breaks
    // at 4 and 9, removing the one at 4 first would leave the other at 8.
    for (auto at = laid.breaks.rbegin(); at != laid.breaks.rend(); ++at) {
        EXPECT_EQ(laid.joined[*at], u'\n');
        laid.joined.remove(*at, 1);
    }
    // Empty parts are kept: an empty text gives one empty piece, and a text ending in a line end
    // gives an empty last one.
    for (const QString& piece : laid.text.split(u'\n')) {
        laid.pieces.push_back(piece);
    }
    return laid;
}

struct SliceCase {
    const char* name;
    std::string stored;
};

class ContentSlicesTest : public testing::TestWithParam<SliceCase> {};

TEST_P(ContentSlicesTest, TogetherTheyAreTheWholeConvertedAtOnce) {
    const std::string& stored = GetParam().stored;
    const QString whole = notetext::linesShown(stored);
    // The smallest sizes are shorter than one emoji's four bytes and can fall between a CR and its
    // LF; the largest exceeds every note below, so nothing is cut for size.
    for (const std::size_t sliceBytes : {1, 2, 3, 4, 5, 7, 64, 4097, 1 << 20}) {
        const LaidOut laid = layOut(stored, sliceBytes);
        EXPECT_EQ(laid.joined, whole) << "slices of " << sliceBytes << " bytes";
        for (const QString& piece : laid.pieces) {
            ASSERT_LE(piece.size(), ContentSlices::kPieceChars) << "slices of " << sliceBytes;
            // The emptiness check comes first because back() needs a character. A high surrogate
            // at the end would mean its pair was split.
            ASSERT_FALSE(!piece.isEmpty() && piece.back().isHighSurrogate())
                << "a piece ends inside a character, slices of " << sliceBytes;
        }
    }
}

// The literal of broken bytes is written in two parts because a hex escape takes in every hex
// digit after it, and the letter a is one.
INSTANTIATE_TEST_SUITE_P(
    Contents, ContentSlicesTest,
    testing::Values(SliceCase{"Empty", ""},
                    SliceCase{"LinesJoinedByCrLf", times("一\r\n二\r\n\r\n三\r\n", 50)},
                    SliceCase{"LoneCrs", times("a\rb\r\r\n\r", 20)},
                    SliceCase{"BytesThatAreNoCharacters",
                              times("\xE4\xBD"
                                    "a\xBD\xBD\xBD\xBD\xBD\xF0\x9F\x98z\xED\xA0\x80\xC3",
                                    10)},
                    SliceCase{"OutsideTheBasicPlane",
                              times("\xF0\x9F\x98\x80\r\n\xF0\xA0\x80\x80", 40)},
                    SliceCase{"OverlongLineOfWords", times("word ", 3000) + "\r\nend"},
                    SliceCase{"OverlongLineWithNoPlaceToWrap",
                              std::string(10000, 'x') + "\r\n" + std::string(5000, 'y')},
                    SliceCase{"OverlongChineseLine", times("中文内容，", 2000)},
                    SliceCase{"OverlongLineOfEmoji", times("\xF0\x9F\x98\x80", 5000)}),
    testsupport::CaseName());

struct BreakCase {
    const char* name;
    std::string stored;
    // The shortest a piece may be but the last.
    qsizetype shortestPiece;
    // Gets the characters on either side of an added line end, not the line end itself.
    std::function<bool(QChar before, QChar after)> wrapsThere;
};

class PieceBreakTest : public testing::TestWithParam<BreakCase> {};

TEST_P(PieceBreakTest, AnOverlongLineBreaksWhereALineMayWrap) {
    const BreakCase& tested = GetParam();
    // One slice holds the whole note, so the breaks come from the line's length alone.
    const LaidOut laid = layOut(tested.stored, 1 << 20);
    // Without breaks the loops below would check nothing and pass.
    ASSERT_GE(laid.breaks.size(), 2u);
    for (const qsizetype at : laid.breaks) {
        EXPECT_TRUE(tested.wrapsThere(laid.text[at - 1], laid.text[at + 1]))
            << "a break between '" << QString(laid.text[at - 1]).toStdString() << "' and '"
            << QString(laid.text[at + 1]).toStdString() << "'";
    }
    // The last piece is left out, as it holds whatever remains.
    for (std::size_t piece = 0; piece + 1 < laid.pieces.size(); ++piece) {
        EXPECT_GE(laid.pieces[piece].size(), tested.shortestPiece) << "piece " << piece;
    }
}

// The first two texts repeat every five characters, so a place to wrap lies within five of the
// limit. The third has none, so its pieces must be full.
INSTANTIATE_TEST_SUITE_P(
    Lines, PieceBreakTest,
    testing::Values(BreakCase{"AfterASpace", times("word ", 3000), ContentSlices::kPieceChars - 5,
                              [](QChar before, QChar) { return before == u' '; }},
                    BreakCase{"BetweenIdeographsButNotBeforePunctuation", times("中文内容，", 2000),
                              ContentSlices::kPieceChars - 5,
                              [](QChar, QChar after) { return after != u'，'; }},
                    BreakCase{"AtTheLimitWhereNothingWraps", std::string(10000, 'x'),
                              ContentSlices::kPieceChars, [](QChar, QChar) { return true; }}),
    testsupport::CaseName());

}  // namespace
