#include "writepaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Unit1.h"
#include "add.h"
#include "filebytes.h"
#include "folder.h"
#include "importerror.h"
#include "importtool.h"
#include "interruptwatch.h"
#include "notesfilewriter.h"
#include "notetable.h"
#include "readable.h"
#include "sqliteshell.h"
#include "userinput.h"
#include "windowtexts.h"
#include "writesteps.h"

namespace faultmatrix {

namespace {

using namespace Qt::StringLiterals;
using testing::AnyOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testsupport::SqliteFile;
using Kind = testsupport::ScriptedDialogs::Kind;

constexpr int kStartingNotes = 30;

namespace texts = testsupport::texts;
const QString kAdded = QString::fromUtf8(texts::kAdded);
const QString kModified = QString::fromUtf8(texts::kModified);
const QString kSavedAsNew = QString::fromUtf8(texts::kSavedAsNew);
const QString kWriteFailed = QString::fromUtf8(texts::kWriteFailed);
const QString kDeleted = QString::fromUtf8(texts::kDeleted);
const QString kAllDeleted = QString::fromUtf8(texts::kAllDeleted);
const QString kAskDeleteAll = QString::fromUtf8(texts::kAskDeleteAll);

const char* const kCounterParts = R"sql(
SELECT count(*) FROM sqlite_schema
WHERE (type = 'table' AND name = 'c_count')
   OR (type = 'trigger' AND name IN ('c_count_insert', 'c_count_delete')))sql";

// Long enough to need overflow pages: the database file grows with it, so a full disk meets
// the database file as well as the journal.
QString longContent(const QString& line) {
    QStringList lines;
    for (int i = 1; i <= 300; ++i) {
        lines.append(u"%1 第%2行"_s.arg(line).arg(i));
    }
    return lines.join(u'\n');
}

const QString kModifiedTitle = u"改过的笔记"_s;
const QString kModifiedContent = longContent(u"改过的内容"_s);
const QString kKeptTitle = u"另存的笔记"_s;
const QString kKeptContent = longContent(u"别的程序删掉之后另存的内容"_s);

Entry message(const QString& text) {
    return {Kind::Message, text};
}

Entry confirm(const QString& text) {
    return {Kind::Confirm, text};
}

// The editor's failure message, alone or naming a cause that a failing disk or lock gives;
// never the write-protected file's, which no fault here makes.
bool isWriteFailure(const Entry& box) {
    if (box.kind != Kind::Message) {
        return false;
    }
    if (box.text == kWriteFailed) {
        return true;
    }
    for (const char* cause :
         {texts::kBecauseBusy, texts::kBecauseDiskFull, texts::kBecauseDiskError}) {
        if (box.text == QString::fromStdString(texts::writeFailedBecause(cause))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<Note> startingNotes() {
    std::vector<Note> notes;
    for (int i = 1; i <= kStartingNotes; ++i) {
        const std::string number = std::to_string(i);
        notes.emplace_back("笔记" + number, "第" + number + "条笔记\r\n" +
                                                std::string(120, static_cast<char>('a' + i % 26)));
    }
    return notes;
}

QString addedTitle() {
    return u"新的笔记"_s;
}

QString addedContent() {
    static const QString content = longContent(u"新笔记的内容"_s);
    return content;
}

QString countLineFor(int count) {
    return QString::fromStdString(texts::countLine(count));
}

std::vector<Entry> boxesSince(const RunningProgram& program, std::size_t first) {
    const std::vector<Entry>& shown = program.dialogs.shown();
    std::vector<Entry> boxes;
    std::copy_if(shown.begin() + static_cast<std::ptrdiff_t>(first), shown.end(),
                 std::back_inserter(boxes),
                 [](const Entry& box) { return box != diskErrorAfterWriteWarning(); });
    return boxes;
}

Entry diskErrorAfterWriteWarning() {
    return {Kind::Message, QString::fromUtf8(texts::kDiskErrorAfterWrite)};
}

void expectWindowsShowStore(const RunningProgram& program) {
    store::NoteTable& notes = program.main().notes();
    if (!notes.isOpen()) {
        EXPECT_EQ(program.grid().model()->rowCount(), 0) << "a store that is not open has no rows";
        return;
    }
    // A new note the file refused is shown, and marked, as a row after the last.
    const bool pendingRow = notes.showsPendingRow();
    EXPECT_EQ(program.grid().model()->rowCount(), notes.count() + (pendingRow ? 1 : 0))
        << "the grid's rows against the store's count";
    EXPECT_EQ(program.grid().currentIndex().row(), pendingRow ? notes.count() : notes.currentRow())
        << "the grid's current row against the store's cursor";
}

void expectFailureNamingTheFile(const WriteRun& run, const std::vector<Entry>& boxes) {
    ASSERT_THAT(boxes, ElementsAre(testing::Field(&Entry::kind, Kind::Error)));
    EXPECT_THAT(boxes.front().text.toStdString(), HasSubstr(run.databasePath()))
        << "the error box does not name the file";
}

// ---- the files the writes start from

void makeStartingFile(const std::string& path) {
    testsupport::makeNotesFile(path, startingNotes());
}

namespace {

void makeFileWithoutCounter(const std::string& path) {
    testsupport::makeNotesFileWithoutCounter(path, startingNotes());
}

// The starting notes in a table whose constraints name conflict clauses: a write that met them
// would delete another note (REPLACE) or be dropped (IGNORE). The matrix's writes meet none.
void makeFileWithConflictClauses(const std::string& path) {
    SqliteFile file(path);
    file.exec(R"(CREATE TABLE c ("题目" VARCHAR(50) UNIQUE ON CONFLICT REPLACE, )"
              R"("内容" TEXT UNIQUE ON CONFLICT IGNORE))");
    file.exec("BEGIN");
    for (const Note& note : startingNotes()) {
        file.insert(note);
    }
    file.exec("COMMIT");
}

// The starting file, put in WAL mode by SQLite's shell, which leaves it so.
void makeWalFile(const std::string& path) {
    makeStartingFile(path);
    reliability::SqliteShell(path).run(
        ".output /dev/null\nPRAGMA journal_mode = WAL;\n.output stdout");
}

// ---- the writes

// Done: its message, the editor gone and the main window back with the new count. Failed: the
// failure message over the editor, which keeps its text; the note stays pending in the store.
Told confirmEditor(WriteRun& run, const QString& doneMessage, bool addsANote) {
    RunningProgram& program = *run.program;
    store::NoteTable& notes = program.main().notes();
    const std::size_t boxesBefore = program.dialogs.shown().size();
    const QString countLineBefore = program.countLine();
    const QString title = program.titleBox().text();
    const QString content = program.contentBox().toPlainText();

    testsupport::click(program.inEditor("BitBtn1"));
    QCoreApplication::processEvents();

    expectWindowsShowStore(program);
    const std::vector<Entry> boxes = boxesSince(program, boxesBefore);
    if (boxes == std::vector<Entry>{message(doneMessage)}) {
        EXPECT_FALSE(program.editor().isVisible());
        EXPECT_TRUE(program.main().isVisible());
        EXPECT_FALSE(notes.hasPending());
        EXPECT_EQ(program.countLine(), countLineFor(notes.count()));
        return Told::Done;
    }
    EXPECT_THAT(boxes, ElementsAre(testing::Truly(isWriteFailure)));
    EXPECT_TRUE(program.editor().isVisible()) << "the editor closed after a failed write";
    EXPECT_FALSE(program.main().isVisible());
    EXPECT_EQ(program.titleBox().text(), title);
    EXPECT_EQ(program.contentBox().toPlainText(), content);
    EXPECT_TRUE(notes.hasPending()) << "the note is no longer pending after a failed write";
    EXPECT_EQ(notes.pendingIsNew(), addsANote);
    EXPECT_EQ(program.countLine(), countLineBefore);
    return Told::Failed;
}

}  // namespace

Told confirmAdd(WriteRun& run) {
    return confirmEditor(run, kAdded, true);
}

// The add, then the program ends: its last connection to the file checkpoints the WAL into it.
Told confirmAddThenQuit(WriteRun& run) {
    const Told told = confirmAdd(run);
    run.program.reset();
    return told;
}

Told confirmModify(WriteRun& run) {
    return confirmEditor(run, kModified, false);
}

namespace {

// A modify of a note the file no longer holds: done, it is kept as a note of its own.
Told confirmModifyOfAGoneNote(WriteRun& run) {
    return confirmEditor(run, kSavedAsNew, false);
}

// A delete command answered Yes. Done: the question, then the message, and the new count.
// Failed: silence after the question (or before it, when the title could not be read), the
// notes and the count as they were.
Told deleteAnsweringYes(WriteRun& run, const char* button, const QString& question,
                        const QString& doneMessage) {
    RunningProgram& program = *run.program;
    store::NoteTable& notes = program.main().notes();
    const std::size_t boxesBefore = program.dialogs.shown().size();
    const QString countLineBefore = program.countLine();
    const int countBefore = notes.count();

    program.dialogs.answerNext(true);
    testsupport::click(program.inMain(button));
    program.dialogs.forgetAnswers();
    QCoreApplication::processEvents();

    expectWindowsShowStore(program);
    const std::vector<Entry> boxes = boxesSince(program, boxesBefore);
    if (boxes == std::vector<Entry>{confirm(question), message(doneMessage)}) {
        EXPECT_EQ(program.countLine(), countLineFor(notes.count()));
        return Told::Done;
    }
    EXPECT_THAT(boxes, AnyOf(IsEmpty(), ElementsAre(confirm(question))));
    EXPECT_EQ(notes.count(), countBefore);
    EXPECT_EQ(program.countLine(), countLineBefore);
    return Told::Failed;
}

Told deleteTarget(WriteRun& run) {
    const QString title = QString::fromStdString(startingNotes()[kTargetRow].first);
    return deleteAnsweringYes(
        run, "btndel", QString::fromStdString(texts::askDelete(title.toStdString())), kDeleted);
}

}  // namespace

Told deleteAll(WriteRun& run) {
    return deleteAnsweringYes(run, "btndelall", kAskDeleteAll, kAllDeleted);
}

// The program starting over the file, which makes the counter the file lacks. Done: it opened,
// with the counter or counting the notes. Failed: an error box naming the file, and the
// windows empty; only a file that cannot be read may fail so, and a full disk leaves the file
// readable.
Told startProgram(WriteRun& run) {
    run.program.reset();
    run.program.emplace(run.folder);
    RunningProgram& program = *run.program;
    store::NoteTable& notes = program.main().notes();
    expectWindowsShowStore(program);
    if (notes.isOpen()) {
        EXPECT_THAT(program.dialogs.shown(), IsEmpty());
        EXPECT_EQ(program.countLine(), countLineFor(notes.count()));
        return Told::Done;
    }
    EXPECT_NE(run.fault, Fault::DiskFull) << "a file that a full disk leaves readable must open";
    expectFailureNamingTheFile(run, program.dialogs.shown());
    return Told::Failed;
}

// ---- the steps before the writes

void openForAdd(WriteRun& run) {
    run.ensureProgram().openEditor(EditorMode::Add, addedTitle(), addedContent());
}

void openTargetForModify(WriteRun& run) {
    RunningProgram& program = run.ensureProgram();
    program.clickRow(kTargetRow);
    program.openEditor(EditorMode::Modify, kModifiedTitle, kModifiedContent);
}

namespace {

void standOnTarget(WriteRun& run) {
    run.ensureProgram().clickRow(kTargetRow);
}

}  // namespace

void startIfNotRunning(WriteRun& run) {
    run.ensureProgram();
}

void nothingBefore(WriteRun& /*run*/) {}

namespace {

// The last note, so that kept as a new note, or added again after a power cut, it takes the
// same place.
void openLastThenOtherProgramDeletesIt(WriteRun& run) {
    RunningProgram& program = run.ensureProgram();
    program.goToLastNote();
    program.openEditor(EditorMode::Modify, kKeptTitle, kKeptContent);
    // Its folder synced too, so that a power cut leaves the delete as the state before the write.
    SqliteFile(run.databasePath())
        .exec("PRAGMA synchronous = EXTRA; DELETE FROM c WHERE rowid = (SELECT max(rowid) FROM c)");
}

// The editor open on a new note, then another notes file's bytes written over c.mdb in place,
// as `cp other.mdb c.mdb` does: the same file on the disk, holding another file's notes. The
// program's own writes are all on the disk by then, so its cache holds nothing to lose.
const std::vector<Note> kCopiedNotes = {{"复制来的一", "一"}, {"复制来的二", "二"}};

void openForAddThenCopyOver(WriteRun& run) {
    openForAdd(run);
    const std::string other = (run.folder / "other.mdb").string();
    testsupport::makeNotesFile(other, kCopiedNotes);
    const std::string bytes = testsupport::fileBytes(other).value_or("");
    // With the same change counter SQLite takes the copy for the file it has cached.
    EXPECT_EQ(bytes.substr(24, 4),
              testsupport::fileBytes(run.databasePath()).value_or("").substr(24, 4))
        << "the two files' change counters differ: SQLite would see the copy itself";
    std::ofstream(run.databasePath(), std::ios::binary | std::ios::trunc) << bytes;
    std::filesystem::remove(other);
}

// The first confirm finds another file at the path and says so, writing nothing; the user
// confirms again and the note goes into the file now shown. Done: "添加成功!" and the editor
// gone. Failed: a failure message, or the copy could not be opened when it was found; the
// editor keeps its text.
Told confirmAddOverACopy(WriteRun& run) {
    RunningProgram& program = *run.program;
    const QString title = program.titleBox().text();
    const QString content = program.contentBox().toPlainText();
    const auto confirmOnce = [&] {
        const std::size_t boxesBefore = program.dialogs.shown().size();
        testsupport::click(program.inEditor("BitBtn1"));
        QCoreApplication::processEvents();
        return boxesSince(program, boxesBefore);
    };
    const auto told = [](const Entry& box, const char* words) {
        return box.text.contains(QString::fromUtf8(words));
    };
    std::vector<Entry> boxes = confirmOnce();
    if (boxes.size() == 1 && told(boxes.front(), "主窗口现在显示的是新的文件")) {
        EXPECT_TRUE(program.editor().isVisible());
        boxes = confirmOnce();
    }
    if (boxes == std::vector<Entry>{message(kAdded)}) {
        EXPECT_FALSE(program.editor().isVisible());
        EXPECT_TRUE(program.main().isVisible());
        return Told::Done;
    }
    EXPECT_THAT(boxes, ElementsAre(testing::AnyOf(testing::Truly(isWriteFailure),
                                                  testing::Truly([&](const Entry& box) {
                                                      return told(box, "新的文件现在无法打开");
                                                  }))));
    EXPECT_TRUE(program.editor().isVisible()) << "the editor closed after a failed write";
    EXPECT_EQ(program.titleBox().text(), title);
    EXPECT_EQ(program.contentBox().toPlainText(), content);
    return Told::Failed;
}

// After the power cut the note is gone, deleted by the other program: the user writes it
// again as a new one.
Told addKeptNoteAgain(WriteRun& run) {
    run.ensureProgram().openEditor(EditorMode::Add, kKeptTitle, kKeptContent);
    return confirmAdd(run);
}

// Started again after an add it was told had failed, the user looks at the list first: a
// commit whose WAL could not be synced is in the WAL all the same, and the next program to
// open the file reads it from there. Only a note the list lacks is added again.
Told addAgainUnlessListed(WriteRun& run) {
    RunningProgram& program = run.ensureProgram();
    const QAbstractItemModel& rows = *program.grid().model();
    const int titleColumn = program.main().notes().titleField();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.index(row, titleColumn).data().toString() == addedTitle()) {
            run.program.reset();
            return Told::Done;
        }
    }
    openForAdd(run);
    return confirmAddThenQuit(run);
}

// ---- import-jet's writer, which makes a new notes file and starts no program

const std::vector<Note> kImportedNotes = {
    {"导入的一", "第一条\r\n两行"}, {"导入的二", std::string(3000, 'x')}, {"导入的三", "三"}};

void noFile(const std::string& /*path*/) {}

// The hidden files the writer makes beside its target while it writes.
std::vector<std::string> leftBeside(const std::filesystem::path& folder) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".c.mdb.import-")) {
            left.push_back(name);
        }
    }
    std::sort(left.begin(), left.end());
    return left;
}

