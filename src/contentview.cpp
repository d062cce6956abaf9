#include "contentview.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QLabel>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <utility>

#include "storeerror.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Marks a block that goes on the line of the block before it: a piece of an overlong line.
constexpr int kPieceOfLine = 1;

std::size_t hashOf(const std::string& text) {
    return qHash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

ContentView::ContentView(QWidget* parent)
    : QPlainTextEdit(parent), progress_(new QLabel(viewport())), givenHash_(hashOf({})) {
    // The view is never edited: an undo history would only keep a second copy of each note.
    document()->setUndoRedoEnabled(false);
    more_.setSingleShot(true);
    connect(&more_, &QTimer::timeout, this, &ContentView::showMore);
    progress_->setObjectName(u"progress"_s);
    // Apart from the note's own text, as a tip is.
    progress_->setAutoFillBackground(true);
    progress_->setBackgroundRole(QPalette::ToolTipBase);
    progress_->setForegroundRole(QPalette::ToolTipText);
    progress_->setContentsMargins(4, 1, 4, 1);
    progress_->hide();
}

void ContentView::showStored(std::string storedText) {
    const std::size_t hash = hashOf(storedText);
    showHashed(std::move(storedText), hash);
}

void ContentView::showHashed(std::string storedText, std::size_t hash) {
    ++asked_;
    reading_ = false;
    if (storedText.size() == givenSize_ && hash == givenHash_) {
        return;
    }
    givenSize_ = storedText.size();
    givenHash_ = hash;
    more_.stop();
    clear();
    slices_.emplace(std::move(storedText), kSliceBytes);
    showMore();
}

void ContentView::showApart(store::ValueReader reader, bool sameNote) {
    const std::uint64_t asked = ++asked_;
    reading_ = true;
    // Only a note shown whole is kept meanwhile: one still going in would stay cut short when
    // the same text comes back.
    const bool keepShown = sameNote && !slices_;
    more_.stop();
    slices_.reset();
    if (!keepShown) {
        clear();
        givenSize_ = 0;
        givenHash_ = hashOf({});
    }
    progress_->setText(u"正在读取这条笔记..."_s);
    placeProgress();
    progress_->show();
    readers_.emplace_back([this, asked, reader = std::move(reader)] {
        std::optional<Read> read;
        try {
            std::string text = reader.read();
            // Hashed here: of a note of a hundred megabytes, that is 15 ms of the window's time.
            const std::size_t hash = hashOf(text);
            read.emplace(Read{std::move(text), hash});
        } catch (const store::StoreError&) {
        }
        QMetaObject::invokeMethod(
            this,
            [this, asked, read = std::move(read), by = std::this_thread::get_id()]() mutable {
                takeRead(by, asked, std::move(read));
            },
            Qt::QueuedConnection);
    });
}

// On the window's thread, from a read that has handed over what it read and is ending.
void ContentView::takeRead(std::thread::id by, std::uint64_t asked, std::optional<Read> read) {
    // The read that has handed over ends at once; the others go on.
    readers_.remove_if([by](const std::jthread& reader) { return reader.get_id() == by; });
    if (asked != asked_) {
        return;
    }
    reading_ = false;
    if (!read) {
        progress_->hide();
        emit readFailed();
        return;
    }
    showHashed(std::move(read->text), read->hash);
}

// Slices go in until the turn's time is used up; the rest waits for the window's next turn.
// A hidden view (the editor or the search window open in the main window's place) waits to be
// shown: nobody sees it, and the window it gave way to has the turns and the memory meanwhile.
void ContentView::showMore() {
    if (!isVisible()) {
        return;
    }
    QElapsedTimer turn;
    turn.start();
    while (!slices_->atEnd() && turn.elapsed() < kTurnMs) {
        appendSlice(slices_->next());
    }
    if (!slices_->atEnd()) {
        tellProgress();
        more_.start(0);
        return;
    }
    slices_.reset();
    progress_->hide();
}

void ContentView::appendSlice(const ContentSlices::Slice& slice) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const int start = end.position();
    end.insertText(slice.text);
    for (const qsizetype lineEnd : slice.addedBreaks) {
        document()->findBlock(start + static_cast<int>(lineEnd) + 1).setUserState(kPieceOfLine);
    }
}

void ContentView::tellProgress() {
    const auto percent = static_cast<int>(slices_->bytesDone() * 100 / slices_->bytesTotal());
    progress_->setText(u"内容较长，正在显示：已显示 %1%"_s.arg(percent));
    placeProgress();
    progress_->show();
}

// Across the bottom of the view.
void ContentView::placeProgress() {
    const int height = progress_->sizeHint().height();
    progress_->setGeometry(0, viewport()->height() - height, viewport()->width(), height);
}

void ContentView::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    if (slices_ && !more_.isActive()) {
        more_.start(0);
    }
}

void ContentView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeProgress();
}

// The text from one position of the document to another, with the pieces of a line joined
// again.
QString ContentView::textBetween(int from, int to) const {
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int blockStart = block.position();
        if (blockStart > from && block.userState() != kPieceOfLine) {
            text += u'\n';
        }
        const int start = std::max(from, blockStart) - blockStart;
        const int end = std::min(to, blockStart + block.length() - 1) - blockStart;
        text += QStringView(block.text()).sliced(start, end - start);
    }
    return text;
}

QString ContentView::shownText() const {
    return textBetween(0, document()->characterCount() - 1);
}

QMimeData* ContentView::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    auto mime = std::make_unique<QMimeData>();
    mime->setText(textBetween(selection.selectionStart(), selection.selectionEnd()));
    // The caller owns what it is handed.
    return mime.release();
}
