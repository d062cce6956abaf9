// What the title box keeps of an edit that would make its text too wide: the part of the
// inserted text that fits, in whole characters, with the cursor after it; and an input
// method's composition, which the limit never touches.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "ansilineedit.h"
#include "readable.h"
#include "userinput.h"

namespace {

using platform::AnsiLineEdit;
using testsupport::PrintTo;

struct EditCase {
    const char* name;
    QString before;
    QString after;
    qsizetype cursor;  // where the edit left the cursor
    QString kept;
    qsizetype keptCursor;
};

class KeptOfEditTest : public testing::TestWithParam<EditCase> {};

constexpr qsizetype kLimit = 6;

TEST_P(KeptOfEditTest, KeepsWhatFits) {
    const EditCase& edit = GetParam();
    // The edit is of a text the program put in, as wide as it may be.
    const AnsiLineEdit::Kept kept = AnsiLineEdit::keptOfEdit(
        edit.before, edit.after, edit.cursor, AnsiLineEdit::Room::around(kLimit, edit.before));
    EXPECT_EQ(kept.text, edit.kept);
    EXPECT_EQ(kept.cursor, edit.keptCursor);
}

const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80");  // beyond the basic plane: 4 bytes
// One character as the user sees it, made of two: a thumb and its skin tone (8 bytes), a
// letter and its accent (3 bytes).
const QString kThumbWithTone = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
const QString kAccentedE = QString::fromUtf8("e\xCC\x81");

INSTANTIATE_TEST_SUITE_P(
    Edits, KeptOfEditTest,
    testing::Values(
        EditCase{"FitsAsIs", "ab", "abc", 3, "abc", 3},
        EditCase{"TypedAtTheLimitIsRefused", "abcdef", "abcdefg", 7, "abcdef", 6},
        EditCase{"ChineseDoesNotFitInOneByte", "abcde", "abcde中", 6, "abcde", 5},
        EditCase{"PasteInTheMiddleIsCutToTheRoom", "ab", "a中文字b", 4, "a中文b", 3},
        EditCase{"ReplacedSelectionFreesItsRoom", "中文字", "中abc字", 4, "中ab字", 3},
        EditCase{"WiderTextMayBeShortened", "中文字中", "中文字", 3, "中文字", 3},
        EditCase{"WiderTextMayNotGrow", "中文字中", "中文字中a", 5, "中文字中", 4},
        EditCase{"WiderTextTakesAnEditNoWiderNoLonger", "中文字中", "中文汉中", 3, "中文汉中", 3},
        // Nor longer: the field holds as many characters as the program's text had.
        EditCase{"WiderTextMayNotGetMoreCharacters", "中文字中", "中文字ab", 5, "中文字a", 4},
        EditCase{"SurrogatePairIsKeptWhole", "ab", "abx" + kGrin, 5, "abx", 3},
        EditCase{"SurrogatePairThatFitsIsKept", "ab", "ab" + kGrin + "y", 5, "ab" + kGrin, 4},
        // Cut at a whole character as the user sees it, never inside one.
        EditCase{"EmojiWithItsModifierIsKeptWhole", "ab", "ab" + kThumbWithTone, 6, "ab", 2},
        EditCase{"LetterWithItsAccentIsKeptWhole", "abcd", "abcd" + kAccentedE, 6, "abcd", 4},
        EditCase{"LetterWithItsAccentThatFitsIsKept", "abc", "abc" + kAccentedE, 5,
                 "abc" + kAccentedE, 5},
        // An undo may leave the cursor anywhere: then the common ends mark the change.
        EditCase{"CursorElsewhereFallsBackToTheCommonEnds", "ab", "a中文字b", 0, "a中文b", 3},
        // Repeated text is ambiguous; the cursor tells where the insertion went.
        EditCase{"CursorPlacesAnInsertionIntoRepeatedText", "ab", "abababab", 6, "ababab", 4}),
    testsupport::CaseName());

// The pinyin being composed is drawn in the box whatever its length; only the characters the
// input method commits are held to the limit, and a commit that is cut leaves the composition
// that goes on after it in place.
TEST(TitleBoxInputMethodTest, CompositionIsNeverCutOnlyCommittedText) {
    AnsiLineEdit box(50);
    box.setObjectName("title box");
    // Put in by the program, so that the box is not yet modified: the commit below must make it so.
    const QString full(48, u'a');
    box.setText(full);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    testsupport::clickInto(box);
    testsupport::pressKey(Qt::Key_End);
    ASSERT_FALSE(box.isModified());
    const auto compose = [&box](const QString& preedit, const QString& commit = {}) {
        testsupport::composeFromInputMethod(preedit, commit);
        return box.grab().toImage();
    };
    const QImage plain = box.grab().toImage();

    const QImage composing = compose("zhongwenzi");
    EXPECT_EQ(box.text(), full);
    EXPECT_NE(composing, plain) << "the composition is not drawn";

    const QImage stillComposing = compose("zi", QString::fromUtf8("中文"));
    EXPECT_EQ(box.text(), full + QString::fromUtf8("中"));
    EXPECT_NE(stillComposing, compose({})) << "the composition after the commit is gone";

    compose("zi");
    compose({}, QString::fromUtf8("字"));
    EXPECT_EQ(box.text(), full + QString::fromUtf8("中"));
    EXPECT_TRUE(box.isModified());
}

}  // namespace
