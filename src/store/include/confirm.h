// The editor's confirm as one call on the store: the rules of what an add or a modify writes,
// apart from the window that words what happened. The window keeps the checks its boxes own
// (a blank box) and says what came of it.
#pragma once

#include <functional>
#include <string>

namespace store {

class NoteTable;

enum class ConfirmMode { Add, Modify };

enum class Confirmed {
    Written,       // as the windows showed the note, or as a new note in add mode
    WrittenAsNew,  // a change to a note the file no longer held as shown, kept as a new note
    Duplicate,     // add mode: a note with that title is in the file; nothing was written
};

// A box's text as the store keeps it, and whether the user changed it from what modify put
// in it. The text is made only when it is written: a content of hundreds of megabytes is not
// converted for a change to the title.
struct BoxText {
    std::function<std::string()> stored;
    bool changed = false;
};

// Writes the editor's boxes into the current note (modify) or a new one (add). Add looks at
// the notes the file holds now and refuses a title that is there already; a duplicate check
// that cannot be made (another program holds the file) fails the add as a refused write does,
// the note kept unwritten, never taken for "no such title". Modify writes only a box the user
// changed, or one whose field an earlier change the file refused still holds, and the store
// writes it only to the note as it was shown, or keeps it as a note of its own. Throws
// StoreError (the note pending) as post() does.
Confirmed confirm(NoteTable& table, ConfirmMode mode, const BoxText& title, const BoxText& content);

}  // namespace store