// Done: the target is there. Failed: an error naming the problem, and neither the target nor
// the writer's hidden file is left.
Told importNotes(WriteRun& run) {
    try {
        importjet::NotesFileWriter writer(run.databasePath());
        writer.createTable({{"题目", "VARCHAR(50)"}, {"内容", "TEXT"}});
        for (const Note& note : kImportedNotes) {
            writer.insert({note.first, note.second});
        }
        writer.finish();
    } catch (const importjet::ImportError& failure) {
        EXPECT_THAT(failure.what(), HasSubstr(run.databasePath()));
        EXPECT_FALSE(std::filesystem::exists(run.databasePath())) << "a target was left";
        EXPECT_THAT(leftBeside(run.folder), IsEmpty());
        return Told::Failed;
    }
    EXPECT_THAT(leftBeside(run.folder), IsEmpty());
    return std::filesystem::exists(run.databasePath()) ? Told::Done : Told::Failed;
}

// ---- import-jet itself on a Jet file, from its arguments to its exit status

const std::string kJetFile = std::string(JET_FIXTURES) + "/dates-jet4.mdb";
constexpr const char* kJetTable = "DateTest";
constexpr const char* kJetCopied = "中的表 DateTest 的 6 条记录复制到";

// The tool's rename and folder sync, through the fault VFS: counted, failed, and undone by a
// power cut as SQLite's own folder changes are.
class FolderThroughVfs final : public importjet::Folder {
public:
    explicit FolderThroughVfs(testsupport::FaultVfs& vfs) : vfs_(vfs) {}
    int renameNoReplace(const std::string& from, const std::string& to) const override {
        return vfs_.renameNoReplace(from, to);
    }
    int sync(const std::string& folder) const override { return vfs_.syncFolder(folder); }

private:
    testsupport::FaultVfs& vfs_;
};

