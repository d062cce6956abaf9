// The content box's document for a note of megabytes, made away from the window's thread.
//
// Qt's plain text box keeps a block and a layout for each of its document's blocks, and goes
// over every block whenever it is handed a document: a note of a million lines, one block a
// line, holds a gigabyte and the window for a tenth of a second. Here the lines are joined, a
// few thousand characters of whole lines to a block, by Unicode's line separator: the box
// breaks a line there as it does at a block's end, and the editor reads it back as LF as it
// does a block's end.
#pragma once

#include <QPlainTextDocumentLayout>

#include <memory>
#include <utility>
#include <vector>

class QFont;
class QString;
class QTextDocument;
class QTextOption;

class MemoDocumentLayout final : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    // Each block's count of lines, by block. Kept until the box has the document: the box
    // counts a block it has not laid out yet as one line, and its scroll bar would span only a
    // part of the note.
    void keepLineCounts(std::vector<int> lineCounts) { lineCounts_ = std::move(lineCounts); }
    // Gives the box the counts kept: to be called once it has the document.
    void showLineCounts();

private:
    std::vector<int> lineCounts_;
};

// A document of the box's kind, with its font and text option, holding `text` (lines joined by
// LF) as the box reads it back: each other character a text box breaks a line at (CR, Unicode's
// line and paragraph separators, its own frame marks) an LF. The text is used up.
std::unique_ptr<QTextDocument> memoDocument(QString text, const QFont& font,
                                            const QTextOption& option);
