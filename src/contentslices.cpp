#include "contentslices.h"

#include <algorithm>
#include <string_view>

#include "notetext.h"

namespace {

constexpr bool continuesCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// How far back a piece's end looks for a place where the line may wrap anyway.
constexpr qsizetype kWrapLookBack = 1024;

bool mayWrapBefore(const QChar* text, qsizetype at) {
    const QChar before = text[at - 1];
    const QChar after = text[at];
    if (after.isLowSurrogate()) {
        return false;
    }
    // A space ends the piece it follows; CJK text wraps between any two of its characters,
    // though not before a space or a mark of punctuation.
    if (after.isSpace() || after.isPunct()) {
        return false;
    }
    return before.isSpace() || before.unicode() >= 0x2E80 || after.unicode() >= 0x2E80;
}

}  // namespace

ContentSlices::ContentSlices(std::string storedText, std::size_t sliceBytes)
    : stored_(std::move(storedText)), sliceBytes_(std::max<std::size_t>(sliceBytes, 1)) {}

// A decoder starts afresh at any byte that does not continue a character, so a cut there
// decodes as the whole does; so does a cut after three such bytes, which no character can
// reach past.
std::size_t ContentSlices::sliceEnd() const {
    const std::size_t size = stored_.size();
    const auto startsCharacter = [&](std::size_t at) {
        return at == size || !continuesCharacter(stored_[at]);
    };
    std::size_t end = std::min(size, offset_ + sliceBytes_);
    std::size_t start = end;
    while (start > offset_ && end - start < 3 && !startsCharacter(start)) {
        --start;
    }
    if (start > offset_ && startsCharacter(start)) {
        end = start;
    } else if (start == offset_) {
        // The slice is smaller than its first character: it takes the whole of it.
        for (int ahead = 0; ahead < 3 && !startsCharacter(end); ++ahead) {
            ++end;
        }
    }
    if (end < size && stored_[end - 1] == '\r' && stored_[end] == '\n') {
        ++end;
    }
    return end;
}

ContentSlices::Slice ContentSlices::next() {
    const std::size_t end = sliceEnd();
    Slice slice{notetext::linesShown(std::string_view(stored_).substr(offset_, end - offset_)), {}};
    offset_ = end;
    cutLongLines(slice);
    return slice;
}

// Piece ends are found in this slice only: what came before is laid out already. A piece
// that began in an earlier slice is lineLength_ long when this one starts.
void ContentSlices::cutLongLines(Slice& slice) {
    const QString& text = slice.text;
    const QChar* const chars = text.constData();
    const qsizetype size = text.size();
    QString cut;
    qsizetype copied = 0;
    qsizetype pieceStart = -lineLength_;
    for (qsizetype at = 0; at < size;) {
        const qsizetype lineEnd = text.indexOf(u'\n', at);
        const qsizetype stop = lineEnd < 0 ? size : lineEnd;
        while (stop - pieceStart > kPieceChars) {
            qsizetype pieceEnd = pieceStart + kPieceChars;
            const qsizetype earliest =
                std::max({pieceEnd - kWrapLookBack, pieceStart + 1, qsizetype{1}});
            qsizetype wrap = pieceEnd;
            while (wrap >= earliest && !mayWrapBefore(chars, wrap)) {
                --wrap;
            }
            if (wrap >= earliest) {
                pieceEnd = wrap;
            } else if (pieceEnd > 0 && chars[pieceEnd].isLowSurrogate()) {
                --pieceEnd;
            }
            cut.append(QStringView(text).sliced(copied, pieceEnd - copied)).append(u'\n');
            slice.addedBreaks.push_back(cut.size() - 1);
            copied = pieceEnd;
            pieceStart = pieceEnd;
        }
        if (lineEnd < 0) {
            break;
        }
        at = lineEnd + 1;
        pieceStart = at;
    }
    lineLength_ = size - pieceStart;
    if (!slice.addedBreaks.empty()) {
        cut.append(QStringView(text).sliced(copied));
        slice.text = std::move(cut);
    }
}