int runTool(const WriteRun& run, std::ostringstream& out, std::ostringstream& err) {
    const std::vector<std::string> words = {kJetFile,    run.databasePath(), "--table",
                                            kJetTable,   "--title",          "ShortTextCol",
                                            "--content", "LongTextCol"};
    try {
        if (run.vfs != nullptr) {
            return importjet::runImportJet(words, out, err, FolderThroughVfs(*run.vfs));
        }
        return importjet::runImportJet(words, out, err, importjet::systemFolder());
    } catch (const importjet::Interrupted& interrupted) {
        ADD_FAILURE() << "import-jet was interrupted by signal " << interrupted.signal;
        return 1;
    }
}

// What import-jet says of a target it could not make last and could not move away either.
constexpr const char* kTargetLeft = "请删除它，再导入一次";

// Done: exit status 0, the records counted, the target there. Failed: status 1 and an error
// naming the target, which is not there unless the error says it was left. Either way no
// hidden file of its own is left (one a power cut left from before may be).
Told importJetFile(WriteRun& run) {
    const std::vector<std::string> before = leftBeside(run.folder);
    std::ostringstream out;
    std::ostringstream err;
    const int status = runTool(run, out, err);
    EXPECT_EQ(leftBeside(run.folder), before) << "import-jet left a hidden file";
    if (status == 0) {
        EXPECT_THAT(out.str(), HasSubstr(kJetCopied));
        EXPECT_TRUE(std::filesystem::exists(run.databasePath())) << "done, but no target";
        return Told::Done;
    }
    EXPECT_EQ(status, 1) << err.str();
    EXPECT_THAT(err.str(), HasSubstr(run.databasePath()));
    if (std::filesystem::exists(run.databasePath())) {
        EXPECT_THAT(err.str(), HasSubstr(kTargetLeft)) << "a failed import left a target unsaid";
    }
    return Told::Failed;
}

