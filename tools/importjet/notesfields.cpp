/*
 * Turns the source's field list into two parallel arrays, a source index and a target name per
 * column, or throws ImportError without returning a partial result. With neither option given,
 * both note fields must be present and the order stays as it is; with one or both, chosenField
 * settles each role separately and the two fields move to the front. Name lookups go through
 * fieldNamed, so options and note names match by the same rule.
 */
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
        list += (list.empty() ? "" : "、") + field.name;
    }
    return list;
}

// The field of that name, as Access matches names.
std::optional<std::size_t> fieldNamed(const std::vector<JetField>& fields, std::string_view name) {
    std::vector<std::string_view> names;
    for (const JetField& field : fields) {
        names.emplace_back(field.name);
    }
    return indexOfName(names, name);
}

// The notes' field `role` (its name in the notes table) comes from the field the option names,
// or else from the source's field of the same name.
std::size_t chosenField(const std::vector<JetField>& fields,
                        const std::optional<std::string>& named, std::string_view role,
                        std::string_view option, const std::string& where) {
    // Looked up even when an option is given, because the clash check below needs it.
    const auto own = fieldNamed(fields, role);
    if (!named) {
        if (!own) {
            throw ImportError(where + " 没有字段 " + std::string(role) + "；它的字段是：" +
                              fieldList(fields) + "；请用 " + std::string(option) +
                              " 字段 指出要作为“" + std::string(role) + "”导入的字段");
        }
        return *own;
    }
    const auto chosen = fieldNamed(fields, *named);
    if (!chosen) {
        throw ImportError(std::string(option) + " " + *named + "：" + where +
                          " 没有这个字段；它的字段是：" + fieldList(fields));
    }
    // The role's own field would be copied under its name as well, so the target would get that
    // name twice. With fields 题目, Name and --title Name, own is 0 and chosen is 1, which is
    // refused; --title 题目 gives 0 and 0 and passes.
    if (own && *own != *chosen) {
        throw ImportError(std::string(option) + " " + *named + "：" + where + " 已经有名为 " +
                          std::string(role) + " 的字段，不能再有第二个；不给出 " +
                          std::string(option) + "，就把那个字段作为“" + std::string(role) +
                          "”导入");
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
            const std::string missing =
                !title && !content
                    ? std::string(kTitleField.name) + " 和 " + std::string(kContentField.name)
                    : std::string(!title ? kTitleField.name : kContentField.name);
            throw ImportError(
                where + " 没有字段 " + missing +
                "，Ruxel备忘录 从字段 题目 和 内容 读取笔记的题目和内容；它的字段是：" +
                fieldList(fields) + "；请用 --title 字段 --content 字段 指出存放题目和内容的字段");
        }
        // A notes table already: copied as it is.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            notes.sources.push_back(i);
            notes.names.push_back(fields[i].name);
        }
        return notes;
    }

    // One option is enough: the other role then falls back to the field bearing its name, and
    // throws if there is none.
    const std::size_t title = chosenField(fields, choice.title, kTitleField.name, "--title", where);
    const std::size_t content =
        chosenField(fields, choice.content, kContentField.name, "--content", where);
    // A single option can lead here too: --title 内容 on a table without 题目 resolves both roles to
    // the same index.
    if (title == content) {
        throw ImportError("--title 和 --content 指的是同一个字段：" + where + " 的 " +
                          fields[title].name + "；笔记的题目和内容是两个字段");
    }
    // Fields ID, Name, Body with --title Name --content Body give sources {1, 2, 0} and names 题目,
    // 内容, ID.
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
