// The content box's document for a large note: it holds the text as the box reads it back, and
// the count of lines it gives each block is the one the box finds when it lays the block out.
#include "memodocument.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <vector>

namespace {

using namespace Qt::StringLiterals;

struct DocumentCase {
    const char* name;
    QString text;
    // What toPlainText must return: each break in the text, be it CR, U+2028, U+2029, U+FDD0 or
    // U+FDD1, comes back as one LF.
    QString readBack;
};

// GoogleTest finds this by argument lookup and prints the name for a failed case, not the bytes of
// the struct.
void PrintTo(const DocumentCase& each, std::ostream* out) {
    *out << each.name;
}

// Every line ends with LF, the last too, so the document gets one empty block more than count:
// lines(2, "%1") is "1\n2\n", three blocks.
QString lines(int count, const QString& line) {
    QString text;
    for (int number = 1; number <= count; ++number) {
        text += line.arg(number) + u'\n';
    }
    return text;
}

// Reads the counts the blocks hold at the moment and lays nothing out itself.
std::vector<int> lineCounts(const QTextDocument& document) {
    std::vector<int> counts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        counts.push_back(block.lineCount());
    }
    return counts;
}

class MemoDocumentTest : public testing::TestWithParam<DocumentCase> {};

TEST_P(MemoDocumentTest, HoldsTheTextAndCountsTheLinesAsTheBoxDoes) {
    QPlainTextEdit box;
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.resize(361, 313);
    std::unique_ptr<QTextDocument> made =
        memoDocument(GetParam().text, box.font(), box.document()->defaultTextOption());
    // The box becomes the owner as the parent, so the unique_ptr must let go first, or the
    // document would be deleted twice.
    QTextDocument& document = *made.release();
    document.setParent(&box);
    box.setDocument(&document);
    EXPECT_EQ(document.toPlainText(), GetParam().readBack);

    qobject_cast<MemoDocumentLayout*>(document.documentLayout())->showLineCounts();
    // Copied before the loop below, which has the layout measure each block and may replace its
    // count; taken later, both sides would be the same numbers.
    const std::vector<int> given = lineCounts(document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        document.documentLayout()->blockBoundingRect(block);
    }
    EXPECT_EQ(given, lineCounts(document));
    // Without wrapping each block is one line: "\n\n\n" gives 4, the empty text 1, and the long
    // line among short ones 200 + 1 + 200 breaks, so 402.
    EXPECT_EQ(document.lineCount(), GetParam().readBack.count(u'\n') + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MemoDocumentTest,
    testing::Values(
        DocumentCase{"Empty", u""_s, u""_s}, DocumentCase{"OneLine", u"甲乙"_s, u"甲乙"_s},
        DocumentCase{"LineBreaksOnly", u"\n\n\n"_s, u"\n\n\n"_s},
        DocumentCase{"EveryBreakOfATextBox", u"a\rb\u2028c\u2029d\uFDD0e\uFDD1f\n"_s,
                     u"a\nb\nc\nd\ne\nf\n"_s},
        DocumentCase{"ManyShortLines", lines(3000, u"第%1行 a line, 一行"_s),
                     lines(3000, u"第%1行 a line, 一行"_s)},
        DocumentCase{"ALongLineAmongShortOnes",
                     lines(200, u"%1"_s) + QString(10'000, u'长') + u'\n' + lines(200, u"%1"_s),
                     lines(200, u"%1"_s) + QString(10'000, u'长') + u'\n' + lines(200, u"%1"_s)}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
