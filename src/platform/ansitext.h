// Text widths in bytes of the Chinese ANSI code page (GBK), as the editor's title limit counts
// them. Pure computation; it cannot fail.
#pragma once

#include <QStringView>

namespace platform {

// 1 byte for an ASCII character (code below 0x80), 2 for any other character of the basic
// plane, 4 for a character beyond it (a surrogate pair). A lone surrogate counts 2.
qsizetype ansiWidth(QStringView text);

}  // namespace platform
