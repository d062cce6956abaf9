// import-jet SOURCE.mdb TARGET.mdb [--table NAME] [--title FIELD] [--content FIELD]
// [--charset NAME]: converts a notes file of Access/Jet format (Jet 3 or Jet 4) into a new
// SQLite notes file that the program opens. Copies table c (or NAME) into table c of the
// target with every field, by its name and in its order (the fields named as the title and
// the content first, under the notes' names), and every record in the source's order; prints
// how many records it copied.
// The target is never overwritten and appears only when complete (see NotesFileWriter). On a
// terminal it shows how far the copy is as it goes.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "commandline.h"
#include "folder.h"
#include "importtool.h"
#include "interruptwatch.h"

int main(int argc, char* argv[]) {
    try {
        return importjet::runImportJet(commandline::utf8Arguments(argc, argv), std::cout, std::cerr,
                                       importjet::systemFolder());
    } catch (const importjet::Interrupted& interrupted) {
        // Ends as the signal would have ended it, now that nothing is left behind.
        std::signal(interrupted.signal, SIG_DFL);
        std::raise(interrupted.signal);
        return 1;
    }
}
