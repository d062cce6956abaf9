// A reproducible run of a user's steps through the program's windows, drawn from a seed, for
// the crash test of the real program: a few adds, modifies and deletes, then the step the kill
// is aimed at. The driver process makes the steps; the test plays them again, without the
// program, to know what the file must hold once a given number of them had been done. Notes
// are in the file's order, contents with their lines joined by CR LF as the file keeps them.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace reliability {

using FileNotes = std::vector<std::pair<std::string, std::string>>;

struct ProgramStep {
    enum class Kind {
        Add,        // through the editor
        Modify,     // the note at row, its content through the editor
        Settle,     // an add the file refused while another program held it, then written by a
                    // click on the first row
        Delete,     // the note at row
        DeleteAll,  // past the first thousand notes
        Search,     // from the first note, for a word no note holds
    };
    Kind kind = Kind::Add;
    int row = 0;          // Modify, Delete
    std::string title;    // Add, Settle
    std::string content;  // Add, Settle, Modify: as the user types it, lines joined by LF
};

const char* nameOf(ProgramStep::Kind kind);

class ProgramWorkload {
public:
    // The keyword of a search: no note holds it.
    static constexpr const char* kAbsentWord = "#none#";

    // Some steps, then one of the given kind as the last.
    ProgramWorkload(std::uint32_t seed, ProgramStep::Kind last);

    // The notes the file starts with: a few, or - for the steps that need a large file -
    // thousands.
    static FileNotes startingNotes(ProgramStep::Kind last);
    static bool needsLargeFile(ProgramStep::Kind last);

    const std::vector<ProgramStep>& steps() const { return steps_; }
    // The notes the file holds once the first count steps are done.
    FileNotes notesAfter(std::size_t count) const;

private:
    std::string text(int characters);
    std::string content();
    std::string freshTitle();
    ProgramStep nextWarmUp(const FileNotes& notes);

    std::mt19937 random_;
    FileNotes starting_;
    std::vector<ProgramStep> steps_;
    int titlesMade_ = 0;
};

}  // namespace reliability
