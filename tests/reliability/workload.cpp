/*
 * Each call to next() draws one write from the seeded generator and applies it to notes_ at once,
 * so the map runs ahead of whoever plays the write. A replay matches only if it makes the same
 * draws in the same order: one draw added, dropped or moved changes everything after it. The
 * standard leaves the distributions' algorithms open, so both sides need the same standard
 * library.
 */
#include "workload.h"

#include <iterator>

#include "mixedtext.h"

namespace reliability {

Workload::Workload(std::uint32_t seed) : random_(seed) {
    for (const auto& [title, noteContent] : startingNotes()) {
        notes_.emplace(title, noteContent);
    }
}

std::vector<std::pair<std::string, std::string>> Workload::startingNotes() {
    return {{"起始1", "第一条\r\n两行"}, {"起始2", "second"}, {"起始3", std::string(5000, 'x')}};
}

// Letters, Chinese characters and line breaks, the mix notes hold.
std::string Workload::text(int characters) {
    return mixedText(random_, characters, "\r\n", false);
}

// Mostly short, now and then long enough to span many pages of the file.
std::string Workload::content() {
    const int size = std::uniform_int_distribution<int>(0, 9)(random_);
    if (size < 4) {
        return text(std::uniform_int_distribution<int>(1, 300)(random_));
    }
    if (size < 6) {
        return text(std::uniform_int_distribution<int>(300, 4000)(random_));
    }
    return text(std::uniform_int_distribution<int>(20000, 100000)(random_));
}

// Short enough for the 50-character title field, so the store never cuts it.
std::string Workload::freshTitle() {
    // The number keeps titles unique: 条 ends its digits, so 第1条 and 第12条 differ whatever text
    // follows.
    return "第" + std::to_string(++titlesMade_) + "条" +
           text(std::uniform_int_distribution<int>(0, 20)(random_));
}

const std::string& Workload::someTitle() {
    auto chosen = notes_.begin();
    // Needs at least one note: with none, size() - 1 would wrap around.
    std::advance(chosen, std::uniform_int_distribution<std::size_t>(0, notes_.size() - 1)(random_));
    return chosen->first;
}

Write Workload::next() {
    const int choice = std::uniform_int_distribution<int>(0, 9)(random_);
    Write write;
    // With no notes left even a 9 adds; otherwise 0-3 add, 4-7 modify and 8-9 delete.
    if (notes_.empty() || choice < 4) {
        write.kind = Write::Kind::Add;
        write.newTitle = freshTitle();
        write.content = content();
        notes_.emplace(write.newTitle, write.content);
    } else if (choice < 8) {
        write.kind = Write::Kind::Modify;
        write.title = someTitle();
        const bool retitle = std::uniform_int_distribution<int>(0, 2)(random_) == 0;
        write.newTitle = retitle ? freshTitle() : write.title;
        write.content = content();
        // Erased first because emplace leaves an existing key's content unchanged, and two
        // modifies in three keep their title.
        notes_.erase(write.title);
        notes_.emplace(write.newTitle, write.content);
    } else {
        write.kind = Write::Kind::Delete;
        write.title = someTitle();
        notes_.erase(write.title);
    }
    return write;
}

}  // namespace reliability
