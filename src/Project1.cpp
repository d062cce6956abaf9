// The program entry: the application title, the three windows created once, the main window
// shown, the message loop.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "Unit1.h"
#include "windowset.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf16(platform::kApplicationTitle));

    // Qt's own texts - the text boxes' context menus - in the program's language: from the
    // folder beside the program where it brings them (Windows), else from Qt's. The boxes'
    // captions and buttons are the program's own and stay as they are.
    QTranslator qtTexts;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const QString& folder :
         {QApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (qtTexts.load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QApplication::installTranslator(&qtTexts);
            break;
        }
    }

    platform::QtDialogs dialogs;
    const WindowSet windows(dialogs, QApplication::applicationFilePath());
    if (windows.main().terminateRequested()) {
        return 0;
    }
    windows.main().show();
    return application.exec();
}
