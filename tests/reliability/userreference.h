// What the program must do for each thing a user does, as a plain model: the notes file, the
// rows the program shows and its cursor, the pending record, the count line and the boxes a
// command shows. It follows the program's rules, written out again in the simplest way:
// - a pending record is settled by every move; a write the file refuses keeps it pending, and a
//   new note so kept is shown as a row after the last, with the cursor on it;
// - the count line is written at start and by the editor's confirm and the delete commands
//   only: not by a move or a search that writes a pending note, nor by another program;
// - another program's changes are taken up when the program next looks (at once unless a
//   record is pending, whose rows stay until it is settled);
// - a modify writes only the boxes the user changed from what they were opened with (both for
//   a new note), and writes them only to the note as the program showed it, wherever the file
//   now holds it; when the file no longer holds it so, the change is kept as a note of its own
//   ("您的修改已另存为一条新笔记"), its other fields as they were shown;
// - a delete deletes the note as shown, wherever the file holds it; when its place holds
//   another note now, nothing is deleted and the user is told; one gone already is deleted;
// - a title is cut to its field's 50 characters, or, in a change to a note whose title is
//   longer, to that title's length;
// - a note the content view could not read while another program held the file shows once the
//   file is free again.
//
// The window-level model test drives the real windows through the same actions and compares
// them with this after every step. Texts are UTF-8; contents keep their lines joined by CR LF.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace usermodel {

struct Note {
    std::int64_t rowid = 0;
    std::string title;
    std::string content;

    friend bool operator==(const Note&, const Note&) = default;
};

// A box the program shows; an error box's text is the store's and is not compared.
struct Box {
    enum class Kind { Message, Confirm, Error } kind;
    std::string text;

    friend bool operator==(const Box&, const Box&) = default;
};

// Readable test failures.
void PrintTo(const Note& note, std::ostream* out);
void PrintTo(const Box& box, std::ostream* out);

enum class GridMove { Up, Down, First, Last, Tab, BackTab, ToRow };

class Reference {
public:
    static constexpr int kTitleCharacters = 50;  // the file's VARCHAR(50)

    explicit Reference(std::vector<Note> file);

    // What the file holds, in rowid order.
    const std::vector<Note>& file() const { return file_; }
    // The program's rows (rowids), its cursor and its pending record.
    const std::vector<std::int64_t>& rows() const { return rows_; }
    int current() const { return current_; }
    bool hasPending() const { return pending_.has_value(); }
    // The grid's rows and its marked row: a new note the file refused is a row after the last,
    // and current.
    int gridRows() const;
    int gridCurrent() const;
    // The title the grid shows in a row, when the reference knows it: not while another
    // program's change is unnoticed or the file is held.
    std::optional<std::string> gridTitle(int row) const;
    int countLine() const { return countLine_; }
    // The current note's content as the content view shows it (CR LF as it is kept).
    std::string currentContent() const;
    // True when the content view may show nothing instead: it was read while the file was
    // locked, and the file is still held.
    bool contentMayBeBlank() const { return contentMayBeBlank_ && locked_; }
    // What else the content view may show while the file is held: the note as it last read it,
    // when the cursor is still on that note.
    std::optional<std::string> contentAsLastRead() const;
    bool locked() const { return locked_; }
    bool changedUnnoticed() const { return unnoticed_; }
    // The boxes shown since the last call.
    std::vector<Box> takeBoxes();

    // Another program.
    void otherAdds(const std::string& title, const std::string& content);
    void otherChanges(std::int64_t rowid, const std::string& title, const std::string& content);
    void otherDeletes(std::int64_t rowid);
    void lock() { locked_ = true; }
    void unlock() { locked_ = false; }

    // The program looks at the file: its grid painted.
    void look() { notice(); }
    // The main window came back: its content view reads the current note again.
    void mainWindowShown();

    // The main window. Reading the current note while the file is locked may fail or not,
    // as the program may have read it before: the caller says which happened.
    void moveInGrid(GridMove move, int column, int columns, int toRow = 0);
    void escInGrid();
    struct Opened {
        std::string title;
        std::string content;
    };
    // What the editor's boxes are opened with; confirmModify() compares the boxes with it.
    Opened openModify();
    void openModifyFailed();
    // The question is asked (with the title it names) unless reading failed under a lock.
    void deleteNote(bool questionAsked, bool yes);
    void deleteAll(bool yes);

    // The editor: confirm with the boxes' texts.
    void confirmAdd(const std::string& title, const std::string& content);
    void confirmModify(const std::string& title, const std::string& content);

    // The search window.
    void searchFirst(int field, const std::string& keyword);
    void searchNext(int field, const std::string& keyword);

private:
    struct Pending {
        bool isNew = false;
        std::int64_t rowid = 0;  // of the note a change is for
        std::optional<std::string> title;
        std::optional<std::string> content;
        // A change's note as the program showed it, taken when it is first posted; none when
        // the program never read it and the file no longer holds it.
        std::optional<std::optional<Note>> shown;
        bool anyAssigned() const { return title || content; }
    };
    // How a post went: a change the file no longer held the note for is kept as a new note.
    enum class Posted { AsShown, AsNewNote };
    // How a delete went: the note's place holds another note now, and nothing was deleted.
    struct ChangedElsewhere {};
    struct Refused {};  // a write or read the locked file refused

    bool pendingRowShown() const { return pending_ && pending_->isNew; }
    void notice();
    void reload(std::optional<std::int64_t> keep);
    std::optional<std::int64_t> currentRowid() const;
    const Note* noteOf(std::int64_t rowid) const;
    Note* noteOf(std::int64_t rowid);
    void moveCursor(int row);
    void contentViewRead();
    void readCurrent();

    // The store's operations as the program's handlers use them; Refused when the file is
    // locked and the operation must reach it.
    void settle();
    Posted post();
    Posted postChange(Pending change);
    std::optional<std::int64_t> rowidShowing(const Note& shown) const;
    void cancel();
    void first();
    void last();
    void moveTo(int row);
    bool findTitle(const std::string& title);
    std::optional<int> findContaining(int field, const std::string& keyword, int fromRow);
    void beginEdit();
    void append();
    void setTitle(const std::string& title);
    void remove();
    void removeAll();

    void show(Box::Kind kind, std::string text);

    std::vector<Note> file_;
    std::vector<std::int64_t> rows_;
    int current_ = -1;
    std::optional<Pending> pending_;
    // The note as the program last read it: what a change or a delete is for.
    std::optional<Note> readNote_;
    // What modify opened the editor's boxes with.
    Opened opened_;
    int countLine_ = 0;
    bool unnoticed_ = false;
    bool stale_ = false;
    bool locked_ = false;
    bool contentMayBeBlank_ = false;
    // The note the content view last read, by rowid.
    std::optional<Note> contentRead_;
    std::vector<Box> boxes_;
};

}  // namespace usermodel
