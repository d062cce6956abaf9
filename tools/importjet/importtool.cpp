#include "importtool.h"

#include <optional>
#include <string_view>

#include "importerror.h"
#include "interruptwatch.h"
#include "jetreader.h"
#include "notesfields.h"
#include "notesfilewriter.h"
#include "progressline.h"

namespace importjet {

namespace {

constexpr std::string_view kUsage =
    "usage: import-jet SOURCE.mdb TARGET.mdb [--table NAME] [--title FIELD] [--content FIELD]\n"
    "                  [--charset NAME]\n"
    "  Converts table c (or NAME) of the Access/Jet database SOURCE into a new notes file\n"
    "  TARGET, which must not exist yet. The program reads a note's title and content from\n"
    "  the fields named 题目 and 内容; --title and --content name the fields that hold them\n"
    "  in a table that has other names, to be imported as 题目 and 内容. --charset names the\n"
    "  character set of a Jet 3 file's text (such as CP936) when its header names the wrong\n"
    "  one.\n";

struct Options {
    std::string source;
    std::string target;
    std::string table = "c";
    NoteFieldChoice noteFields;
    std::optional<std::string> charset;
};

struct UsageError {
    std::string problem;
};

// The value of an option given as "--name value" or "--name=value"; nullopt for another word.
std::optional<std::string> optionValue(std::string_view name, const std::vector<std::string>& words,
                                       std::size_t& i) {
    const std::string& word = words[i];
    if (word == name) {
        if (i + 1 == words.size()) {
            throw UsageError{std::string(name) + " needs a value"};
        }
        return words[++i];
    }
    if (word.starts_with(std::string(name) + "=")) {
        return word.substr(name.size() + 1);
    }
    return std::nullopt;
}

Options parseArguments(const std::vector<std::string>& words) {
    Options options;
    std::vector<std::string> files;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (onlyFiles || !word.starts_with("-") || word == "-") {
            files.push_back(word);
        } else if (word == "--") {
            onlyFiles = true;
        } else if (auto table = optionValue("--table", words, i)) {
            options.table = *table;
        } else if (auto title = optionValue("--title", words, i)) {
            options.noteFields.title = *title;
        } else if (auto content = optionValue("--content", words, i)) {
            options.noteFields.content = *content;
        } else if (auto charset = optionValue("--charset", words, i)) {
            options.charset = *charset;
        } else {
            throw UsageError{"unknown option " + word};
        }
    }
    if (files.size() != 2) {
        throw UsageError{files.size() < 2 ? "SOURCE and TARGET are both needed"
                                          : "too many files: " + files[2]};
    }
    for (const auto& [option, name] : {std::pair{"--table", std::optional(options.table)},
                                       {"--title", options.noteFields.title},
                                       {"--content", options.noteFields.content}}) {
        if (name && name->empty()) {
            throw UsageError{std::string(option) + " needs a name"};
        }
    }
    options.source = files[0];
    options.target = files[1];
    return options;
}

std::string tableList(const std::vector<std::string>& names) {
    if (names.empty()) {
        return "it has no tables";
    }
    std::string list = "its tables are: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : ", ") + names[i];
    }
    return list + " (choose one with --table NAME)";
}

std::vector<TargetField> targetFields(const std::vector<JetField>& fields,
                                      const NotesFields& notes) {
    std::vector<TargetField> result;
    for (std::size_t i = 0; i < notes.sources.size(); ++i) {
        const JetField& field = fields[notes.sources[i]];
        result.push_back({notes.names[i], declaredType(field.kind, field.textSize)});
    }
    return result;
}

// The source's record in the notes table's order of fields.
void arrange(std::vector<Value>& record, const NotesFields& notes, std::vector<Value>& arranged) {
    arranged.resize(notes.sources.size());
    for (std::size_t i = 0; i < notes.sources.size(); ++i) {
        arranged[i] = std::move(record[notes.sources[i]]);
    }
}

struct Copied {
    std::string table;  // as the source spells it
    long records = 0;
};

Copied importTable(const Options& options, const Folder& folder) {
    const InterruptWatch interrupts;
    JetDatabase source(options.source, options.charset);
    const auto name = source.findTable(options.table);
    if (!name) {
        throw ImportError(options.source + " has no table " + options.table + "; " +
                          tableList(source.userTables()));
    }
    JetTable table = source.openTable(*name);
    const auto& fields = table.fields();
    if (fields.size() < 2) {
        throw ImportError("table " + *name + " of " + options.source + " has " +
                          std::to_string(fields.size()) +
                          (fields.size() == 1 ? " field" : " fields") +
                          "; a notes table needs at least two (title and content)");
    }

    const NotesFields notes =
        notesFields(fields, options.noteFields, "table " + *name + " of " + options.source);

    NotesFileWriter target(options.target, folder);
    target.createTable(targetFields(fields, notes));
    std::vector<Value> record;
    std::vector<Value> arranged;
    Copied copied{*name};
    ProgressLine progress(table.recordCount());
    while (table.next(record)) {
        arrange(record, notes, arranged);
        target.insert(arranged);
        ++copied.records;
        progress.copied(copied.records);
        interrupts.check();
    }
    interrupts.check();
    target.finish();
    return copied;
}

}  // namespace

int runImportJet(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                 const Folder& folder) {
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    Options options;
    try {
        options = parseArguments(words);
    } catch (const UsageError& error) {
        err << "import-jet: " << error.problem << '\n' << kUsage;
        return 2;
    }
    try {
        const Copied copied = importTable(options, folder);
        out << copied.records << (copied.records == 1 ? " record" : " records")
            << " copied from table " << copied.table << " of " << options.source << " into "
            << options.target << '\n';
        return 0;
    } catch (const std::exception& error) {
        err << "import-jet: " << error.what() << '\n';
        return 1;
    } catch (const Interrupted&) {
        err << "import-jet: interrupted; " << options.target << " was not written\n";
        throw;
    }
}

}  // namespace importjet
