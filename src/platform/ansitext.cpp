/*
 * Adds up byte widths in one pass over the UTF-16 units, converting nothing.
 */
#include "ansitext.h"

namespace platform {

qsizetype ansiWidth(QStringView text) {
    qsizetype width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.unicode() < 0x80) {
            width += 1;
        } else if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            width += 4;
            // Steps over the low half; otherwise a pair would count 4 + 2.
            ++i;
        } else {
            width += 2;
        }
    }
    return width;
}

}  // namespace platform
