// Text widths in bytes of GB2312 text, as the editor's title limit counts them: the width the
// Chinese ANSI code page (936, whose GBK extends GB2312 without changing any width) gives. Pure
// computation; it cannot fail.
#pragma once

#include <QStringView>

namespace platform {

// 1 byte for an ASCII character (code below 0x80), 2 for any other character of the basic
// plane, 4 for a character beyond it (a surrogate pair). A lone surrogate counts 2.
qsizetype ansiWidth(QStringView text);

}  // namespace platform
