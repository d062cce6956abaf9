// newdb PATH: creates an empty notes file at PATH, with table c ("题目" VARCHAR(50),
// "内容" TEXT) and the counter the program keeps the number of notes in. Both fields are
// declared with text affinity, so a title such as "0123" stays text. An existing file is never
// overwritten.
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "rowcounter.h"

namespace {

constexpr const char* kCreateTable = R"sql(CREATE TABLE c ("题目" VARCHAR(50), "内容" TEXT))sql";

// Table and counter together: a file is never left with one of them only.
std::string creationSql() {
    return std::string("BEGIN;\n") + kCreateTable + ";\n" + std::string(store::kCreateRowCounter) +
           "COMMIT;\n";
}

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// Creates the file exclusively, so that two runs cannot both think they made it.
bool createEmptyFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wx");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

int createNotesFile(const std::string& path) {
    if (std::filesystem::exists(path)) {
        std::cerr << "newdb: " << path << " already exists; it is left as it is\n";
        return 1;
    }
    if (!createEmptyFile(path)) {
        std::cerr << "newdb: cannot create " << path << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    sqlite3* opened = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, CloseDatabase> db(opened);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db.get(), creationSql().c_str(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        std::cerr << "newdb: cannot create table c in " << path << ": "
                  << (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)) << '\n';
        db.reset();
        std::filesystem::remove(path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: newdb PATH\n  creates an empty notes file (table c) at PATH\n";
        return 2;
    }
    return createNotesFile(argv[1]);
}