// Told the import failed, the user runs it again, having removed the target first when the
// tool said to.
Told importJetFileAgain(WriteRun& run) {
    if (std::filesystem::exists(run.databasePath())) {
        std::filesystem::remove(run.databasePath());
    }
    return importJetFile(run);
}

}  // namespace

RunningProgram& WriteRun::ensureProgram() {
    if (!program) {
        program.emplace(folder);
    }
    return *program;
}

FileState readFileState(const std::string& path) {
    if (!std::filesystem::exists(path)) {
        return {false, {}, std::nullopt};
    }
    SqliteFile file(path);
    FileState state{true, {}, std::nullopt};
    const std::string noteFields =
        file.query(R"(SELECT count(*) FROM pragma_table_info('c') WHERE name IN ('题目', '内容'))")
            .at(0)
            .at(0)
            .value_or("");
    if (noteFields == "2") {
        state.notes = file.notes();
    } else {
        for (const auto& row : file.query("SELECT * FROM c ORDER BY rowid")) {
            std::string rest;
            for (std::size_t i = 1; i < row.size(); ++i) {
                rest += (i == 1 ? "" : "|") + row[i].value_or("NULL");
            }
            state.notes.emplace_back(row.at(0).value_or("NULL"), rest);
        }
    }
    const std::string parts = file.query(kCounterParts).at(0).at(0).value_or("");
    if (parts == "0") {
        return state;
    }
    state.counter = FileState::kBrokenCounter;
    const auto counter = file.query("SELECT n FROM c_count WHERE typeof(n) = 'integer'");
    if (parts == "3" && counter.size() == 1) {
        state.counter = std::stoll(counter[0][0].value_or("-1"));
    }
    return state;
}

