// The program entry: the application title, the three windows created once, the main window
// shown, the message loop.
#include <QApplication>

#include "Unit1.h"
#include "add.h"
#include "find.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf16(platform::kApplicationTitle));

    platform::QtDialogs dialogs;
    Tform1 mainWindow(dialogs, QApplication::applicationFilePath());
    form1 = &mainWindow;
    Tad editor(dialogs);
    ad = &editor;
    Tfin search(dialogs);
    fin = &search;

    if (mainWindow.terminateRequested()) {
        return 0;
    }
    mainWindow.show();
    return application.exec();
}
