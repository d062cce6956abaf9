// Plays another program that holds the notes file in an exclusive transaction.
//   lockholder PATH [MILLISECONDS]
// Opens PATH with SQLite, begins an exclusive transaction (no other connection may then read
// or write the file) and prints "locked". Rolls the transaction back and ends with 0 when its
// input closes, or after MILLISECONDS when given; ends with 1 and SQLite's message when it
// cannot take the lock.
#include <sqlite3.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: lockholder PATH [MILLISECONDS]\n";
        return 2;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // The program may be in the middle of a read; wait for it as any SQLite program does.
        rc = sqlite3_busy_timeout(db, 5000);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        std::cerr << "lockholder: " << sqlite3_errmsg(db) << "\n";
        sqlite3_close_v2(db);
        return 1;
    }
    std::cout << "locked" << std::endl;

    if (argc == 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[2])));
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    }
    rc = sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::cerr << "lockholder: " << sqlite3_errmsg(db) << "\n";
    }
    sqlite3_close_v2(db);
    return rc == SQLITE_OK ? 0 : 1;
}
