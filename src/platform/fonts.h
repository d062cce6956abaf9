// The program's Song (Ming) face at 12 pixels, with the Chinese faces to fall back on where
// the first is missing. A missing face is not a failure: the font system picks the next one.
#pragma once

#include <QFont>

namespace platform {

QFont songFont();

}  // namespace platform
