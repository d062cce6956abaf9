// newdb PATH: creates an empty notes file at PATH, with table c ("题目" VARCHAR(50),
// "内容" TEXT) and the counter the program keeps the number of notes in. Both fields are
// declared with text affinity, so a title such as "0123" stays text. An existing file is never
// overwritten.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "database.h"
#include "notesfile.h"
#include "storeerror.h"
#include "transaction.h"

namespace {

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
    try {
        store::Database database;
        database.open(path);
        // Table and counter together: a file is never left with one of them only.
        store::Transaction transaction(database);
        database.exec(store::createNotesTable().c_str());
        database.exec(store::createRowCounter().c_str());
        transaction.commit();
    } catch (const store::StoreError& failure) {
        std::cerr << "newdb: cannot create table c in " << path << ": " << failure.what() << '\n';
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
