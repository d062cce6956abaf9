/*
 * Models in memory a file of notes, a user's view of it and what each window action does to both,
 * collecting the boxes the user would see. file_ holds the notes as they stand, while rows_ lists
 * the rowids as last read, so the two can differ after another program's change until notice()
 * brings them together. One change at a time waits in pending_, and readNote_ keeps the note it
 * started from. Moves, searches and adds first call notice() and then settle(), which posts or
 * drops the waiting change before the cursor moves. A locked file makes post() and the removals
 * throw Refused; the change stays in pending_, and the window actions turn the exception into a
 * box or swallow it.
 */
#include "userreference.h"

#include <QString>

#include <algorithm>
#include <ostream>
#include <utility>

#include "windowtexts.h"

namespace usermodel {

namespace {

using namespace testsupport::texts;

// Blank: nothing but characters of code 0 to 32.
bool isBlank(const std::string& text) {
    // The cast matters where char is signed: the bytes of a non-ASCII character would be negative
    // there and pass as 32 or less. Empty text counts as blank, since all_of holds for an empty
    // range.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// A field holds characters, whatever their bytes: the text as code points, cut to as many as
// it holds. The model's texts come through the windows, so they are whole UTF-8.
std::u32string codePoints(const std::string& text) {
    return QString::fromStdString(text).toStdU32String();
}

// Cuts between code points, never inside a UTF-8 sequence: "añb" cut to 2 gives "añ", which is 3
// bytes. A text shorter than the limit comes back whole, as substr stops at the end.
std::string cutToCharacters(const std::string& text, int characters) {
    const std::u32string points = codePoints(text);
    return QString::fromStdU32String(points.substr(0, static_cast<std::size_t>(characters)))
        .toStdString();
}

int characterCount(const std::string& text) {
    return static_cast<int>(codePoints(text).size());
}

}  // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Note to be used in failure messages.
void PrintTo(const Note& note, std::ostream* out) {
    *out << note.rowid << ":\"" << note.title << "\"/\"" << note.content << '"';
}

void PrintTo(const Box& box, std::ostream* out) {
    *out << (box.kind == Box::Kind::Message   ? "message "
             : box.kind == Box::Kind::Confirm ? "question "
                                              : "error box ")
         << box.text;
}

// The notes must come in ascending rowid order: new rowids are taken from the last note, and
// post() does a binary search over rows_. The cursor starts on the first row, or at -1 when there
// is none.
Reference::Reference(std::vector<Note> file) : file_(std::move(file)) {
    for (const Note& note : file_) {
        rows_.push_back(note.rowid);
    }
    current_ = rows_.empty() ? -1 : 0;
    countLine_ = static_cast<int>(rows_.size());
}

// Hands over the boxes collected so far and leaves the list empty, so each box is returned once.
std::vector<Box> Reference::takeBoxes() {
    return std::exchange(boxes_, {});
}

void Reference::show(Box::Kind kind, std::string text) {
    boxes_.push_back({kind, std::move(text)});
}

// Looks in file_, not in rows_, so a rowid still listed in rows_ gives null once another program
// has deleted its note. The pointer lasts only until file_ is next added to or erased from.
const Note* Reference::noteOf(std::int64_t rowid) const {
    const auto found = std::find_if(file_.begin(), file_.end(),
                                    [rowid](const Note& note) { return note.rowid == rowid; });
    return found == file_.end() ? nullptr : &*found;
}

Note* Reference::noteOf(std::int64_t rowid) {
    // Reuses the const search; as_const keeps this overload from calling itself. Dropping const is
    // legal because the object is not const here.
    return const_cast<Note*>(std::as_const(*this).noteOf(rowid));
}

std::optional<std::int64_t> Reference::currentRowid() const {
    return current_ >= 0 ? std::optional(rows_[static_cast<std::size_t>(current_)]) : std::nullopt;
}

// Takes the first source that applies: the waiting change's own content, nothing for a new note
// without content yet, the note as read while a change waits, the note in the file, and last the
// read copy.
std::string Reference::currentContent() const {
    if (pending_ && pending_->content) {
        return *pending_->content;
    }
    if (pending_ && pending_->isNew) {
        return {};
    }
    const std::optional<std::int64_t> rowid = currentRowid();
    if (!rowid) {
        return {};
    }
    const bool read = readNote_ && readNote_->rowid == *rowid;
    // While a change waits, the note as the program read it: what the change is for, whatever
    // another program did to it since.
    if (pending_ && read) {
        return readNote_->content;
    }
    if (const Note* note = noteOf(*rowid)) {
        return note->content;
    }
    // The note is gone from the file but its row is still listed: the copy read earlier stays on
    // view, if it is of this row.
    return read ? readNote_->content : std::string{};
}

// Records a reading of the content view. With the file locked, the earlier contentRead_ is kept,
// so that contentAsLastRead() can still tell what was on view before.
void Reference::contentViewRead() {
    contentMayBeBlank_ = locked_;
    if (!locked_) {
        const std::optional<std::int64_t> rowid = currentRowid();
        contentRead_ = rowid ? std::optional(Note{*rowid, {}, currentContent()}) : std::nullopt;
    }
    // With content waiting, the view shows that text and not the file's, so the note is not read
    // for it.
    if (!(pending_ && pending_->content)) {
        readCurrent();
    }
}

// Gives a text only while the file is locked and the cursor is still on the row that was last
// read; a reading of another row says nothing about this one.
std::optional<std::string> Reference::contentAsLastRead() const {
    const std::optional<std::int64_t> rowid = currentRowid();
    if (!locked_ || !contentRead_ || !rowid || contentRead_->rowid != *rowid) {
        return std::nullopt;
    }
    return contentRead_->content;
}

int Reference::gridRows() const {
    return static_cast<int>(rows_.size()) + (pendingRowShown() ? 1 : 0);
}

// A shown new note takes the row after the listed ones: with 3 rows it is row 3, and gridRows() is
// 4. current_ itself does not move for it.
int Reference::gridCurrent() const {
    return pendingRowShown() ? static_cast<int>(rows_.size()) : current_;
}

// Gives no title while the file is locked or another program's change is unnoticed. A waiting
// title stands in for the stored one on its own row.
std::optional<std::string> Reference::gridTitle(int row) const {
    if (locked_ || unnoticed_ || row < 0 || row >= gridRows()) {
        return std::nullopt;
    }
    if (row == static_cast<int>(rows_.size())) {
        return pending_->title.value_or("");
    }
    if (pending_ && !pending_->isNew && row == current_ && pending_->title) {
        return pending_->title;
    }
    // A row whose note another program deleted shows empty until the rows are read again.
    const Note* note = noteOf(rows_[static_cast<std::size_t>(row)]);
    return note != nullptr ? note->title : std::string{};
}

// Refreshes readNote_, the copy that post(), remove() and openModify() take as what the user was
// shown. A deleted note leaves the old copy in place.
void Reference::readCurrent() {
    const std::optional<std::int64_t> rowid = currentRowid();
    if (locked_ || !rowid || (pending_ && pending_->isNew)) {
        return;
    }
    // A change keeps the note as it was read.
    if (pending_ && readNote_ && readNote_->rowid == *rowid) {
        return;
    }
    if (const Note* note = noteOf(*rowid)) {
        readNote_ = *note;
    }
}

void Reference::mainWindowShown() {
    notice();
    contentViewRead();
}

// ---- another program

void Reference::otherAdds(const std::string& title, const std::string& content) {
    // The next rowid is one past the last note's, which keeps file_ sorted. A rowid can come back:
    // after 6 and 7, deleting 7 makes the next note 7 again, so a rowid alone does not prove that
    // a note is the same one.
    const std::int64_t rowid = file_.empty() ? 1 : file_.back().rowid + 1;
    file_.push_back({rowid, title, content});
    unnoticed_ = true;
}

void Reference::otherChanges(std::int64_t rowid, const std::string& title,
                             const std::string& content) {
    if (Note* note = noteOf(rowid)) {
        note->title = title;
        note->content = content;
        unnoticed_ = true;
    }
}

void Reference::otherDeletes(std::int64_t rowid) {
    std::erase_if(file_, [rowid](const Note& note) { return note.rowid == rowid; });
    unnoticed_ = true;
}

// ---- the store's rules

void Reference::notice() {
    // While the file is locked the flag stays set, so the change is picked up by the first call
    // after the lock ends.
    if (!unnoticed_ || locked_) {
        return;
    }
    unnoticed_ = false;
    // The rows are not reloaded under a waiting change. stale_ puts that off until post() or
    // cancel() has disposed of it.
    if (pending_) {
        stale_ = true;
        contentViewRead();
        return;
    }
    reload(currentRowid());
}

// Reads the rows again and puts the cursor on the note to keep. When that note is gone or none is
// given, the cursor keeps its position, held within the rows: position 4 with 3 rows left becomes
// 2, and -1 becomes 0 once there are rows.
void Reference::reload(std::optional<std::int64_t> keep) {
    stale_ = false;
    if (locked_) {
        // Nothing could be read: the rows stay, and the program looks again next time.
        unnoticed_ = true;
        const int count = static_cast<int>(rows_.size());
        current_ = count == 0 ? -1 : std::clamp(current_, 0, count - 1);
        contentViewRead();
        return;
    }
    rows_.clear();
    for (const Note& note : file_) {
        rows_.push_back(note.rowid);
    }
    const int count = static_cast<int>(rows_.size());
    const auto kept = keep ? std::find(rows_.begin(), rows_.end(), *keep) : rows_.end();
    if (kept != rows_.end()) {
        current_ = static_cast<int>(kept - rows_.begin());
    } else {
        // The empty case is kept apart because std::clamp is undefined when its upper bound, here
        // -1, is below the lower.
        current_ = count == 0 ? -1 : std::clamp(current_, 0, count - 1);
    }
    contentViewRead();
}

void Reference::moveCursor(int row) {
    if (row != current_) {
        current_ = row;
        contentViewRead();
    }
}

// Ends the waiting change before another action: one with a value is posted, one without is
// dropped. Posting can throw Refused, and then the caller's action stops with the change still
// waiting.
void Reference::settle() {
    if (!pending_) {
        return;
    }
    if (pending_->anyAssigned()) {
        post();
    } else {
        cancel();
    }
}

Reference::Posted Reference::post() {
    if (!pending_) {
        return Posted::AsShown;
    }
    // Fixes what the change is compared with at its first try, before the lock is tested, so that
    // a retry after a refusal still compares with the same note. If the file is locked and the
    // note was never read, shown stays unset and the next try fills it.
    if (!pending_->isNew && !pending_->shown) {
        // As the program read it, or as the file holds it now when it never read it.
        const bool read = readNote_ && readNote_->rowid == pending_->rowid;
        const Note* now = noteOf(pending_->rowid);
        if (read || !locked_) {
            pending_->shown = read             ? readNote_
                              : now != nullptr ? std::optional(*now)
                                               : std::nullopt;
        }
    }
    // Thrown before pending_ is touched, so the refused change survives and can be posted again or
    // cancelled.
    if (locked_) {
        throw Refused{};
    }
    if (!pending_->isNew) {
        // pending_ is emptied first, so that the readings made in postChange() show the file's
        // note and no longer the change.
        return postChange(*std::exchange(pending_, std::nullopt));
    }
    const std::int64_t rowid = file_.empty() ? 1 : file_.back().rowid + 1;
    file_.push_back({rowid, pending_->title.value_or(""), pending_->content.value_or("")});
    pending_.reset();
    if (stale_) {
        reload(rowid);
        return Posted::AsShown;
    }
    // The insertion keeps rows_ sorted. A row put at or before the cursor pushes the cursor's note
    // down by one, so current_ follows it before the cursor moves to the new note.
    const auto place = std::lower_bound(rows_.begin(), rows_.end(), rowid);
    const int row = static_cast<int>(place - rows_.begin());
    rows_.insert(place, rowid);
    current_ = row <= current_ ? current_ + 1 : current_;
    moveCursor(row);
    contentViewRead();
    return Posted::AsShown;
}

// The first note, in rowid order, holding exactly what was shown.
std::optional<std::int64_t> Reference::rowidShowing(const Note& shown) const {
    const auto found = std::find_if(file_.begin(), file_.end(), [&](const Note& note) {
        return note.title == shown.title && note.content == shown.content;
    });
    return found == file_.end() ? std::nullopt : std::optional(found->rowid);
}

// Writes in place if the fields being written still hold what was shown, else to the first note
// that matches the shown one in full, else as a new note. Say "a"/"x" was shown and the title is
// changed: if another program made the content "y", the title is written and "y" stays; if it made
// the title "b", the match is sought elsewhere.
Reference::Posted Reference::postChange(Pending change) {
    // The outer optional is always set here, as post() fills it when the file is not locked. The
    // inner one is empty when there was neither a read copy nor a note in the file.
    const std::optional<Note>& shown = *change.shown;
    // The fields the change writes as shown; with none written, every field.
    const bool writesAny = change.title || change.content;
    const auto holdsShown = [&](std::int64_t rowid) {
        const Note* note = noteOf(rowid);
        return note != nullptr && shown &&
               (writesAny ? (!change.title || note->title == shown->title) &&
                                (!change.content || note->content == shown->content)
                          : note->title == shown->title && note->content == shown->content);
    };
    std::optional<std::int64_t> written =
        holdsShown(change.rowid) ? std::optional(change.rowid) : std::nullopt;
    const bool inPlace = written.has_value();
    if (!written && shown) {
        written = rowidShowing(*shown);
    }
    Posted posted = Posted::AsShown;
    if (written) {
        Note& note = *noteOf(*written);
        note.title = change.title.value_or(note.title);
        // A field the change does not write keeps the file's present value, which may be another
        // program's.
        note.content = change.content.value_or(note.content);
    } else {
        const std::int64_t rowid = file_.empty() ? 1 : file_.back().rowid + 1;
        // Fields left unwritten are filled from the note as shown, so the new note is complete.
        file_.push_back({rowid, change.title.value_or(shown ? shown->title : ""),
                         change.content.value_or(shown ? shown->content : "")});
        written = rowid;
        posted = Posted::AsNewNote;
    }
    // Writing to another rowid than the cursor's, or after an unread outside change, leaves rows_
    // or the cursor out of step, so both are rebuilt around the written note.
    if (stale_ || !inPlace) {
        reload(written);
        return posted;
    }
    contentViewRead();
    return posted;
}

void Reference::cancel() {
    if (!pending_) {
        return;
    }
    // Asked before the reset, as the answer is lost with pending_. A change without values showed
    // nothing of its own, so dropping it needs no new reading.
    const bool showedValues = pending_->anyAssigned();
    pending_.reset();
    if (stale_) {
        reload(currentRowid());
        return;
    }
    if (showedValues) {
        contentViewRead();
    }
}

void Reference::first() {
    notice();
    settle();
    if (!rows_.empty()) {
        moveCursor(0);
    }
}

void Reference::last() {
    notice();
    settle();
    if (!rows_.empty()) {
        moveCursor(static_cast<int>(rows_.size()) - 1);
    }
}

void Reference::moveTo(int row) {
    notice();
    settle();
    moveCursor(row);
}

// Looks for an exact match from the first row, passing over rows whose note is gone, and moves the
// cursor to the match. It also settles a waiting change, so it can throw Refused although a locked
// file by itself only gives false.
bool Reference::findTitle(const std::string& title) {
    notice();
    settle();
    if (locked_) {
        // The check cannot be made: the add keeps its note unwritten, as the write it then
        // does not try would be refused.
        return false;
    }
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const Note* note = noteOf(rows_[row]);
        if (note != nullptr && note->title == title) {
            moveCursor(static_cast<int>(row));
            return true;
        }
    }
    return false;
}

std::optional<int> Reference::findContaining(int field, const std::string& keyword, int fromRow) {
    notice();
    settle();
    // Tested before the lock, so an empty keyword or a start past the last row finds nothing
    // instead of being refused. searchNext() relies on this when the cursor is on the last row and
    // passes current_ + 1.
    if (keyword.empty() || fromRow < 0 || fromRow >= static_cast<int>(rows_.size())) {
        return std::nullopt;
    }
    if (locked_) {
        throw Refused{};
    }
    for (std::size_t row = static_cast<std::size_t>(fromRow); row < rows_.size(); ++row) {
        const Note* note = noteOf(rows_[row]);
        // Field 0 is the title; any other number searches the content.
        const std::string* text = note == nullptr ? nullptr
                                  : field == 0    ? &note->title
                                                  : &note->content;
        if (text != nullptr && text->find(keyword) != std::string::npos) {
            return static_cast<int>(row);
        }
    }
    return std::nullopt;
}

void Reference::beginEdit() {
    if (pending_) {
        return;
    }
    const std::optional<std::int64_t> rowid = currentRowid();
    // With no rows there is no note to change, so the edit becomes a new note. The rowid 0 is then
    // only a filler.
    pending_ = Pending{rows_.empty(), rowid.value_or(0), std::nullopt, std::nullopt, std::nullopt};
}

void Reference::append() {
    notice();
    settle();
    pending_ = Pending{true, 0, std::nullopt, std::nullopt, std::nullopt};
}

// Needs a waiting change, so beginEdit() or append() comes first. A stored title already longer
// than the limit raises the limit to its own length, so saving it again does not shorten it.
void Reference::setTitle(const std::string& title) {
    int room = kTitleCharacters;
    if (!pending_->isNew && readNote_ && readNote_->rowid == pending_->rowid) {
        room = std::max(room, characterCount(readNote_->title));
    }
    pending_->title = cutToCharacters(title, room);
}

// Deletes the current note only if it still is what was shown. A waiting new note is merely
// dropped, and a waiting change is cancelled before the deletion goes on.
void Reference::remove() {
    if (pending_) {
        const bool wasNew = pending_->isNew;
        cancel();
        if (wasNew) {
            return;
        }
    }
    if (rows_.empty()) {
        throw Refused{};
    }
    if (locked_) {
        throw Refused{};
    }
    const std::int64_t rowid = rows_[static_cast<std::size_t>(current_)];
    const bool read = readNote_ && readNote_->rowid == rowid;
    const Note* now = noteOf(rowid);
    const std::optional<Note> shown = read             ? readNote_
                                      : now != nullptr ? std::optional(*now)
                                                       : std::nullopt;
    if (now == nullptr || !shown || now->title != shown->title || now->content != shown->content) {
        // Not there as shown: the note as shown goes wherever it is; another note in its
        // place stays.
        const std::optional<std::int64_t> moved = shown ? rowidShowing(*shown) : std::nullopt;
        if (moved) {
            std::erase_if(file_, [&](const Note& note) { return note.rowid == *moved; });
        }
        // Only a different note under the same rowid is reported. A note that is nowhere to be
        // found counts as deleted, and remove() returns normally.
        const bool replaced = !moved && now != nullptr;
        reload(std::nullopt);
        if (replaced) {
            throw ChangedElsewhere{};
        }
        return;
    }
    std::erase_if(file_, [rowid](const Note& note) { return note.rowid == rowid; });
    rows_.erase(rows_.begin() + current_);
    // Deleting the last of 3 rows moves the cursor from 2 to 1; deleting the only row gives -1,
    // the value for no rows.
    current_ = std::min(current_, static_cast<int>(rows_.size()) - 1);
    contentViewRead();
}

void Reference::removeAll() {
    notice();
    // A waiting change is posted before everything is cleared, so a refusal throws here and leaves
    // the notes as they are.
    settle();
    if (locked_) {
        throw Refused{};
    }
    file_.clear();
    rows_.clear();
    current_ = -1;
    contentViewRead();
}

// ---- the windows

void Reference::moveInGrid(GridMove move, int column, int columns, int toRow) {
    // The grid asks for the notes as they are before it takes the key or the click.
    notice();
    // The grid's rows, the refused new note's among them.
    const int count = gridRows();
    if (count == 0) {
        return;
    }
    const int from = gridCurrent();
    int row = from;
    switch (move) {
        case GridMove::Up:
            row = std::max(from - 1, 0);
            break;
        case GridMove::Down:
            row = std::min(from + 1, count - 1);
            break;
        case GridMove::First:
            row = 0;
            break;
        case GridMove::Last:
            row = count - 1;
            break;
        case GridMove::Tab:
            // Tab changes the row only from the last column: with 2 columns, column 1 goes down a
            // row and column 0 stays. BackTab mirrors this at column 0.
            row = column == columns - 1 ? std::min(from + 1, count - 1) : from;
            break;
        case GridMove::BackTab:
            row = column == 0 ? std::max(from - 1, 0) : from;
            break;
        case GridMove::ToRow:
            row = toRow;
            break;
    }
    // A move that stays on its row returns before settle(), so it does not post the waiting
    // change.
    if (row == from) {
        return;
    }
    try {
        const int settledFrom = current_;
        settle();
        // Settling can itself move the cursor, as when a new note is posted. The row worked out
        // before no longer applies, so the move ends there.
        if (current_ != settledFrom) {
            return;
        }
        moveTo(row);
    } catch (const Refused&) {
        show(Box::Kind::Error, {});
    }
}

void Reference::escInGrid() {
    cancel();
}

// Fills the boxes from the note as read and lays any waiting values over it. The result is kept in
// opened_, which confirmModify() later compares with the user's text.
Reference::Opened Reference::openModify() {
    notice();
    Opened& opened = opened_;
    opened = {};
    const std::optional<std::int64_t> rowid = currentRowid();
    const bool isNew = pending_ && pending_->isNew;
    readCurrent();
    if (rowid && !isNew && readNote_ && readNote_->rowid == *rowid) {
        opened = {readNote_->title, readNote_->content};
    }
    if (pending_ && pending_->title) {
        opened.title = *pending_->title;
    }
    if (pending_ && pending_->content) {
        opened.content = *pending_->content;
    }
    return opened;
}

void Reference::openModifyFailed() {
    show(Box::Kind::Error, {});
}

void Reference::deleteNote(bool questionAsked, bool yes) {
    notice();
    // Without a question, the call has still noticed other programs' changes, but deletes nothing
    // and shows no box.
    if (!questionAsked) {
        return;
    }
    std::string title;
    if (pending_ && pending_->title) {
        title = *pending_->title;
    } else if (const std::optional<std::int64_t> rowid = currentRowid();
               rowid && !(pending_ && pending_->isNew)) {
        readCurrent();
        if (readNote_ && readNote_->rowid == *rowid) {
            title = readNote_->title;
        }
    }
    show(Box::Kind::Confirm, askDelete(title));
    if (!yes) {
        return;
    }
    try {
        remove();
        // The count line is set only after the deletion went through. A refusal skips it and the
        // message, leaving just the question box.
        countLine_ = static_cast<int>(rows_.size());
        show(Box::Kind::Message, kDeleted);
    } catch (const ChangedElsewhere&) {
        show(Box::Kind::Message, kChangedElsewhere);
    } catch (const Refused&) {
    }
}

void Reference::deleteAll(bool yes) {
    show(Box::Kind::Confirm, kAskDeleteAll);
    if (!yes) {
        return;
    }
    try {
        // Moving to the first row also settles a waiting change. If that is refused, nothing is
        // removed and no message follows.
        first();
        removeAll();
        countLine_ = 0;
        show(Box::Kind::Message, kAllDeleted);
    } catch (const Refused&) {
    }
}

void Reference::confirmAdd(const std::string& title, const std::string& content) {
    if (isBlank(title) || isBlank(content)) {
        show(Box::Kind::Message, kBlank);
        return;
    }
    try {
        notice();
        // A new note left over from a refused add is replaced by this one. Without the cancel,
        // settling in findTitle() would post it as well.
        if (pending_ && pending_->isNew) {
            cancel();
        }
        if (!rows_.empty() && findTitle(title)) {
            show(Box::Kind::Message, kDuplicate);
            return;
        }
        // The edit begun here has no value, so the settle() in append() drops it before the new
        // note is set up.
        beginEdit();
        append();
        setTitle(title);
        pending_->content = content;
        // If this is refused, the new note stays in pending_ and the count line keeps its old
        // number.
        post();
        countLine_ = static_cast<int>(rows_.size());
        show(Box::Kind::Message, kAdded);
    } catch (const Refused&) {
        // The file is locked: the editor says so under its failure message.
        show(Box::Kind::Message, writeFailedBecause(kBecauseBusy));
    }
}

void Reference::confirmModify(const std::string& title, const std::string& content) {
    if (isBlank(title) || isBlank(content)) {
        show(Box::Kind::Message, kBlank);
        return;
    }
    try {
        // A box is written when the user changed it from what it was opened with, or when a
        // change the file refused still holds its field; a new note takes both.
        const bool writesNew = (pending_ && pending_->isNew) || rows_.empty();
        const bool writeTitle =
            writesNew || title != opened_.title || (pending_ && pending_->title);
        const bool writeContent =
            writesNew || content != opened_.content || (pending_ && pending_->content);
        // Keeps a change that is already waiting, with the shown note it was first tried against,
        // so a second confirmation retries that change. With neither box altered, post() still
        // runs and compares both fields with the note as shown.
        beginEdit();
        if (writeTitle) {
            setTitle(title);
        }
        if (writeContent) {
            pending_->content = content;
        }
        const Posted posted = post();
        countLine_ = static_cast<int>(rows_.size());
        show(Box::Kind::Message, posted == Posted::AsNewNote ? kSavedAsNew : kModified);
    } catch (const Refused&) {
        // The file is locked: the editor says so under its failure message.
        show(Box::Kind::Message, writeFailedBecause(kBecauseBusy));
    }
}

void Reference::searchFirst(int field, const std::string& keyword) {
    try {
        if (const std::optional<int> found = findContaining(field, keyword, 0)) {
            moveTo(*found);
            return;
        }
        last();
    } catch (const Refused&) {
        show(Box::Kind::Message, kSearchFailed);
    }
    show(Box::Kind::Message, kNotFoundFromFirst);
}

void Reference::searchNext(int field, const std::string& keyword) {
    try {
        // Both calls may move the cursor, so they come before current_ + 1 is worked out. With no
        // rows the search starts at 0, which findContaining() answers with nothing.
        notice();
        settle();
        if (const std::optional<int> found = findContaining(field, keyword, current_ + 1)) {
            moveTo(*found);
            return;
        }
        last();
    } catch (const Refused&) {
    }
    show(Box::Kind::Message, kNotFoundNext);
}

}  // namespace usermodel
