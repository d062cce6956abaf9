#include "programworkload.h"

#include <algorithm>

#include "mixedtext.h"

namespace reliability {

namespace {

// A large file: past the first batch of a thousand that delete-all deletes at a time, and
// long enough to read that a search over it lasts.
constexpr int kLargeFileNotes = 20000;
// The notes modified or deleted are among the first ones, in view in the grid.
constexpr int kRowsInView = 8;

// The editor keeps lines joined by LF; the file by CR LF.
std::string asStored(const std::string& typed) {
    std::string stored;
    for (const char c : typed) {
        if (c == '\n') {
            stored += '\r';
        }
        stored += c;
    }
    return stored;
}

void play(FileNotes& notes, const ProgramStep& step) {
    using Kind = ProgramStep::Kind;
    switch (step.kind) {
        case Kind::Add:
        case Kind::Settle:
            notes.emplace_back(step.title, asStored(step.content));
            break;
        case Kind::Modify:
            notes.at(static_cast<std::size_t>(step.row)).second = asStored(step.content);
            break;
        case Kind::Delete:
            notes.erase(notes.begin() + step.row);
            break;
        case Kind::DeleteAll:
            notes.clear();
            break;
        case Kind::Search:
            break;
    }
}

}  // namespace

const char* nameOf(ProgramStep::Kind kind) {
    switch (kind) {
        case ProgramStep::Kind::Add:
            return "Add";
        case ProgramStep::Kind::Modify:
            return "Modify";
        case ProgramStep::Kind::Settle:
            return "Settle";
        case ProgramStep::Kind::Delete:
            return "Delete";
        case ProgramStep::Kind::DeleteAll:
            return "DeleteAll";
        case ProgramStep::Kind::Search:
            return "Search";
    }
    return "?";
}

bool ProgramWorkload::needsLargeFile(ProgramStep::Kind last) {
    return last == ProgramStep::Kind::DeleteAll || last == ProgramStep::Kind::Search;
}

FileNotes ProgramWorkload::startingNotes(ProgramStep::Kind last) {
    FileNotes notes;
    const int count = needsLargeFile(last) ? kLargeFileNotes : 5;
    for (int i = 1; i <= count; ++i) {
        const std::string number = std::to_string(i);
        notes.emplace_back("起始" + number,
                           "第" + number + "条\r\n" + std::string(200 + i % 300, 'a' + i % 26));
    }
    return notes;
}

ProgramWorkload::ProgramWorkload(std::uint32_t seed, ProgramStep::Kind last)
    : random_(seed), starting_(startingNotes(last)) {
    FileNotes notes = starting_;
    const int warmUps = std::uniform_int_distribution<int>(1, 3)(random_);
    for (int i = 0; i < warmUps; ++i) {
        steps_.push_back(nextWarmUp(notes));
        play(notes, steps_.back());
    }
    ProgramStep step;
    step.kind = last;
    step.row = std::uniform_int_distribution<int>(
        0, std::min<int>(kRowsInView, static_cast<int>(notes.size())) - 1)(random_);
    step.title = freshTitle();
    step.content = content();
    steps_.push_back(step);
}

FileNotes ProgramWorkload::notesAfter(std::size_t count) const {
    FileNotes notes = starting_;
    for (std::size_t i = 0; i < count && i < steps_.size(); ++i) {
        play(notes, steps_[i]);
    }
    return notes;
}

// Letters, Chinese characters and line breaks, the mix notes hold; never the absent word's "#".
std::string ProgramWorkload::text(int characters) {
    return mixedText(random_, characters, "\n", true);
}

// Unique, and short enough for the title box: letters after the number, which the box takes
// whatever its limit counts.
std::string ProgramWorkload::freshTitle() {
    std::string title = "第" + std::to_string(++titlesMade_) + "条";
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int i = 0; i < 4; ++i) {
        title += static_cast<char>(letter(random_));
    }
    return title;
}

// Mostly short, now and then long enough to span several pages of the file. A letter first
// and last: the editor refuses a content of blanks only, and a line break at either end is
// the user's to keep.
std::string ProgramWorkload::content() {
    const bool longOne = std::uniform_int_distribution<int>(0, 3)(random_) == 0;
    const int characters = longOne ? std::uniform_int_distribution<int>(2000, 6000)(random_)
                                   : std::uniform_int_distribution<int>(1, 200)(random_);
    return "x" + text(characters) + "y";
}

ProgramStep ProgramWorkload::nextWarmUp(const FileNotes& notes) {
    using Kind = ProgramStep::Kind;
    ProgramStep step;
    const int choice = std::uniform_int_distribution<int>(0, 2)(random_);
    step.kind = notes.empty() || choice == 0 ? Kind::Add
                : choice == 1                ? Kind::Modify
                                             : Kind::Delete;
    step.row =
        notes.empty()
            ? 0
            : std::uniform_int_distribution<int>(
                  0, std::min<int>(kRowsInView, static_cast<int>(notes.size())) - 1)(random_);
    step.title = freshTitle();
    step.content = content();
    return step;
}

}  // namespace reliability
