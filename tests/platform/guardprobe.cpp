// Plays one copy of the program for the instance guard's process tests.
//   guardprobe TITLE [FOLDER]
// Prints "ready", waits for a line on its input, takes the guard (in FOLDER, or in the user's
// own place when none is given) and prints "first PATH" or "second PATH". It then holds the
// guard until its input closes.
#include <iostream>
#include <string>

#include <QCoreApplication>

#include "instanceguard.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::cerr << "usage: guardprobe TITLE [FOLDER]\n";
        return 2;
    }
    const QString title = arguments.at(1);
    // The program names itself after its title; the guard must not depend on that name.
    QCoreApplication::setApplicationName(title);

    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);

    const platform::InstanceGuard guard = arguments.size() == 3
                                              ? platform::InstanceGuard(title, arguments.at(2))
                                              : platform::InstanceGuard(title);
    std::cout << (guard.isFirstInstance() ? "first " : "second ") << guard.lockName().toStdString()
              << std::endl;

    while (std::getline(std::cin, line)) {
    }
    return 0;
}
