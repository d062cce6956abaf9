// A reproducible run of note writes: adds, modifies and deletes drawn from a seed, with the
// notes the file holds after each of them. The writer process plays it against the store; the
// crash test plays it again, without the store, to know what the file must hold once a given
// number of writes had returned. Titles are unique, so a note is known by its title.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace reliability {

// Title to content.
using NoteMap = std::map<std::string, std::string>;

struct Write {
    enum class Kind { Add, Modify, Delete };
    Kind kind = Kind::Add;
    std::string title;     // the note written; for Modify and Delete, the note as it was
    std::string newTitle;  // Add and Modify: the title written
    std::string content;   // Add and Modify: the content written
};

class Workload {
public:
    explicit Workload(std::uint32_t seed);

    // The notes the file starts with, in file order.
    static std::vector<std::pair<std::string, std::string>> startingNotes();

    // The notes the file holds once every write drawn so far has returned.
    const NoteMap& notes() const { return notes_; }

    // Draws the next write and counts it as done in notes().
    Write next();

private:
    std::string text(int characters);
    std::string content();
    std::string freshTitle();
    const std::string& someTitle();

    std::mt19937 random_;
    NoteMap notes_;
    int titlesMade_ = 0;
};

}  // namespace reliability
