// The program entry: the application title, the three windows created once, the main window
// shown, the message loop.
#include <QApplication>

#include <memory>

#include "Unit1.h"
#include "qttexts.h"
#include "windowset.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf16(platform::kApplicationTitle));

    // Qt's own texts in the program's language: the text boxes' context menus.
    const std::unique_ptr<QTranslator> qtTexts = platform::chineseQtTexts();
    if (qtTexts) {
        QApplication::installTranslator(qtTexts.get());
    }

    platform::QtDialogs dialogs;
    const WindowSet windows(dialogs, QApplication::applicationFilePath());
    if (windows.main().terminateRequested()) {
        return 0;
    }
    windows.main().show();
    return application.exec();
}
