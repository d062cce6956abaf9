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

std::string linesStored(const QString& shownText) {
    const QByteArray text = shownText.toUtf8();
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (lines == 0) {
        return text.toStdString();
    }
    std::string stored;
    stored.reserve(static_cast<std::size_t>(text.size()) + lines);
    const char* from = text.constData();
    const char* const end = from + text.size();
    while (const auto* lineEnd = static_cast<const char*>(
               std::memchr(from, '\n', static_cast<std::size_t>(end - from)))) {
        stored.append(from, static_cast<std::size_t>(lineEnd - from)).append("\r\n");
        from = lineEnd + 1;
    }
    stored.append(from, static_cast<std::size_t>(end - from));
    return stored;
}

}  // namespace notetext
