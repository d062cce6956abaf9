// Plays another program that holds the notes file in a transaction.
//   lockholder [--read] PATH [MILLISECONDS]
// Opens PATH with SQLite, begins an exclusive transaction (no other connection may then read
// or write the file) - or, with --read, a transaction that has read the notes (others may
// read, and write until they commit) - and prints "locked". Rolls the transaction back and
// ends with 0 when its input closes, or after MILLISECONDS when given; ends with 1 and
// SQLite's message when it cannot take the lock.
#include <sqlite3.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char* argv[]) {
    const bool reading = argc > 1 && std::string(argv[1]) == "--read";
    if (reading) {
        --argc;
        ++argv;
    }
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: lockholder [--read] PATH [MILLISECONDS]\n";
        return 2;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // The program may be in the middle of a read; wait for it as any SQLite program does.
        rc = sqlite3_busy_timeout(db, 5000);
    }
    if (rc == SQLITE_OK) {
        // A read inside a transaction keeps the file's shared lock until the transaction ends.
        rc = sqlite3_exec(db, reading ? "BEGIN; SELECT count(*) FROM c" : "BEGIN EXCLUSIVE",
                          nullptr, nullptr, nullptr);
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