std::string integrityOf(const std::string& path) {
    if (!std::filesystem::exists(path)) {
        return "ok";
    }
    std::string found;
    for (const auto& row : SqliteFile(path).query("PRAGMA integrity_check")) {
        found += (found.empty() ? "" : "; ") + row.at(0).value_or("NULL");
    }
    return found;
}

void PrintTo(const FileState& state, std::ostream* out) {
    if (!state.exists) {
        *out << "no file";
        return;
    }
    *out << state.notes.size() << " notes (";
    for (const Note& note : state.notes) {
        *out << note.first << " [" << note.second.size() << " bytes] ";
    }
    *out << "), counter ";
    if (!state.counter) {
        *out << "absent";
    } else if (*state.counter == FileState::kBrokenCounter) {
        *out << "broken";
    } else {
        *out << *state.counter;
    }
}

void PrintTo(Told told, std::ostream* out) {
    *out << (told == Told::Done ? "done" : "failed");
}

// A write on a large file costs some tenths of a second at each failure point: a few dozen of
// its thousands of operations, evenly spread, meet its every stage.
constexpr int kLargeFilePoints = 40;
// Stopping delete-all halfway costs twice that: half the slowed deletes, then their rollback.
constexpr int kStoppedDeleteAllPoints = 20;
// A modify of a note of megabytes, which the program reads again at each point.
constexpr int kNoteOfMegabytesPoints = 20;
// A file of some hundreds of notes, at a few hundredths of a second a point.
constexpr int kHundredsOfNotesPoints = 60;

