// Which fields of the source table become which fields of the notes table. The program reads a
// note's title and content from the fields named 题目 and 内容, so a table is imported only when
// it has both, or when the user names the fields that hold them (--title, --content): those are
// imported under the notes' names as the table's first two fields, the others following in
// their order. Refused before anything is written, naming the table's fields.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "jetreader.h"

namespace importjet {

// The source fields the user named as the title and the content, as given.
struct NoteFieldChoice {
    std::optional<std::string> title;
    std::optional<std::string> content;
};

struct NotesFields {
    // For each field of the notes table, in its order: the source field it copies and its name.
    std::vector<std::size_t> sources;
    std::vector<std::string> names;
};

// `where` names the table in messages ("table Customers of old.mdb").
NotesFields notesFields(const std::vector<JetField>& fields, const NoteFieldChoice& choice,
                        const std::string& where);

}  // namespace importjet
