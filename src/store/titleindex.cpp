/*
 * Keeps the hashes in a vector whose positions are the row numbers, and scans it for rows whose
 * title may be the wanted one. An insert or a removal shifts the later hashes as it shifts the
 * rows. Different titles can share a hash, so a row found still has to have its title compared,
 * and the search can go on from the row after it.
 */
#include "titleindex.h"

#include <algorithm>
#include <functional>

#include "rowidlist.h"

namespace store {

namespace {

// The first place at or after from that holds the hash, or the end. Whole blocks are tested
// without stopping, which the compiler does with vector instructions: an add looks through
// every title's hash.
std::size_t firstHashAt(const std::vector<std::uint32_t>& hashes, std::uint32_t wanted,
                        std::size_t from) {
    constexpr std::size_t kBlock = 64;
    std::size_t start = from;
    // With 150 hashes and from 10, blocks start at 10 and 74; one at 138 would end at 202, so the
    // last 12 are left to std::find below.
    for (; start + kBlock <= hashes.size(); start += kBlock) {
        const std::uint32_t* block = hashes.data() + start;
        unsigned found = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            found += block[i] == wanted ? 1U : 0U;
        }
        if (found != 0) {
            break;
        }
    }
    return static_cast<std::size_t>(
        std::find(hashes.begin() + static_cast<std::ptrdiff_t>(start), hashes.end(), wanted) -
        hashes.begin());
}

}  // namespace

std::uint32_t TitleIndex::hash(std::string_view title) {
    // std::hash promises equal results only within one run of the program, so these values must
    // not be saved in a file.
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(title));
}

bool TitleIndex::matches(const RowidList& rows) const {
    return hashes_ && rows.isComplete() &&
           hashes_->size() == static_cast<std::size_t>(rows.count());
}

std::optional<int> TitleIndex::candidate(std::uint32_t titleHash, int from) const {
    if (!hashes_ || from < 0 || static_cast<std::size_t>(from) >= hashes_->size()) {
        return std::nullopt;
    }
    const std::size_t row = firstHashAt(*hashes_, titleHash, static_cast<std::size_t>(from));
    return row < hashes_->size() ? std::optional(static_cast<int>(row)) : std::nullopt;
}

bool TitleIndex::within(int row, std::size_t places) {
    if (row >= 0 && static_cast<std::size_t>(row) < places) {
        return true;
    }
    drop();
    return false;
}

void TitleIndex::inserted(int row, std::uint32_t titleHash) {
    // One place more than there are hashes, because a row may be added after the last: with 3
    // hashes, 0 to 3 are valid.
    if (hashes_ && within(row, hashes_->size() + 1)) {
        hashes_->insert(hashes_->begin() + row, titleHash);
    }
}

void TitleIndex::changed(int row, std::uint32_t titleHash) {
    if (hashes_ && within(row, hashes_->size())) {
        (*hashes_)[static_cast<std::size_t>(row)] = titleHash;
    }
}

void TitleIndex::removed(int row) {
    if (hashes_ && within(row, hashes_->size())) {
        hashes_->erase(hashes_->begin() + row);
    }
}

// Unlike drop(), this leaves the index loaded: no hashes is the right description of a table
// without rows.
void TitleIndex::clear() {
    if (hashes_) {
        hashes_->clear();
    }
}

}  // namespace store