const std::vector<WritePath>& writePaths() {
    static const std::vector<WritePath> paths = {
        {"add", makeStartingFile, openForAdd, confirmAdd, nullptr, true},
        {"modify", makeStartingFile, openTargetForModify, confirmModify, nullptr, true},
        {"delete", makeStartingFile, standOnTarget, deleteTarget, nullptr, true},
        {"deleteAll", makeStartingFile, startIfNotRunning, deleteAll, nullptr, true},
        {"counterCreation", makeFileWithoutCounter, nothingBefore, startProgram, nullptr, false},
        {"addOverACopyInPlace", makeStartingFile, openForAddThenCopyOver, confirmAddOverACopy,
         nullptr, true},
        {"keptAsNewNote", makeStartingFile, openLastThenOtherProgramDeletesIt,
         confirmModifyOfAGoneNote, addKeptNoteAgain, true},
        {"importJet", noFile, nothingBefore, importNotes, nullptr, true},
        {"addInWalFile", makeWalFile, openForAdd, confirmAddThenQuit, addAgainUnlessListed, true},
        {"addUnderConflictClauses", makeFileWithConflictClauses, openForAdd, confirmAdd, nullptr,
         true},
        {"modifyUnderConflictClauses", makeFileWithConflictClauses, openTargetForModify,
         confirmModify, nullptr, true},
        {"importJetTool", noFile, nothingBefore, importJetFile, importJetFileAgain, true},
        // A record the file refused, pending in the main window: settled by the user's next
        // move, or dropped.
        {"settleByClickOnRow", makeStartingFile, refusedAddBackInMain, settleByClickOnRow, addAgain,
         true},
        {"settleByDownKey", makeStartingFile, refusedModifyBackInMain, settleByDownKey, modifyAgain,
         true},
        {"settleBySearch", makeStartingFile, refusedAddBackInMain, settleBySearch, addAgain, true},
        {"dropByEsc", makeStartingFile, refusedAddBackInMain, dropByEsc, startProgram, false,
         false},
        // A large file, and a counter found wrong as the rows are read.
        {"deleteAllOfALargeFile", makeLargeFile, startIfNotRunning, deleteAll, nullptr, true, true,
         kLargeFilePoints},
        {"deleteAllRowByRow", makeLargeFileWithATriggerOfItsOwn, startIfNotRunning, deleteAll,
         nullptr, true, true, kLargeFilePoints},
        {"deleteAllStoppedHalfway", makeLargeFileWithSlowDeletes, startWithProgressAtOnce,
         deleteAllStoppedHalfway, nullptr, false, false, kStoppedDeleteAllPoints},
        {"firstCountOfALargeFile", makeLargeFileWithoutCounter, nothingBefore, startProgram,
         nullptr, false, true, kLargeFilePoints},
        {"counterMendedWhileReading", makeFileWithCounterTooLow, nothingBefore,
         startAndGoToLastNote, nullptr, false, true, kHundredsOfNotesPoints},
        {"modifyANoteOfMegabytes", makeFileWithANoteOfMegabytes, openNoteOfMegabytesForModify,
         confirmModify, nullptr, true, true, kNoteOfMegabytesPoints},
        // A file as another program or the system left it.
        {"counterMendedOnOpening", makeSmallFileWithCounterTooLow, nothingBefore, startProgram,
         nullptr, false},
        {"hotJournalOfAnotherProgram", makeStartingFile, nothingBefore,
         startAfterAnotherProgramDiedMidWrite, nullptr, false, false, 0, true},
        {"writableSinceTheStart", makeStartingFile, startWriteProtectedThenMakeWritable, confirmAdd,
         nullptr, true, true, 0, false, true},
    };
    return paths;
}

}  // namespace faultmatrix
