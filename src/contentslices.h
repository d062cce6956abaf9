// A note's content, as the store keeps it, cut into slices that the content view lays out one
// at a time, so that a note of hundreds of megabytes never holds the window for long.
//
// Each slice is the text the windows show (UTF-8 decoded, CR LF joined to LF) exactly as the
// whole note converted at once would be: no slice ends inside a character or between a CR and
// its LF. A line longer than kPieceChars is cut into pieces, each laid out on its own: the
// view's layout of one line costs what the whole line does, at every slice that lengthens it.
// A piece ends where a line may wrap (after a space, beside an ideograph) when there is one
// near its end; the breaks put in are listed with the slice, so that the view can tell them
// from the note's own line ends.
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

class ContentSlices {
public:
    static constexpr qsizetype kPieceChars = 4096;

    struct Slice {
        QString text;
        // Where in text a line end stands that the note does not have.
        std::vector<qsizetype> addedBreaks;
    };

    ContentSlices(std::string storedText, std::size_t sliceBytes);

    bool atEnd() const { return offset_ == stored_.size(); }
    Slice next();
    std::size_t bytesDone() const { return offset_; }
    std::size_t bytesTotal() const { return stored_.size(); }

private:
    std::size_t sliceEnd() const;
    void cutLongLines(Slice& slice);

    std::string stored_;
    std::size_t sliceBytes_;
    std::size_t offset_ = 0;
    // The length of the line, or piece, that the last slice ended in.
    qsizetype lineLength_ = 0;
};
