// Long random runs of every cursor operation on a real notes file, each step checked against a
// small in-memory model of what the cursor must do. Now and then the file itself is read through
// fresh connections and compared with the model. The read-only runs make the file refuse writes
// for stretches of steps: a pending record must survive every failed settle with its values and
// be written by the first settle once the file takes writes again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "database.h"
#include "notetable.h"
#include "readonly.h"
#include "sqlitefile.h"
#include "storeerror.h"
#include "tempdir.h"

namespace {

constexpr std::string_view kTitle = "题目";
constexpr std::string_view kContent = "内容";
constexpr std::string_view kUnknownField = "标题";
constexpr std::size_t kTitleSize = 50;  // characters in the file's VARCHAR(50)

// A field that was never written holds no value, which the grid tells from an empty text.
using Value = std::optional<std::string>;

struct Record {
    Value title;
    Value content;
};

enum class OpKind {
    Count,
    Position,
    FieldText,
    First,
    Next,
    Last,
    MoveTo,
    FindTitle,
    FindContaining,
    BeginEdit,
    Append,
    SetField,
    Post,
    Cancel,
    Remove,
    RemoveAll,
};

struct Op {
    OpKind kind = OpKind::Count;
    int number = 0;      // field for FieldText, row for MoveTo, start row for FindContaining
    int field = 0;       // field for FindContaining
    std::string name;    // field name for SetField
    std::string text;    // text to assign, title or keyword to find
    std::string stored;  // what SetField keeps of text
};

// Long texts are shortened in the step log; their length is what matters there.
std::string shown(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        escaped += c == '\n'   ? std::string("\\n")
                   : c == '\r' ? std::string("\\r")
                               : std::string(1, c);
    }
    if (escaped.size() <= 40) {
        return '"' + escaped + '"';
    }
    std::size_t cut = 36;
    while (cut > 0 && (static_cast<unsigned char>(escaped[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return '"' + escaped.substr(0, cut) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

std::string describe(const Op& op) {
    switch (op.kind) {
        case OpKind::Count:
            return "count()";
        case OpKind::Position:
            return "position()";
        case OpKind::FieldText:
            return "fieldText(" + std::to_string(op.number) + ")";
        case OpKind::First:
            return "first()";
        case OpKind::Next:
            return "next()";
        case OpKind::Last:
            return "last()";
        case OpKind::MoveTo:
            return "moveTo(" + std::to_string(op.number) + ")";
        case OpKind::FindTitle:
            return "findTitle(" + shown(op.text) + ")";
        case OpKind::FindContaining:
            return "findContaining(" + std::to_string(op.field) + ", " + shown(op.text) + ", " +
                   std::to_string(op.number) + ")";
        case OpKind::BeginEdit:
            return "beginEdit()";
        case OpKind::Append:
            return "append()";
        case OpKind::SetField:
            return "setField(\"" + op.name + "\", " + shown(op.text) + ")";
        case OpKind::Post:
            return "post()";
        case OpKind::Cancel:
            return "cancel()";
        case OpKind::Remove:
            return "remove()";
        case OpKind::RemoveAll:
            return "removeAll()";
    }
    return "?";
}

bool returnsValue(OpKind kind) {
    return kind == OpKind::Count || kind == OpKind::Position || kind == OpKind::FieldText ||
           kind == OpKind::FindTitle || kind == OpKind::FindContaining;
}

// What an operation did: the StoreError's message when it raised, else what it returned.
struct Outcome {
    bool threw = false;
    std::string value;
};

// Why the model expects an operation to raise because the file refuses writes.
constexpr std::string_view kWriteRefused = "the file refuses writes";

// The cursor's semantics, over plain data. writesFail stands for a file that refuses writes.
class NotesModel {
public:
    struct Pending {
        bool isNew = false;
        Value title;
        Value content;
        bool assigned() const { return title || content; }
    };

    explicit NotesModel(std::vector<Record> rows)
        : rows_(std::move(rows)), current_(rows_.empty() ? -1 : 0) {}

    const std::vector<Record>& rows() const { return rows_; }
    const std::optional<Pending>& pending() const { return pending_; }
    void setWritesFail(bool fail) { writesFail_ = fail; }
    // The store was opened anew: the cursor on the first record, nothing pending.
    void reopened() {
        pending_.reset();
        current_ = rows_.empty() ? -1 : 0;
    }

    // A pending change whose assigned values are those already stored: posting it has nothing
    // to write.
    bool pendingChangesNothing() const {
        if (!pending_ || pending_->isNew) {
            return false;
        }
        const Record& record = rows_[current_];
        return (!pending_->title || pending_->title == record.title) &&
               (!pending_->content || pending_->content == record.content);
    }

    int count() const { return static_cast<int>(rows_.size()); }
    int position() const {
        return rows_.empty() || (pending_ && pending_->isNew) ? -1 : current_ + 1;
    }
    std::string fieldText(int field) const {
        if (pending_) {
            if (const Value& assigned = field == 0 ? pending_->title : pending_->content) {
                return *assigned;
            }
            if (pending_->isNew) {
                return {};
            }
        }
        if (current_ < 0) {
            return {};
        }
        const Record& record = rows_[current_];
        return (field == 0 ? record.title : record.content).value_or(std::string{});
    }

    Outcome apply(const Op& op) {
        switch (op.kind) {
            case OpKind::Count:
                return returned(std::to_string(count()));
            case OpKind::Position:
                return returned(std::to_string(position()));
            case OpKind::FieldText:
                if (op.number != 0 && op.number != 1) {
                    return raised("no such field");
                }
                return returned(fieldText(op.number));
            case OpKind::First:
                return settleThenMove([this] { return 0; });
            case OpKind::Next:
                return settleThenMove([this] { return std::min(current_ + 1, count() - 1); });
            case OpKind::Last:
                return settleThenMove([this] { return count() - 1; });
            case OpKind::MoveTo:
                if (op.number < 0 || op.number >= count()) {
                    return raised("no such row");
                }
                return settleThenMove([&op] { return op.number; });
            case OpKind::FindTitle:
                return findTitle(op.text);
            case OpKind::FindContaining:
                return findContaining(op.field, op.text, op.number);
            case OpKind::BeginEdit:
                if (!pending_) {
                    pending_ = Pending{rows_.empty(), {}, {}};
                }
                return returned({});
            case OpKind::Append:
                if (!settle()) {
                    return raised(kWriteRefused);
                }
                pending_ = Pending{true, {}, {}};
                return returned({});
            case OpKind::SetField:
                return setField(op);
            case OpKind::Post:
                if (pending_ && !write()) {
                    return raised(kWriteRefused);
                }
                return returned({});
            case OpKind::Cancel:
                pending_.reset();
                return returned({});
            case OpKind::Remove:
                return remove();
            case OpKind::RemoveAll:
                if (!settle() || writesFail_) {
                    return raised(kWriteRefused);
                }
                rows_.clear();
                current_ = -1;
                return returned({});
        }
        return raised("unknown operation");
    }

private:
    static Outcome returned(std::string value) { return {false, std::move(value)}; }
    static Outcome raised(std::string_view why) { return {true, std::string(why)}; }

    template <typename Target>
    Outcome settleThenMove(Target target) {
        if (!settle()) {
            return raised(kWriteRefused);
        }
        if (!rows_.empty()) {
            current_ = target();
        }
        return returned({});
    }

    // Posts a pending record with an assigned field and drops one without; false when the
    // post is refused, and then the record stays pending as it was.
    bool settle() {
        if (!pending_) {
            return true;
        }
        if (!pending_->assigned()) {
            pending_.reset();
            return true;
        }
        return write();
    }

    bool write() {
        if (writesFail_) {
            return false;
        }
        if (pending_->isNew) {
            rows_.push_back({pending_->title, pending_->content});
            current_ = count() - 1;
        } else {
            Record& record = rows_[current_];
            record.title = pending_->title ? pending_->title : record.title;
            record.content = pending_->content ? pending_->content : record.content;
        }
        pending_.reset();
        return true;
    }

    Outcome findTitle(const std::string& title) {
        if (!settle()) {
            return raised(kWriteRefused);
        }
        const auto found = std::find_if(rows_.begin(), rows_.end(),
                                        [&title](const Record& r) { return r.title == title; });
        if (found == rows_.end()) {
            return returned("not found");
        }
        current_ = static_cast<int>(found - rows_.begin());
        return returned("found");
    }

    Outcome findContaining(int field, const std::string& keyword, int fromRow) {
        if (!settle()) {
            return raised(kWriteRefused);
        }
        if (keyword.empty() || fromRow < 0) {
            return returned("none");
        }
        for (int row = fromRow; row < count(); ++row) {
            const Value& value = field == 0 ? rows_[row].title : rows_[row].content;
            if (value && value->find(keyword) != std::string::npos) {
                return returned(std::to_string(row));
            }
        }
        return returned("none");
    }

    Outcome setField(const Op& op) {
        if (op.name != kTitle && op.name != kContent) {
            return raised("no such field");
        }
        if (!pending_) {
            return raised("no pending record");
        }
        if (op.name == kTitle) {
            pending_->title = op.stored;
        } else {
            pending_->content = op.text;
        }
        return returned({});
    }

    // A pending new record is only dropped; a pending change is dropped and its record
    // deleted.
    Outcome remove() {
        if (pending_) {
            const bool wasNew = pending_->isNew;
            pending_.reset();
            if (wasNew) {
                return returned({});
            }
        }
        if (rows_.empty()) {
            return raised("nothing to delete");
        }
        if (writesFail_) {
            return raised(kWriteRefused);
        }
        rows_.erase(rows_.begin() + current_);
        current_ = std::min(current_, count() - 1);
        return returned({});
    }

    std::vector<Record> rows_;
    int current_ = -1;
    std::optional<Pending> pending_;
    bool writesFail_ = false;
};

// Runs one operation on the store; a StoreError becomes the outcome, anything else escapes.
Outcome runOnStore(store::NoteTable& table, const Op& op) {
    const auto returned = [](std::string value) { return Outcome{false, std::move(value)}; };
    try {
        switch (op.kind) {
            case OpKind::Count:
                return returned(std::to_string(table.count()));
            case OpKind::Position:
                return returned(std::to_string(table.position()));
            case OpKind::FieldText:
                return returned(table.fieldText(op.number));
            case OpKind::First:
                table.first();
                break;
            case OpKind::Next:
                table.next();
                break;
            case OpKind::Last:
                table.last();
                break;
            case OpKind::MoveTo:
                table.moveTo(op.number);
                break;
            case OpKind::FindTitle:
                return returned(table.findTitle(op.text) ? "found" : "not found");
            case OpKind::FindContaining: {
                const auto row = table.findContaining(op.field, op.text, op.number);
                return returned(row ? std::to_string(*row) : "none");
            }
            case OpKind::BeginEdit:
                table.beginEdit();
                break;
            case OpKind::Append:
                table.append();
                break;
            case OpKind::SetField:
                table.setField(op.name, op.text);
                break;
            case OpKind::Post:
                table.post();
                break;
            case OpKind::Cancel:
                table.cancel();
                break;
            case OpKind::Remove:
                table.remove();
                break;
            case OpKind::RemoveAll:
                table.removeAll();
                break;
        }
    } catch (const store::StoreError& error) {
        return {true, error.what()};
    }
    return returned({});
}

// One character each: titles and contents are built from these, so the first fifty characters
// of a title are known without reading UTF-8.
constexpr auto kAsciiTitleCharacters = std::to_array<std::string_view>(
    {"a", "b", "c", "d", "e", "k", "n",  "o", "s", "t",  "x", "z", "0",
     "1", "5", "9", "-", ".", "'", "\"", "%", "_", "\\", "[", "*"});
constexpr auto kChineseCharacters = std::to_array<std::string_view>(
    {"笔", "记", "题", "目", "内", "容", "一", "二", "三", "中", "文", "备",
     "忘", "录", "查", "找", "删", "除", "添", "加", "修", "改", "，", "。"});
constexpr auto kAsciiContentExtras =
    std::to_array<std::string_view>({"A", "B", "X", " ", " ", "\t", "!"});

// Titles with the characters that quoting or pattern matching would trip over; letters are
// small throughout, since whether a lookup tells capitals apart is the database's matter.
constexpr auto kAwkwardTitles = std::to_array<std::string_view>(
    {"it's", "say \"hi\"", "100%", "a_b", "back\\slash", "%", "_", "'", "''", "\"", "\\", "a%b",
     "c:\\notes\\", "o'brien's笔记", "50%的笔记", "下_划线", "[x]", "*"});

struct TitleText {
    std::string text;
    std::string stored;  // its first fifty characters
};

// Above this many notes the store reads its rowids a part at a time.
constexpr int kLargeTable = 1000;

class StepMaker {
public:
    explicit StepMaker(unsigned seed) : random_(seed) {}

    Op make(const NotesModel& model, bool writesFail) {
        const auto& pending = model.pending();
        const bool isPending = pending.has_value();
        const double size = model.count();
        std::vector<double> weights = {
            1,                       // Count
            1,                       // Position
            2,                       // FieldText
            3,                       // First
            8,                       // Next
            2,                       // Last
            6,                       // MoveTo
            7,                       // FindTitle
            4,                       // FindContaining
            isPending ? 2.0 : 6.0,   // BeginEdit
            isPending ? 3.0 : 7.0,   // Append
            isPending ? 28.0 : 1.0,  // SetField
            isPending ? 8.0 : 1.0,   // Post
            isPending ? 2.0 : 0.5,   // Cancel
            // Small tables stay small; a large one shrinks slowly and is rarely emptied.
            size > kLargeTable ? 4.0 : 1.0 + size / 4,  // Remove
            size > kLargeTable ? 0.01 : 0.15,           // RemoveAll
        };
        if (writesFail) {
            // Whether deleting a record drops its refused change, whether a change that alters
            // nothing can be posted and whether emptying an empty table writes are left open:
            // the read-only stretches leave those out.
            if (isPending && !pending->isNew) {
                weights[static_cast<int>(OpKind::Remove)] = 0;
            }
            if (model.pendingChangesNothing()) {
                weights[static_cast<int>(OpKind::Post)] = 0;
            }
            if (size == 0 && !(isPending && pending->assigned())) {
                weights[static_cast<int>(OpKind::RemoveAll)] = 0;
            }
        }
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        Op op = make(static_cast<OpKind>(pick(random_)), model);
        while (writesFail && op.kind == OpKind::SetField && changesNothing(model, op)) {
            assignment(op);
        }
        return op;
    }

    Op make(OpKind kind, const NotesModel& model) {
        Op op;
        op.kind = kind;
        const int size = model.count();
        switch (kind) {
            case OpKind::FieldText:
                op.number = chance(0.05) ? 2 : below(2);
                break;
            case OpKind::MoveTo:
                op.number = chance(0.1) || size == 0 ? (chance(0.5) ? -1 : size) : below(size);
                break;
            case OpKind::FindTitle:
                op.text = titleToFind(model);
                break;
            case OpKind::FindContaining:
                op.field = below(2);
                op.number = chance(0.1) || size == 0 ? (chance(0.5) ? -1 : size) : below(size);
                op.text = keywordToFind(model, op.field);
                break;
            case OpKind::SetField:
                assignment(op);
                break;
            default:
                break;
        }
        return op;
    }

    Op setTitle() {
        Op op;
        op.kind = OpKind::SetField;
        op.name = kTitle;
        const TitleText title = anyTitle();
        op.text = title.text;
        op.stored = title.stored;
        return op;
    }

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }

private:
    template <typename Items>
    const auto& oneOf(const Items& items) {
        return items[below(static_cast<int>(items.size()))];
    }

    static bool changesNothing(const NotesModel& model, const Op& assignment) {
        NotesModel after = model;
        after.apply(assignment);
        return after.pendingChangesNothing();
    }

    void assignment(Op& op) {
        const int which = below(100);
        if (which < 3) {
            op.name = kUnknownField;
            op.text = "x";
        } else if (which < 55) {
            op.name = kTitle;
            const TitleText title = anyTitle();
            op.text = title.text;
            op.stored = title.stored;
        } else {
            op.name = kContent;
            op.text = anyContent();
        }
    }

    TitleText anyTitle() {
        const int kind = below(100);
        if (kind < 15) {
            const std::string title(oneOf(kAwkwardTitles));
            return {title, title};
        }
        // Short ones, ones around the field's size, and ones well over it.
        const int length = kind < 55 ? 1 + below(12) : kind < 80 ? 45 + below(11) : 56 + below(35);
        TitleText title;
        for (int i = 0; i < length; ++i) {
            const std::string_view character =
                chance(0.4) ? oneOf(kChineseCharacters) : oneOf(kAsciiTitleCharacters);
            title.text += character;
            if (static_cast<std::size_t>(i) < kTitleSize) {
                title.stored += character;
            }
        }
        if (title.text != title.stored) {
            rememberLongTitle(title.text);
        }
        return title;
    }

    void rememberLongTitle(const std::string& text) {
        longTitles_.push_back(text);
        if (longTitles_.size() > 8) {
            longTitles_.pop_front();
        }
    }

    std::string_view contentCharacter() {
        const int kind = below(10);
        return kind < 4   ? oneOf(kChineseCharacters)
               : kind < 7 ? oneOf(kAsciiTitleCharacters)
                          : oneOf(kAsciiContentExtras);
    }

    std::string anyContent() {
        std::string content;
        if (chance(0.04)) {
            const int length = 2000 + below(4000);
            for (int i = 0; i < length; ++i) {
                content += contentCharacter();
            }
            return content;
        }
        const std::string lineBreak = chance(0.5) ? "\r\n" : "\n";
        const int lines = below(5);
        for (int line = 0; line < lines; ++line) {
            if (line > 0) {
                content += lineBreak;
            }
            const int length = below(40);
            for (int i = 0; i < length; ++i) {
                content += contentCharacter();
            }
        }
        return content;
    }

    // The UTF-8 characters of a text, for cutting search texts at character boundaries.
    static std::vector<std::string> characters(const std::string& text) {
        std::vector<std::string> result;
        for (const char c : text) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || result.empty()) {
                result.emplace_back();
            }
            result.back() += c;
        }
        return result;
    }

    static std::string joined(const std::vector<std::string>& parts, std::size_t from,
                              std::size_t count) {
        std::string text;
        for (std::size_t i = from; i < std::min(parts.size(), from + count); ++i) {
            text += parts[i];
        }
        return text;
    }

    std::vector<std::string> presentValues(const NotesModel& model, int field) const {
        std::vector<std::string> values;
        for (const Record& record : model.rows()) {
            const Value& value = field == 0 ? record.title : record.content;
            if (value && !value->empty()) {
                values.push_back(*value);
            }
        }
        return values;
    }

    // A stored title, a long title as typed (stored cut), a near miss of a stored title that
    // pattern matching would take for it, or a fresh one. Never empty: whether an empty text
    // finds a title that holds no value is left open.
    std::string titleToFind(const NotesModel& model) {
        const std::vector<std::string> titles = presentValues(model, 0);
        const int kind = below(100);
        if (kind < 45 && !titles.empty()) {
            return oneOf(titles);
        }
        if (kind < 58 && !longTitles_.empty()) {
            return oneOf(longTitles_);
        }
        if (kind < 80 && !titles.empty()) {
            return nearMiss(oneOf(titles));
        }
        return anyTitle().stored;
    }

    std::string nearMiss(const std::string& title) {
        std::vector<std::string> parts = characters(title);
        const std::size_t at = below(static_cast<int>(parts.size()));
        switch (below(4)) {
            case 0:
                parts.pop_back();
                break;
            case 1:
                parts.push_back(chance(0.5) ? "%" : "_");
                break;
            case 2:
                parts[at] = chance(0.5) ? "%" : "_";
                break;
            default:
                parts.resize(at);
                parts.push_back("%");
                break;
        }
        const std::string miss = joined(parts, 0, parts.size());
        return miss.empty() ? "%" : miss;
    }

    std::string keywordToFind(const NotesModel& model, int field) {
        const std::vector<std::string> values = presentValues(model, field);
        const int kind = below(100);
        if (kind < 8) {
            return {};
        }
        if (kind < 75 && !values.empty()) {
            const std::vector<std::string> parts = characters(oneOf(values));
            std::string piece = joined(parts, below(static_cast<int>(parts.size())), 1 + below(6));
            if (kind >= 60) {
                // Capitals where the text has small letters: a search tells them apart.
                std::transform(piece.begin(), piece.end(), piece.begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            }
            return piece;
        }
        std::string keyword;
        const int length = 1 + below(3);
        for (int i = 0; i < length; ++i) {
            keyword += contentCharacter();
        }
        return keyword;
    }

    std::mt19937 random_;
    std::deque<std::string> longTitles_;
};

// Writes to a file already open survive chmod for an ordinary user; without write permission
// on the folder SQLite cannot create its journal, so the write fails there instead.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::permissions(folder_,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    }
    ~ReadOnlyFolder() { release(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    void release() {
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }

private:
    std::filesystem::path folder_;
};

const std::vector<Record> kFirstNotes = {
    {"first", "line 1\r\nline 2"},
    {"it's", "第二条\n内容"},
    {"100%", ""},
};

// A run starts from the first notes and, on a larger table, as many more as make the store
// read its rowids a part at a time: from either end, and the middle later.
struct Run {
    unsigned seed = 0;
    int notes = 0;
};

void PrintTo(const Run& run, std::ostream* out) {
    *out << "seed " << run.seed << ", " << run.notes << " notes";
}

std::vector<Record> firstNotes(int count) {
    std::vector<Record> notes = kFirstNotes;
    for (int i = static_cast<int>(notes.size()); i < count; ++i) {
        notes.push_back({"笔记 " + std::to_string(i), "内容 " + std::to_string(i % 97)});
    }
    return notes;
}

class NoteTableModelTest : public testing::TestWithParam<Run> {
protected:
    // Enough steps for every operation to meet every state many times over.
    static constexpr int kSteps = 15000;
    static constexpr int kCheckFileEvery = 500;
    static constexpr std::size_t kStepsShown = 40;

    void SetUp() override {
        std::vector<testsupport::Note> notes;
        for (const Record& record : model.rows()) {
            notes.emplace_back(*record.title, *record.content);
        }
        testsupport::makeNotesFile(path(), notes);
        openStore();
    }

    void openStore() {
        ado.open(path());
        // Syncing every write to the disk would take most of the run on a busy machine; these
        // runs check the cursor, and a refused write fails before any sync.
        ado.exec("PRAGMA synchronous = OFF");
        table1.open();
    }

    void reopenStore(const char* why) {
        openStore();
        model.reopened();
        note(std::string("-- the store opened anew: ") + why);
    }

    std::string path() const { return dir.file("c.mdb"); }

    void step(const Op& op) {
        ++stepsRun;
        const Outcome actual = runOnStore(table1, op);
        const Outcome expected = model.apply(op);
        note(describe(op) + (actual.threw            ? " raised"
                             : returnsValue(op.kind) ? " -> " + shown(actual.value)
                                                     : ""));
        if (actual.threw != expected.threw) {
            ADD_FAILURE() << describe(op)
                          << (expected.threw ? " should raise (" : " should not raise")
                          << (expected.threw ? expected.value + ")" : "") << " but "
                          << (actual.threw ? "raised: " : "returned ") << shown(actual.value);
        } else if (!actual.threw) {
            EXPECT_EQ(actual.value, expected.value) << describe(op);
        } else if (expected.value == kWriteRefused) {
            expectSameRefusal(actual.value);
        }
        expectSameState();
    }

    void note(std::string line) {
        recentSteps.push_back(std::move(line));
        if (recentSteps.size() > kStepsShown) {
            recentSteps.pop_front();
        }
    }

    // Every refused write while the cause lasts fails with the first refusal's message.
    void expectSameRefusal(const std::string& message) {
        if (!firstRefusal) {
            firstRefusal = message;
            EXPECT_NE(message.find(path()), std::string::npos) << message;
        }
        EXPECT_EQ(message, *firstRefusal);
    }

    void expectSameState() {
        try {
            EXPECT_EQ(table1.hasPending(), model.pending().has_value());
            EXPECT_EQ(table1.count(), model.count());
            EXPECT_EQ(table1.position(), model.position());
            EXPECT_EQ(table1.fieldText(0), model.fieldText(0));
            EXPECT_EQ(table1.fieldText(1), model.fieldText(1));
        } catch (const store::StoreError& error) {
            ADD_FAILURE() << "reading the cursor raised: " << error.what();
        }
    }

    // The file holds the model's records, read through SQLite directly and through a fresh
    // store, which opens on the first of them.
    void expectFileMatchesModel() {
        try {
            compareFileWithModel();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "reading the file raised: " << error.what();
        }
    }

    void compareFileWithModel() {
        std::vector<std::vector<Value>> expected;
        for (const Record& record : model.rows()) {
            expected.push_back({record.title, record.content});
        }
        testsupport::SqliteFile file(path());
        EXPECT_EQ(file.query(R"(SELECT "题目", "内容" FROM c ORDER BY rowid)"), expected)
            << "the file read through SQLite";

        store::Database connection;
        store::NoteTable fresh(connection);
        connection.open(path());
        fresh.open();
        ASSERT_EQ(fresh.count(), model.count());
        EXPECT_EQ(fresh.position(), model.count() == 0 ? -1 : 1);
        for (int row = 0; row < model.count(); ++row) {
            fresh.moveTo(row);
            EXPECT_EQ(fresh.fieldText(0), expected[row][0].value_or("")) << "row " << row;
            EXPECT_EQ(fresh.fieldText(1), expected[row][1].value_or("")) << "row " << row;
        }
    }

    std::string whereItFailed() const {
        std::ostringstream out;
        out << "seed " << GetParam().seed << ", step " << stepsRun << "; the last steps:\n";
        for (const std::string& line : recentSteps) {
            out << "  " << line << "\n";
        }
        return out.str();
    }

    // Random steps with the file refusing writes, each settling operation once more with a
    // record pending that must be written, then the file takes writes again and the next
    // settling operation must write that record.
    void runReadOnlyStretch(int steps) {
        {
            testsupport::ReadOnlyFile readOnlyFile(path());
            ReadOnlyFolder readOnlyFolder(dir.path());
            if (!readOnlyFile.effective()) {
                GTEST_SKIP() << "this file system cannot make the file read-only for this user";
            }
            // A file is read-only for the program when it is so at opening: SQLite then opens
            // it read-only and refuses every write, while reads go on as before.
            reopenStore("on the read-only file");
            model.setWritesFail(true);
            firstRefusal.reset();
            note("-- the file refuses writes from here");
            for (int i = 0; i < steps && !HasFailure(); ++i) {
                step(maker.make(model, true));
            }
            if (HasFailure()) {
                return;
            }
            const auto& pending = model.pending();
            if (!pending || !pending->assigned()) {
                step(maker.make(OpKind::Append, model));
                step(maker.setTitle());
            }
            for (const OpKind settling :
                 {OpKind::Post, OpKind::First, OpKind::Next, OpKind::Last, OpKind::MoveTo,
                  OpKind::FindTitle, OpKind::FindContaining, OpKind::Append, OpKind::RemoveAll}) {
                step(maker.make(settling, model));
            }
            if (HasFailure()) {
                return;
            }
            expectFileMatchesModel();
            readOnlyFolder.release();
            readOnlyFile.release();
            note("-- the file takes writes again");
        }
        model.setWritesFail(false);
        const std::vector<OpKind> settling = {OpKind::Post, OpKind::First,     OpKind::Next,
                                              OpKind::Last, OpKind::FindTitle, OpKind::Append};
        step(maker.make(settling[maker.below(static_cast<int>(settling.size()))], model));
        expectFileMatchesModel();
        if (!HasFailure()) {
            reopenStore("without full sync again");
        }
    }

    testsupport::TempDir dir;
    store::Database ado;
    store::NoteTable table1{ado};
    NotesModel model{firstNotes(GetParam().notes)};
    StepMaker maker{GetParam().seed};
    std::deque<std::string> recentSteps;
    int stepsRun = 0;
    std::optional<std::string> firstRefusal;
};

TEST_P(NoteTableModelTest, RandomStepsAgreeWithTheModel) {
    // A title search reads every rowid; opening anew makes the store read them in parts again.
    constexpr int kReopenLargeTableEvery = 25;
    expectSameState();
    for (int i = 1; i <= kSteps; ++i) {
        if (model.count() > kLargeTable && i % kReopenLargeTableEvery == 0) {
            reopenStore("to read the rowids in parts again");
        }
        step(maker.make(model, false));
        if (i % kCheckFileEvery == 0) {
            expectFileMatchesModel();
        }
        if (HasFailure()) {
            FAIL() << whereItFailed();
        }
    }
    expectFileMatchesModel();
    ASSERT_FALSE(HasFailure()) << whereItFailed();
}

// The random run with a stretch every so often in which the file refuses writes (read-only, and
// immutable too for root, who ignores permissions): reads and searches go on, the pending record
// survives every refused settle, and the first settle once the file takes writes writes it.
TEST_P(NoteTableModelTest, ReadOnlyStretchesKeepThePendingRecordUntilItIsWritten) {
    constexpr int kStretchEvery = 500;
    constexpr int kStretchSteps = 80;
    for (int i = 1; i <= kSteps; ++i) {
        if (i % kStretchEvery == 0) {
            runReadOnlyStretch(kStretchSteps);
            if (IsSkipped()) {
                return;
            }
        } else {
            step(maker.make(model, false));
        }
        if (HasFailure()) {
            FAIL() << whereItFailed();
        }
    }
    expectFileMatchesModel();
    ASSERT_FALSE(HasFailure()) << whereItFailed();
}

INSTANTIATE_TEST_SUITE_P(Seeds, NoteTableModelTest,
                         testing::Values(Run{1, 3}, Run{2, 3}, Run{3, 3}, Run{4, 3},
                                         Run{20240611, 3}, Run{5, 3000}, Run{6, 3000}),
                         [](const testing::TestParamInfo<Run>& run) {
                             return "Seed" + std::to_string(run.param.seed) + "With" +
                                    std::to_string(run.param.notes) + "Notes";
                         });

}  // namespace
