#include "confirm.h"

#include <exception>

#include "notesfile.h"
#include "notetable.h"
#include "storeerror.h"

namespace store {

Confirmed confirm(NoteTable& table, ConfirmMode mode, const BoxText& title,
                  const BoxText& content) {
    const bool addMode = mode == ConfirmMode::Add;
    if (addMode) {
        // The count and the duplicate check below are of the notes the file holds now.
        // Modify does not look: it writes to the note it was opened on, as it was shown.
        table.refreshIfChangedElsewhere();
        if (table.pendingIsNew()) {
            // A note left pending by an add the file refused: this confirm is that add again,
            // with the boxes' text. Settling the old one would write it twice, or report it
            // as a duplicate of itself. A change to a note that the file refused is another
            // matter: the duplicate check or the append settles it, as any move does.
            table.cancel();
        }
    }
    const std::string titleText = title.stored();
    std::exception_ptr checkFailed;
    if (addMode && table.count() != 0) {
        try {
            if (table.findTitle(titleText)) {
                return Confirmed::Duplicate;
            }
        } catch (const FileReplaced&) {
            // Another file is at the path now, or none: the table has opened what is there.
            throw;
        } catch (const StoreError&) {
            checkFailed = std::current_exception();
        }
    }
    // A value the boxes cannot hold exactly (binary data, a lone CR) stays as it is unless
    // edited. A new note takes both boxes.
    const bool writesNew = addMode || table.pendingIsNew() || table.count() == 0;
    const auto writes = [&](std::string_view field, const BoxText& box) {
        return writesNew || box.changed ||
               (table.hasPending() && table.pendingText(table.fieldIndex(field)));
    };
    const bool writeTitle = writes(kTitleField.name, title);
    const bool writeContent = writes(kContentField.name, content);
    // In add mode the begun edit changes nothing and Append drops it; on an empty table Begin
    // edit itself starts the new note that modify mode writes.
    table.beginEdit();
    if (addMode) {
        table.append();
    }
    if (writeTitle) {
        table.setField(kTitleField.name, titleText);
    }
    if (writeContent) {
        table.setField(kContentField.name, content.stored());
    }
    if (checkFailed) {
        table.keepUnwritten();
        std::rethrow_exception(checkFailed);
    }
    return table.post() == Posted::AsNewNote ? Confirmed::WrittenAsNew : Confirmed::Written;
}

}  // namespace store
