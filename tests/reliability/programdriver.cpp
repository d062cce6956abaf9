// Plays a user of the real program until it is killed, for the crash test.
//   programdriver FOLDER SEED KIND
// Stands up the program's windows over FOLDER/c.mdb as the program's entry does, on the
// offscreen platform, and makes the steps of the workload drawn from SEED whose last one is of
// KIND (programworkload.h), each through the windows: clicks, keys and pastes as the window
// system delivers them. Prints "ready" once the main window is up, "begin N" (from 0) just
// before the input that makes step N write, and "done N" as soon as the windows have told the
// user that step N was done, never before; then waits to be killed. Ends with 1 after
// "failed N: WHY" when a step does not go as it must.
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTableView>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "database.h"
#include "dialogs.h"
#include "lockingprogram.h"
#include "notetable.h"
#include "programworkload.h"
#include "report.h"
#include "runningprogram.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using faultmatrix::RunningProgram;
using reliability::ProgramStep;
using Kind = ProgramStep::Kind;
using EditorMode = RunningProgram::EditorMode;
namespace texts = testsupport::texts;

// How long the program waits for the other program's lock before it refuses the add: the
// other program never lets go meanwhile.
constexpr int kRefusalWaitMs = 20;

using reliability::report;

class User {
public:
    explicit User(const std::filesystem::path& folder) : program_(folder) {}

    bool opened() const { return program_.main().notes().isOpen(); }

    // Makes the step; none when it went as it must, else what went otherwise.
    std::optional<std::string> make(const ProgramStep& step, int index);

private:
    std::optional<std::string> add(const ProgramStep& step, int index);
    std::optional<std::string> modify(const ProgramStep& step, int index);
    std::optional<std::string> settle(const ProgramStep& step, int index);
    std::optional<std::string> remove(const ProgramStep& step, int index);
    std::optional<std::string> removeAll(int index);
    std::optional<std::string> search(int index);

    // The input that makes the write, after "begin"; none when the windows then showed the
    // message that says it was done, and no other box.
    std::optional<std::string> writeTold(int index, QWidget& control, const char* done);
    // A click on the row, after Ctrl+Home when the grid has scrolled it out of view.
    void standOn(int row);
    QString titleAt(int row) const;

    RunningProgram program_;
};

std::optional<std::string> User::make(const ProgramStep& step, int index) {
    switch (step.kind) {
        case Kind::Add:
            return add(step, index);
        case Kind::Modify:
            return modify(step, index);
        case Kind::Settle:
            return settle(step, index);
        case Kind::Delete:
            return remove(step, index);
        case Kind::DeleteAll:
            return removeAll(index);
        case Kind::Search:
            return search(index);
    }
    return "no such step";
}

std::optional<std::string> User::writeTold(int index, QWidget& control, const char* done) {
    const std::size_t before = program_.dialogs.shown().size();
    report("begin " + std::to_string(index));
    testsupport::click(control);
    const auto& shown = program_.dialogs.shown();
    if (shown.size() <= before || shown.back().text != QString::fromUtf8(done)) {
        return "the windows did not say \"" + std::string(done) + "\"";
    }
    return std::nullopt;
}

void User::standOn(int row) {
    const QTableView& grid = program_.grid();
    const QRect cell = grid.visualRect(grid.model()->index(row, 0));
    if (!grid.viewport()->rect().contains(cell)) {
        program_.pressInGrid(Qt::Key_Home, Qt::ControlModifier);
    }
    program_.clickRow(row);
}

QString User::titleAt(int row) const {
    return program_.grid().model()->index(row, 0).data().toString();
}

std::optional<std::string> User::add(const ProgramStep& step, int index) {
    program_.openEditor(EditorMode::Add, QString::fromStdString(step.title),
                        QString::fromStdString(step.content));
    return writeTold(index, program_.inEditor("BitBtn1"), texts::kAdded);
}

std::optional<std::string> User::modify(const ProgramStep& step, int index) {
    standOn(step.row);
    program_.openEditor(EditorMode::Modify, titleAt(step.row),
                        QString::fromStdString(step.content));
    return writeTold(index, program_.inEditor("BitBtn1"), texts::kModified);
}

std::optional<std::string> User::remove(const ProgramStep& step, int index) {
    standOn(step.row);
    program_.dialogs.answerNext(true);
    return writeTold(index, program_.inMain("btndel"), texts::kDeleted);
}

std::optional<std::string> User::removeAll(int index) {
    program_.dialogs.answerNext(true);
    return writeTold(index, program_.inMain("btndelall"), texts::kAllDeleted);
}

std::optional<std::string> User::search(int index) {
    program_.openSearch(RunningProgram::SearchIn::Content,
                        QString::fromLatin1(reliability::ProgramWorkload::kAbsentWord));
    return writeTold(index, program_.inSearch("SpeedButton1"), texts::kNotFoundFromFirst);
}

// The add is refused while another program holds the file; the user leaves the editor by 取消
// and clicks the first row, which writes the note. Done once the grid shows it written: a row
// of its own, no longer the refused one after the last.
std::optional<std::string> User::settle(const ProgramStep& step, int index) {
    program_.openEditor(EditorMode::Add, QString::fromStdString(step.title),
                        QString::fromStdString(step.content));
    store::NoteTable& notes = program_.main().notes();
    {
        const reliability::LockingProgram other(notes.database().path());
        if (!other.locked()) {
            return "the other program did not take the file";
        }
        const store::Database::WaitLimit refusal(notes.database(), kRefusalWaitMs);
        testsupport::click(program_.inEditor("BitBtn1"));
    }
    if (!notes.pendingIsNew()) {
        return "the add was not refused";
    }
    program_.cancelEditor();
    const int written = notes.count() + 1;
    const std::size_t before = program_.dialogs.shown().size();
    report("begin " + std::to_string(index));
    program_.clickRow(0);
    if (program_.dialogs.shown().size() != before || notes.hasPending() ||
        notes.count() != written || program_.grid().model()->rowCount() != written) {
        return "the grid does not show the note the click wrote";
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::cerr << "usage: programdriver FOLDER SEED KIND\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf16(platform::kApplicationTitle));
    std::optional<Kind> last;
    for (const Kind kind :
         {Kind::Add, Kind::Modify, Kind::Settle, Kind::Delete, Kind::DeleteAll, Kind::Search}) {
        if (std::string(argv[3]) == reliability::nameOf(kind)) {
            last = kind;
        }
    }
    if (!last) {
        std::cerr << "programdriver: no step " << argv[3] << "\n";
        return 2;
    }
    const reliability::ProgramWorkload workload(static_cast<std::uint32_t>(std::stoul(argv[2])),
                                                *last);
    User user(argv[1]);
    if (!user.opened()) {
        report("failed: the program did not open the file");
        return 1;
    }
    report("ready");
    const std::vector<ProgramStep>& steps = workload.steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int index = static_cast<int>(i);
        if (const std::optional<std::string> failure = user.make(steps[i], index)) {
            report("failed " + std::to_string(index) + ": " + *failure);
            return 1;
        }
        report("done " + std::to_string(index));
    }
    // The kill may come after the last step too: the program runs on, as a user leaves it.
    return QApplication::exec();
}
