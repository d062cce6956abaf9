// Writes notes through the store until it is killed, for the crash test.
//   notewriter PATH SEED COUNT
// Opens the notes file at PATH as the program does and plays the first COUNT writes of the
// workload drawn from SEED: each add, modify and delete goes through the store's cursor as the
// editor and the delete command drive it. Prints "ready" once the file is open and "done N"
// as soon as write N (from 0) has returned, never before. Ends with 0 after the last write,
// with 1 and the failure on its error output when a write fails.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

#include "database.h"
#include "notetable.h"
#include "report.h"
#include "workload.h"

namespace {

using reliability::report;

void moveToTitle(store::NoteTable& table1, const std::string& title) {
    if (!table1.findTitle(title)) {
        throw std::runtime_error("no note titled " + title);
    }
}

void play(store::NoteTable& table1, const reliability::Write& write) {
    using Kind = reliability::Write::Kind;
    switch (write.kind) {
        case Kind::Add:
            table1.beginEdit();
            table1.append();
            break;
        case Kind::Modify:
            moveToTitle(table1, write.title);
            table1.beginEdit();
            break;
        case Kind::Delete:
            moveToTitle(table1, write.title);
            table1.remove();
            return;
    }
    table1.setField("题目", write.newTitle);
    table1.setField("内容", write.content);
    table1.post();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::cerr << "usage: notewriter PATH SEED COUNT\n";
        return 2;
    }
    try {
        store::Database ado;
        store::NoteTable table1(ado);
        ado.open(argv[1]);
        table1.open();
        reliability::Workload workload(static_cast<std::uint32_t>(std::stoul(argv[2])));
        const int count = std::stoi(argv[3]);
        report("ready");
        for (int i = 0; i < count; ++i) {
            play(table1, workload.next());
            report("done " + std::to_string(i));
        }
    } catch (const std::exception& failure) {
        std::cerr << "notewriter: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
