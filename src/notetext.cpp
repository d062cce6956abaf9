#include "notetext.h"

#include <algorithm>
#include <cstring>

namespace notetext {

QString fromStore(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStore(const QString& text) {
    return text.toStdString();
}

// In place, over the converted text: QString::replace() moves the rest of the text at every
// line, which on a large note is quadratic.
QString linesShown(std::string_view storedText) {
    QString text = fromStore(storedText);
    if (!text.contains(u'\r')) {
        return text;
    }
    QChar* const begin = text.data();
    const QChar* const end = begin + text.size();
    QChar* out = begin;
    for (const QChar* in = begin; in != end; ++in) {
        if (*in == u'\r' && in + 1 != end && in[1] == u'\n') {
            continue;
        }
        *out++ = *in;
    }
    text.truncate(out - begin);
    return text;
}

namespace {

// Converted a piece at a time: the UTF-8 of the whole text is never held beside the result.
constexpr qsizetype kPieceCharacters = 64 * 1024;

// At least the bytes of `text` stored: a character of a surrogate pair is counted as three
// bytes, where the pair takes four.
std::size_t storedBytesAtMost(QStringView text) {
    std::size_t bytes = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes += 1 + (unit >= 0x80) + (unit >= 0x800) + (unit == u'\n');
    }
    return bytes;
}

void appendLinesStored(std::string& stored, const QByteArray& piece) {
    const char* from = piece.constData();
    const char* const end = from + piece.size();
    while (const auto* lineEnd = static_cast<const char*>(
               std::memchr(from, '\n', static_cast<std::size_t>(end - from)))) {
        stored.append(from, static_cast<std::size_t>(lineEnd - from)).append("\r\n");
        from = lineEnd + 1;
    }
    stored.append(from, static_cast<std::size_t>(end - from));
}

}  // namespace

std::string linesStored(const QString& shownText) {
    std::string stored;
    stored.reserve(storedBytesAtMost(shownText));
    for (QStringView rest(shownText); !rest.isEmpty();) {
        qsizetype pieceEnd = std::min(rest.size(), kPieceCharacters);
        // A pair's halves converted apart would each be taken for a lone one.
        if (pieceEnd < rest.size() && rest[pieceEnd - 1].isHighSurrogate()) {
            ++pieceEnd;
        }
        appendLinesStored(stored, rest.first(pieceEnd).toUtf8());
        rest = rest.sliced(pieceEnd);
    }
    return stored;
}

}  // namespace notetext
