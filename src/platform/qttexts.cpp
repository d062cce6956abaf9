/*
 * Tries the two folders in order and hands over the first translator that loads, not yet
 * installed.
 */
#include "qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace platform {

std::unique_ptr<QTranslator> chineseQtTexts() {
    auto texts = std::make_unique<QTranslator>();
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const QString& folder :
         {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        // Less specific names are tried too, so qtbase_zh.qm will do without qtbase_zh_CN.qm.
        if (texts->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            return texts;
        }
    }
    return nullptr;
}

}  // namespace platform
