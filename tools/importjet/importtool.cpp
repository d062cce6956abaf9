/*
 * Turns the command line into one run of the import: parseArguments() fills Options or throws
 * UsageError, importTable() copies the table from the Jet source into the new notes file, and
 * runImportJet() turns the outcome into a message and an exit status. The table and the field
 * mapping are settled before the writer is created, so a wrong name fails before there is a target
 * to undo. Records pass through two buffers reused for the whole loop, one in the source's order
 * of fields and one in the target's.
 */
#include "importtool.h"

#include <optional>
#include <string_view>

#include "importerror.h"
#include "interruptwatch.h"
#include "jetreader.h"
#include "libmdbquiet.h"
#include "notesfields.h"
#include "notesfilewriter.h"
#include "progressline.h"

namespace importjet {

namespace {

constexpr std::string_view kUsage =
    "用法：import-jet 源文件.mdb 目标文件.mdb [--table 表名] [--title 字段] [--content 字段]\n"
    "                 [--charset 字符集]\n"
    "把 Access/Jet 数据库“源文件”中的表 c（或“表名”）转换为新的笔记文件“目标文件”，\n"
    "目标文件不能已经存在。Ruxel备忘录 从名为“题目”和“内容”的字段读取笔记的题目和内容；\n"
    "表中的字段另有名字时，用 --title 和 --content 指出存放题目和内容的字段，它们以“题目”\n"
    "和“内容”导入。Jet 3 文件头标错了文本的字符集时，用 --charset 指出正确的（如 CP936）。\n";

struct Options {
    std::string source;
    std::string target;
    std::string table = "c";
    NoteFieldChoice noteFields;
    std::optional<std::string> charset;
};

// Thrown for a misused command line and answered in runImportJet() with the usage text and status
// 2. It is no std::exception, so it stays apart from the failures of the import itself.
struct UsageError {
    std::string problem;
};

// The value of an option given as "--name value" or "--name=value"; nullopt for another word.
std::optional<std::string> optionValue(std::string_view name, const std::vector<std::string>& words,
                                       std::size_t& i) {
    const std::string& word = words[i];
    if (word == name) {
        if (i + 1 == words.size()) {
            throw UsageError{std::string(name) + " 后面缺少取值"};
        }
        // Moves the caller's index onto the value, so that its loop goes on behind it. The value
        // is taken as it is, even when it begins with a dash.
        return words[++i];
    }
    // The equals sign belongs to the prefix, so "--tables=x" is not taken for "--table".
    // "--table=" gives an empty name, which parseArguments() refuses at its end.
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
        // A lone "-" counts as a file name, and after "--" so does every word, so that a file
        // whose name begins with a dash can be given.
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
            throw UsageError{"不认识的选项 " + word};
        }
    }
    if (files.size() != 2) {
        throw UsageError{files.size() < 2 ? "需要给出源文件和目标文件" : "文件太多：" + files[2]};
    }
    // The table has a name even without its option, the default "c"; title and content are checked
    // only when given.
    for (const auto& [option, name] : {std::pair{"--table", std::optional(options.table)},
                                       {"--title", options.noteFields.title},
                                       {"--content", options.noteFields.content}}) {
        if (name && name->empty()) {
            throw UsageError{std::string(option) + " 后面缺少名字"};
        }
    }
    options.source = files[0];
    options.target = files[1];
    return options;
}

std::string tableList(const std::vector<std::string>& names) {
    if (names.empty()) {
        return "其中没有别的表";
    }
    std::string list = "其中的表有：";
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : "、") + names[i];
    }
    return list + "（用 --table 表名 选择其中一个）";
}

// names and sources run in parallel: entry i of sources is the index of the source field behind
// column i. With sources {2, 0}, the first column takes the type of the source's third field.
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
        // The values are moved out, not copied, so record must be filled again before it is used;
        // JetTable::next() does so.
        arranged[i] = std::move(record[notes.sources[i]]);
    }
}

struct Copied {
    std::string table;  // as the source spells it
    long records = 0;
};

Copied importTable(const Options& options, const Folder& folder) {
    // Declared first and so destroyed last: requests to end stay held back while the writer and
    // the source are torn down.
    const InterruptWatch interrupts;
    // Declared before the source, so that the standard error comes back once libmdb is done.
    const LibmdbQuiet quiet;
    JetDatabase source(options.source, options.charset);
    const auto name = source.findTable(options.table);
    if (!name) {
        throw ImportError(options.source + " 中没有表 " + options.table + "；" +
                          tableList(source.userTables()));
    }
    JetTable table = source.openTable(*name);
    const auto& fields = table.fields();
    if (fields.size() < 2) {
        throw ImportError(options.source + " 中的表 " + *name + " 只有 " +
                          std::to_string(fields.size()) +
                          " 个字段，笔记表至少要有两个（题目和内容）");
    }

    const NotesFields notes =
        notesFields(fields, options.noteFields, options.source + " 中的表 " + *name);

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
    // Catches a request that came after the last record's check, or while a table without records
    // was opened, before finish() completes the target.
    interrupts.check();
    target.finish();
    return copied;
}

}  // namespace

int runImportJet(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                 const Folder& folder) {
    // Help is given only when it is the sole word; beside others it goes to parseArguments(),
    // which knows no such option.
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    Options options;
    try {
        options = parseArguments(words);
    } catch (const UsageError& error) {
        err << "import-jet：" << error.problem << "。\n" << kUsage;
        return 2;
    }
    try {
        const Copied copied = importTable(options, folder);
        out << "已把 " << options.source << " 中的表 " << copied.table << " 的 " << copied.records
            << " 条记录复制到新的笔记文件 " << options.target << "。\n";
        return 0;
    } catch (const std::exception& error) {
        err << "import-jet：" << error.what() << "。\n";
        return 1;
    } catch (const Interrupted&) {
        // Interrupted does not derive from std::exception, so the handler above lets it through to
        // this one. importTable() has unwound by now, its writer included.
        err << "import-jet：已中断，没有写入 " << options.target << "。\n";
        throw;
    }
}

}  // namespace importjet
