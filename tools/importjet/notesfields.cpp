#include "notesfields.h"

#include <string_view>

#include "foldedname.h"
#include "importerror.h"
#include "notesfile.h"

namespace importjet {

namespace {

using store::kContentField;
using store::kTitleField;

std::string fieldList(const std::vector<JetField>& fields) {
    std::string list;
    for (const JetField& field : fields) {
        list += (list.empty() ? "" : ", ") + field.name;
    }
    return list;
}

// The field of that name, its spelling first and then whatever its letter case, as Access
// matches names.
std::optional<std::size_t> fieldNamed(const std::vector<JetField>& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name) {
            return i;
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (sameFoldedName(fields[i].name, name)) {
            return i;
        }
    }
    return std::nullopt;
}

// The notes' field `role` (its name in the notes table) comes from the field the option names,
// or else from the source's field of the same name.
std::size_t chosenField(const std::vector<JetField>& fields,
                        const std::optional<std::string>& named, std::string_view role,
                        std::string_view option, const std::string& where) {
    const auto own = fieldNamed(fields, role);
    if (!named) {
        if (!own) {
            throw ImportError(where + " has no field " + std::string(role) + "; its fields are: " +
                              fieldList(fields) + "; name the one to import as " +
                              std::string(role) + " with " + std::string(option) + " FIELD");
        }
        return *own;
    }
    const auto chosen = fieldNamed(fields, *named);
    if (!chosen) {
        throw ImportError(std::string(option) + " " + *named + ": " + where +
                          " has no such field; its fields are: " + fieldList(fields));
    }
    if (own && *own != *chosen) {
        throw ImportError(std::string(option) + " " + *named + ": " + where +
                          " has a field named " + std::string(role) +
                          " already, which would be a second one; leave out " +
                          std::string(option) + " to import that field as " + std::string(role));
    }
    return *chosen;
}

}  // namespace

NotesFields notesFields(const std::vector<JetField>& fields, const NoteFieldChoice& choice,
                        const std::string& where) {
    NotesFields notes;
    if (!choice.title && !choice.content) {
        const auto title = fieldNamed(fields, kTitleField.name);
        const auto content = fieldNamed(fields, kContentField.name);
        if (!title || !content) {
            throw ImportError(
                where + " has no field " +
                (!title && !content
                     ? std::string(kTitleField.name) + " or " + std::string(kContentField.name)
                     : std::string(!title ? kTitleField.name : kContentField.name)) +
                ", which the program reads as a note's title and content; its fields are: " +
                fieldList(fields) +
                "; name the fields that hold them with --title FIELD --content FIELD");
        }
        // A notes table already: copied as it is.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            notes.sources.push_back(i);
            notes.names.push_back(fields[i].name);
        }
        return notes;
    }

    const std::size_t title = chosenField(fields, choice.title, kTitleField.name, "--title", where);
    const std::size_t content =
        chosenField(fields, choice.content, kContentField.name, "--content", where);
    if (title == content) {
        throw ImportError("--title and --content both name field " + fields[title].name + " of " +
                          where + "; a note's title and its content are two fields");
    }
    notes.sources = {title, content};
    notes.names = {std::string(kTitleField.name), std::string(kContentField.name)};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != title && i != content) {
            notes.sources.push_back(i);
            notes.names.push_back(fields[i].name);
        }
    }
    return notes;
}

}  // namespace importjet
