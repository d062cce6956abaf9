// Qt's own texts - the text boxes' context menus and the like - in the program's language:
// from the folder "translations" beside the program where it brings them (Windows), else from
// Qt's own folder (Linux: Debian's qt6-translations-l10n). The platform boxes' captions and
// buttons are the program's own texts and stay as they are.
#pragma once

#include <QTranslator>

#include <memory>

namespace platform {

// Loaded, ready to install; none when neither folder holds Qt's Chinese texts.
std::unique_ptr<QTranslator> chineseQtTexts();

}  // namespace platform
