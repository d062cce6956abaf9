#include "memodocument.h"

#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// Lines are joined into a block while it is shorter than this many characters. A block is
// laid out whole whenever a line of it is shown or typed in: a few thousand characters take a
// millisecond or two.
constexpr qsizetype kBlockCharacters = 4096;

bool breaksLine(QChar c) {
    return c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
           c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// Joins the lines of `text` into blocks, turning the LF between two lines of a block into a
// line separator; gives back each block's count of lines.
std::vector<int> joinLines(QString& text) {
    std::vector<int> lineCounts;
    QChar* const begin = text.data();
    QChar* const end = begin + text.size();
    const QChar* blockStart = begin;
    int lines = 1;
    for (QChar* lf = std::find(begin, end, u'\n'); lf != end; lf = std::find(lf + 1, end, u'\n')) {
        if (lf + 1 - blockStart < kBlockCharacters) {
            *lf = QChar::LineSeparator;
            ++lines;
        } else {
            lineCounts.push_back(lines);
            lines = 1;
            blockStart = lf + 1;
        }
    }
    lineCounts.push_back(lines);
    return lineCounts;
}

}  // namespace

void MemoDocumentLayout::showLineCounts() {
    const std::vector<int> lineCounts = std::exchange(lineCounts_, {});
    if (lineCounts.size() != static_cast<std::size_t>(document()->blockCount())) {
        return;  // counts that fit no longer: the box counts lines as it lays the blocks out
    }
    auto count = lineCounts.begin();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        block.setLineCount(*count++);
    }
    emit documentSizeChanged(documentSize());
}

std::unique_ptr<QTextDocument> memoDocument(QString text, const QFont& font,
                                            const QTextOption& option) {
    auto document = std::make_unique<QTextDocument>();
    auto* const layout = new MemoDocumentLayout(document.get());
    document->setDocumentLayout(layout);
    // The box's font and text option, set here where it costs nothing: given a document of
    // another, the box lays all of it out again on the window's thread.
    document->setDefaultFont(font);
    document->setDefaultTextOption(option);
    // Every line break an LF, so that each block's lines are counted here as the box will.
    std::replace_if(text.begin(), text.end(), breaksLine, QChar(u'\n'));
    layout->keepLineCounts(joinLines(text));
    document->setPlainText(text);
    text = QString();  // let go of before the blocks are laid out
    // Each block's layout made here too: the box makes those it lacks when it takes the
    // document, on the window's thread.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        block.layout();
    }
    return document;
}
