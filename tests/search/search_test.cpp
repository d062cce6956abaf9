// The search window: finding from the first note and the next note by title or content,
// the messages and the greyed keyword box, what a failing store shows, the keys, and the
// window itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "Unit1.h"
#include "find.h"
#include "programwindows.h"
#include "readable.h"
#include "readonly.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testsupport::click;
using testsupport::Note;
using testsupport::pressKey;
using testsupport::PrintTo;
using testsupport::ProgramWindows;
using testsupport::retype;
using testsupport::typeKeys;
using Entry = testsupport::ScriptedDialogs::Entry;
using namespace testsupport::texts;

// Looks a child up by its object name and by type, so a control that is there under the right name
// but of another class throws just as a missing one does. The exception fails the test with the
// name in its text, where a null pointer would crash it. The window keeps ownership of what is
// returned.
template <typename Control>
Control& control(QWidget& window, const char* name) {
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::runtime_error(std::string("the search window has no control ") + name);
    }
    return *found;
}

// What was on screen while a box was up.
struct Seen {
    QString text;
    // False while a search is under way: the box is greyed until the search and its message are
    // over.
    bool keywordBoxEnabled;
    // The row in the notes table at the moment the box was up, -1 when no note is current.
    int currentRow;

    // Compares the text, the box's state and the row together, so one matcher over a list of Seen
    // checks all three for each box.
    friend bool operator==(const Seen&, const Seen&) = default;
    // googletest finds this by argument-dependent lookup and uses it in failure messages. Without
    // it a mismatch would be printed as the raw bytes of the struct.
    friend void PrintTo(const Seen& seen, std::ostream* out) {
        *out << "{\"" << seen.text.toStdString() << "\", keyword box "
             << (seen.keywordBoxEnabled ? "enabled" : "disabled") << ", row " << seen.currentRow
             << "}";
    }
};

// The search window, opened by a click on 查找, with its controls at hand, recording what each
// box saw.
class SearchWindow {
public:
    // The controls are looked up before the window is opened, which works because the program has
    // its search window from the start, hidden. Members are initialised in the order they are
    // declared, so the references and the empty list are ready when the body hands out a callback
    // that uses them.
    explicit SearchWindow(ProgramWindows& program)
        : che1(control<QRadioButton>(program.search(), "che1")),
          che2(control<QRadioButton>(program.search(), "che2")),
          Edit1(control<QLineEdit>(program.search(), "Edit1")),
          SpeedButton1(control<QToolButton>(program.search(), "SpeedButton1")),
          SpeedButton2(control<QToolButton>(program.search(), "SpeedButton2")),
          program_(program) {
        // Runs while a box is on screen and reads the live state at that moment. Checking after
        // the click would be too late, since the keyword box is enabled again by then. It is set
        // before the window opens, so a box shown by the opening itself would be recorded too.
        program.dialogs.onShow([this](const Entry& entry) {
            seen_.push_back({entry.text, Edit1.isEnabled(), currentRow()});
        });
        program.openSearch();
    }
    // The callback holds a pointer to this object, and the program lives longer because the tests
    // declare it first. Clearing the callback keeps a later box from writing into a destroyed
    // list.
    ~SearchWindow() { program_.dialogs.onShow({}); }
    // A copy would share the program while the callback went on recording into the original, and
    // the first of the two destroyed would switch the recording off for both.
    SearchWindow(const SearchWindow&) = delete;
    SearchWindow& operator=(const SearchWindow&) = delete;

    // What the boxes saw since the last call.
    std::vector<Seen> takeSeen() { return std::exchange(seen_, {}); }
    int currentRow() const { return program_.main().notes().currentRow(); }

    QRadioButton& che1;
    QRadioButton& che2;
    QLineEdit& Edit1;
    QToolButton& SpeedButton1;
    QToolButton& SpeedButton2;

private:
    ProgramWindows& program_;
    std::vector<Seen> seen_;
};

// ---------------------------------------------------------------------------------------
// The searches: which note ends current, and which message is shown.

enum class Button { FromFirst, Next };
// Chooses the option button the test clicks: che1 for Title, che2 for Content.
enum class Scope { Title, Content };
// A record left pending in the store when the search starts.
enum class Pending { None, NewWithTitle, NewBlank };

// Contains the keyword "abc" of the pending cases, so the new note is itself a match once it has
// been written.
constexpr const char* kPendingTitle = "新abc";

// One click and what it must leave behind. The steps of a case run on the same window, each
// starting from the note the step before left current.
struct Step {
    Button button;
    int row;              // current afterwards (-1: none)
    const char* message;  // the one box shown, or nullptr for none
};

// One row of the table below. The notes are in the file before the program starts, and the rows in
// the steps count from 0 in that order, with a pending note that gets written coming after them.
struct SearchCase {
    const char* name;
    std::vector<Note> notes;
    // A negative value leaves the table where it is, which the case with an empty store needs as
    // it has no row to move to.
    int startRow;
    Scope scope;
    const char* keyword;
    std::vector<Step> steps;
    // Last and with a default, so that the many cases without a pending record can leave it out of
    // their braces.
    Pending pending = Pending::None;
};

class SearchTest : public testing::TestWithParam<SearchCase> {};

// Puts the table into its starting state, enters scope and keyword as a user would, then checks
// after each click the boxes, the keyword box, the current row in table and grid, and the content
// shown. The order matters: the record is appended after the move, so that a dropped blank note
// falls back to startRow.
TEST_P(SearchTest, MakesTheFoundNoteCurrentOrSaysNothingWasFound) {
    const SearchCase& param = GetParam();
    ProgramWindows program(param.notes);
    SearchWindow search(program);
    store::NoteTable& table1 = program.main().notes();
    if (param.startRow >= 0) {
        table1.moveTo(param.startRow);
    }
    if (param.pending != Pending::None) {
        // The new record is left unposted on purpose, so that the search has to deal with it. With
        // no field set it counts as blank and is dropped; with a title it is written as the last
        // note.
        table1.append();
        if (param.pending == Pending::NewWithTitle) {
            table1.setField("题目", kPendingTitle);
        }
    }
    click(param.scope == Scope::Title ? search.che1 : search.che2);
    typeKeys(search.Edit1, QString::fromUtf8(param.keyword));

    for (std::size_t i = 0; i < param.steps.size(); ++i) {
        const Step& step = param.steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        // The boxes are answered within the click, so everything the step caused can be checked on
        // the next lines without waiting.
        click(step.button == Button::FromFirst ? search.SpeedButton1 : search.SpeedButton2);

        // The not-found message comes with the final note already current and the keyword
        // box still greyed.
        std::vector<Seen> expectedBoxes;
        // For the third step of the first case this gives one entry: the not-found text, box
        // disabled, row 1. With no message the list stays empty, and the matcher then demands that
        // no box came up.
        if (step.message != nullptr) {
            expectedBoxes.push_back({QString::fromUtf8(step.message), false, step.row});
        }
        // Taking the list also empties it, so a box from one step can't be counted again in the
        // next.
        EXPECT_THAT(search.takeSeen(), ElementsAreArray(expectedBoxes));
        EXPECT_TRUE(search.Edit1.isEnabled());
        EXPECT_EQ(search.currentRow(), step.row);
        // The table and the grid each have a current row, and they must agree. With no notes the
        // grid's index is invalid, whose row is -1 as well.
        EXPECT_EQ(program.grid().currentIndex().row(), step.row);
        // Read afresh after each click because the search may have written a pending note. With
        // two notes and a titled pending one, step.row is 2, and at(2) throws if that note never
        // reached the file.
        const std::vector<Note> fileNotes = program.fileNotes();
        // Without a current note the content box must be empty. A row past the notes in the file
        // throws here instead of comparing with garbage.
        const std::string content = step.row >= 0 ? fileNotes.at(step.row).second : "";
        EXPECT_EQ(program.content().shownText(), QString::fromStdString(content));
    }
    EXPECT_EQ(search.Edit1.text(), QString::fromUtf8(param.keyword));
}

// Both titles match "abc", the first with letters on either side, so a keyword is found anywhere
// within a field and not only as the whole of it.
const std::vector<Note> kXabcxAbc = {{"xabcx", "第一条"}, {"abc", "第二条"}};
// The keyword 开会 is in the title of row 0 only and in the contents of rows 1 and 2 only. The first
// hit is thus row 0 by title and row 1 by content, which shows the scope that was really searched.
const std::vector<Note> kMeetings = {{"开会", "买菜"}, {"甲", "今天开会"}, {"乙", "开会记录"}};
// No title holds the keywords used with it, so a failed search shows itself by ending on row 2,
// the last note.
const std::vector<Note> kThree = {{"一", "1"}, {"二", "2"}, {"三", "3"}};

// A search that finds nothing ends on the last note, whichever button began it. In
// LetterCaseCounts "ABC" is found on row 1; the next search then tests only "Abc" on row 2, which
// differs in case, so it stays there with the message. An empty keyword matches no note at all, so
// it takes the same path as an unknown word.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTest,
    testing::Values(
        // The next search tests only the notes after the current one: on the last note
        // it says so and stays, even though that note matches.
        SearchCase{"FromFirstThenNextThenNothingAfterTheLast",
                   kXabcxAbc,
                   0,
                   Scope::Title,
                   "abc",
                   {{Button::FromFirst, 0, nullptr},
                    {Button::Next, 1, nullptr},
                    {Button::Next, 1, kNotFoundNext}}},
        SearchCase{"FromFirstOnTheLastNoteStartsOver",
                   kXabcxAbc,
                   1,
                   Scope::Title,
                   "abc",
                   {{Button::FromFirst, 0, nullptr}}},
        SearchCase{"LetterCaseCounts",
                   {{"abc", "1"}, {"ABC", "2"}, {"Abc", "3"}},
                   0,
                   Scope::Title,
                   "ABC",
                   {{Button::FromFirst, 1, nullptr}, {Button::Next, 2, kNotFoundNext}}},
        SearchCase{"NoMatchFromFirstLeavesTheLastNote",
                   kThree,
                   0,
                   Scope::Title,
                   "四",
                   {{Button::FromFirst, 2, kNotFoundFromFirst}}},
        SearchCase{"EmptyKeywordFromFirstMatchesNothing",
                   kThree,
                   0,
                   Scope::Title,
                   "",
                   {{Button::FromFirst, 2, kNotFoundFromFirst}}},
        SearchCase{"EmptyKeywordNextWalksToTheLastNote",
                   kThree,
                   0,
                   Scope::Title,
                   "",
                   {{Button::Next, 2, kNotFoundNext}}},
        SearchCase{
            "EmptyStore",
            {},
            -1,
            Scope::Title,
            "abc",
            {{Button::FromFirst, -1, kNotFoundFromFirst}, {Button::Next, -1, kNotFoundNext}}},
        SearchCase{"EmptyFieldMatchesNothing",
                   {{"", ""}, {"x", ""}},
                   0,
                   Scope::Content,
                   "x",
                   {{Button::FromFirst, 1, kNotFoundFromFirst}}},
        SearchCase{"ContentScope",
                   kMeetings,
                   0,
                   Scope::Content,
                   "开会",
                   {{Button::FromFirst, 1, nullptr},
                    {Button::Next, 2, nullptr},
                    {Button::Next, 2, kNotFoundNext}}},
        SearchCase{"TitleScopeIgnoresTheContent",
                   kMeetings,
                   0,
                   Scope::Title,
                   "开会",
                   {{Button::FromFirst, 0, nullptr}, {Button::Next, 2, kNotFoundNext}}},
        SearchCase{"ChineseKeywordMatches",
                   {{"会议记录", "1"}, {"购物清单", "2"}, {"记录本", "3"}},
                   1,
                   Scope::Title,
                   "记录",
                   {{Button::FromFirst, 0, nullptr},
                    {Button::Next, 2, nullptr},
                    {Button::FromFirst, 0, nullptr}}},
        // 中文 is D6 D0 CE C4 in GBK, and D0 CE is 形: the keyword must not be found
        // across the boundary of two characters.
        SearchCase{"KeywordAcrossTwoCharactersDoesNotMatch",
                   {{"中文", "1"}, {"其他", "2"}},
                   0,
                   Scope::Title,
                   "形",
                   {{Button::FromFirst, 1, kNotFoundFromFirst}}},
        SearchCase{"KeywordAcrossTwoCharactersIsSkippedForTheRealOne",
                   {{"中文", "1"}, {"图形", "2"}},
                   0,
                   Scope::Title,
                   "形",
                   {{Button::FromFirst, 1, nullptr}}},
        // 丂 is 81 40 in GBK: its second byte is "@".
        SearchCase{"AsciiKeywordInsideACharacterDoesNotMatch",
                   {{"丂", "1"}, {"a@b", "2"}},
                   0,
                   Scope::Title,
                   "@",
                   {{Button::FromFirst, 1, nullptr}}},
        SearchCase{"NextNeverTestsTheCurrentNote",
                   {{"x", "1"}, {"abc", "2"}, {"y", "3"}},
                   1,
                   Scope::Title,
                   "abc",
                   {{Button::Next, 2, kNotFoundNext}, {Button::FromFirst, 1, nullptr}}},
        SearchCase{"NextDoesNotWrapToTheFirstNote",
                   {{"abc", "1"}, {"x", "2"}},
                   1,
                   Scope::Title,
                   "abc",
                   {{Button::Next, 1, kNotFoundNext}}},
        // A pending new note is written first and then searched like the others.
        SearchCase{"FromFirstWritesAndSearchesAPendingNote",
                   {{"x", "1"}, {"y", "2"}},
                   0,
                   Scope::Title,
                   "abc",
                   {{Button::FromFirst, 2, nullptr}},
                   Pending::NewWithTitle},
        // Written, the pending note is the current and last one: nothing is after it.
        SearchCase{"NextAfterAPendingNoteHasNothingAfterIt",
                   {{"abc", "1"}, {"y", "2"}},
                   0,
                   Scope::Title,
                   "abc",
                   {{Button::Next, 2, kNotFoundNext}},
                   Pending::NewWithTitle},
        // A blank new note is dropped, and the search goes on after the note it was begun on.
        SearchCase{"NextAfterADroppedBlankNote",
                   {{"abc", "1"}, {"x", "2"}, {"abc", "3"}},
                   0,
                   Scope::Title,
                   "abc",
                   {{Button::Next, 2, nullptr}},
                   Pending::NewBlank}),
    testsupport::CaseName());

// A search must not step the cursor through the notes it tests, since each step would make the
// grid and the content box follow. The test counts cursor moves rather than time, so it gives the
// same result on a slow machine.
TEST(SearchScaleTest, MovesTheCursorOnceWhateverTheNotesBetween) {
    std::vector<Note> notes;
    for (int i = 0; i < 2000; ++i) {
        // The titles end in 0 to 1999, so "题目1500" is in exactly one of them, on row 1500.
        notes.emplace_back("题目" + std::to_string(i), "内容");
    }
    ProgramWindows program(notes);
    SearchWindow search(program);
    // Attached after the window is open, so moves made while the program starts are not counted.
    QSignalSpy moves(qobject_cast<NoteModel*>(program.grid().model()),
                     &NoteModel::currentRowChanged);

    typeKeys(search.Edit1, QStringLiteral("题目1500"));
    click(search.SpeedButton1);
    EXPECT_EQ(search.currentRow(), 1500);
    // One move from the start straight to row 1500, whatever number of notes was tested on the
    // way.
    EXPECT_EQ(moves.count(), 1);

    retype(search.Edit1, QStringLiteral("没有"));
    // No title contains this keyword, so the search tests rows 1501 to 1999 and then goes to the
    // last note. That is one more move, two in all.
    click(search.SpeedButton2);
    EXPECT_EQ(search.currentRow(), 1999);
    EXPECT_EQ(moves.count(), 2);
}

// ---------------------------------------------------------------------------------------
// Failures: the store that failed to open, and a pending note that cannot be written.

enum class Failure { StoreNotOpen, PendingNoteOnReadOnlyFile };

// The messages are listed in the order they must appear. Finding from the first note shows two,
// the failure and then the not-found text; finding the next shows only the latter.
struct FailureCase {
    const char* name;
    Failure failure;
    Button button;
    std::vector<const char*> messages;
};

class SearchFailureTest : public testing::TestWithParam<FailureCase> {};

// In both failures the search is given up before it moves: the row stays where it was, and the
// messages come with the keyword box enabled, unlike an ordinary search that finds nothing.
TEST_P(SearchFailureTest, ShowsThePartsMessagesInOrderWithTheKeywordBoxEnabled) {
    const FailureCase& param = GetParam();
    // Built without notes, so no notes file is made here and the program is not yet started. That
    // leaves room to prepare the file first, or to leave it missing for StoreNotOpen.
    ProgramWindows program;
    const std::vector<Note> notes = {{"abc", "1"}, {"x", "2"}};
    // Optional because only one of the failures needs the file locked. Declared after the program,
    // it is destroyed before it.
    std::optional<testsupport::ReadOnlyFile> readOnly;
    if (param.failure == Failure::PendingNoteOnReadOnlyFile) {
        // The file has to be filled before it is made read-only, and made read-only before the
        // program opens it.
        testsupport::makeNotesFile(program.databasePath(), notes);
        readOnly.emplace(program.databasePath());
        // Some users can write to a file whatever its permissions say. The pending note would then
        // be saved and the failure under test would never happen, so the test is skipped.
        if (!readOnly->effective()) {
            GTEST_SKIP() << "this file system cannot make the file read-only for this user";
        }
    }
    program.start();  // without c.mdb: the error box at start-up
    // The list of shown boxes goes back to the start of the program, so the error box at start-up
    // is counted here and allowed for below.
    const std::size_t startupBoxes = program.dialogs.shown().size();
    SearchWindow search(program);
    store::NoteTable& table1 = program.main().notes();
    // Stays -1 when the store did not open, as there is then no note to be current.
    int rowBefore = -1;
    if (param.failure == Failure::PendingNoteOnReadOnlyFile) {
        table1.moveTo(1);
        table1.beginEdit();
        // Row 1 now reads "abc改" and would match, and so would "abc" on row 0. Neither may be
        // found, because the change has to be written before any note is searched.
        table1.setField("题目", "abc改");
        rowBefore = 1;
    }
    typeKeys(search.Edit1, QStringLiteral("abc"));

    click(param.button == Button::FromFirst ? search.SpeedButton1 : search.SpeedButton2);

    std::vector<Seen> expected;
    for (const char* message : param.messages) {
        // The true is the point of the case: the keyword box is enabled while each of these
        // messages is up.
        expected.push_back({QString::fromUtf8(message), true, rowBefore});
    }
    EXPECT_THAT(search.takeSeen(), ElementsAreArray(expected));
    // Counts against the program's own list as well, so that the boxes recorded and the boxes
    // shown can't drift apart.
    EXPECT_EQ(program.dialogs.shown().size(), startupBoxes + param.messages.size());
    EXPECT_TRUE(search.Edit1.isEnabled());
    EXPECT_EQ(search.currentRow(), rowBefore);
    if (param.failure == Failure::PendingNoteOnReadOnlyFile) {
        // Nothing is lost: the change stays pending, the file as it was.
        EXPECT_TRUE(table1.hasPending());
        // Field 0 is the title. It still holds the typed text, so the user can try again or give
        // the change up.
        EXPECT_EQ(table1.fieldText(0), "abc改");
        EXPECT_EQ(program.fileNotes(), notes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SearchFailureTest,
    testing::Values(FailureCase{"StoreNotOpenFromFirst",
                                Failure::StoreNotOpen,
                                Button::FromFirst,
                                {kSearchFailed, kNotFoundFromFirst}},
                    FailureCase{
                        "StoreNotOpenNext", Failure::StoreNotOpen, Button::Next, {kNotFoundNext}},
                    FailureCase{"UnwritablePendingNoteFromFirst",
                                Failure::PendingNoteOnReadOnlyFile,
                                Button::FromFirst,
                                {kSearchFailed, kNotFoundFromFirst}},
                    FailureCase{"UnwritablePendingNoteNext",
                                Failure::PendingNoteOnReadOnlyFile,
                                Button::Next,
                                {kNotFoundNext}}),
    testsupport::CaseName());

// ---------------------------------------------------------------------------------------
// Keys.

enum class Effect { FindFromFirst, FindNext, Nothing };

// One key press: the object name of the control that has the focus, the key with its modifiers,
// and what must come of it.
struct KeyCase {
    const char* name;
    const char* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Effect effect;
    // Only a key that is typed into the keyword box changes this, so other cases leave the
    // default.
    const char* keywordAfter = "abc";
};

class SearchKeyTest : public testing::TestWithParam<KeyCase> {};

// On the last of three notes with the keyword "abc" in both title and content, finding from
// the first goes to the first note, finding the next stays and says so, and nothing leaves all
// as it was. The user gives an option button the focus by clicking it, which chooses it too.
TEST_P(SearchKeyTest, PressesTheRightButtonOrNone) {
    const KeyCase& param = GetParam();
    ProgramWindows program(std::vector<Note>{{"abc", "abc 1"}, {"x", "2"}, {"abc", "abc 3"}});
    // Starting on the last note keeps the effects apart: a search from the first ends on row 0,
    // while the next search finds nothing and shows a box on row 2.
    program.main().notes().moveTo(2);
    SearchWindow search(program);
    typeKeys(search.Edit1, QStringLiteral("abc"));
    // Looked up as a plain QWidget because the name may stand for the keyword box or for an option
    // button.
    auto& target = control<QWidget>(program.search(), param.focus);
    // Clicking che2 also switches the search to the contents. Those hold "abc" in the same two
    // notes as the titles, so the expected rows are the same for either scope.
    click(target);
    // The key goes to whichever control has the focus, so without it the rest of the test would
    // say nothing about this case.
    ASSERT_TRUE(target.hasFocus());

    pressKey(param.key, param.modifiers);

    std::vector<Seen> expectedBoxes;
    int expectedRow = 2;
    switch (param.effect) {
        case Effect::FindFromFirst:
            expectedRow = 0;
            // The shortcut's click comes a moment after the key press, so the test waits for the
            // row to change instead of reading it at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return search.currentRow() == 0; }));
            break;
        case Effect::FindNext:
            expectedBoxes.push_back({QString::fromUtf8(kNotFoundNext), false, 2});
            // The row is 2 before and after this search, so it can't show that the search has run.
            // The box can.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !program.dialogs.shown().empty(); }));
            break;
        case Effect::Nothing:
            // A shortcut presses its button for a moment before it clicks: none is down.
            EXPECT_FALSE(search.SpeedButton1.isDown());
            EXPECT_FALSE(search.SpeedButton2.isDown());
            break;
    }
    EXPECT_EQ(search.currentRow(), expectedRow);
    EXPECT_THAT(search.takeSeen(), ElementsAreArray(expectedBoxes));
    // Proves that a shortcut letter was not typed as well, and that in the box a plain F was:
    // "abc" becomes "abcf".
    EXPECT_EQ(search.Edit1.text(), QString::fromUtf8(param.keywordAfter));
}

// A plain or shifted letter works as a shortcut only on an option button; in the keyword box it is
// text, and Alt is needed. Ctrl with the letter, other letters and both Enter keys start no
// search.
INSTANTIATE_TEST_SUITE_P(
    Keys, SearchKeyTest,
    testing::Values(
        KeyCase{"AltF_inKeywordBox", "Edit1", Qt::Key_F, Qt::AltModifier, Effect::FindFromFirst},
        KeyCase{"AltN_inKeywordBox", "Edit1", Qt::Key_N, Qt::AltModifier, Effect::FindNext},
        KeyCase{"AltN_onOption", "che1", Qt::Key_N, Qt::AltModifier, Effect::FindNext},
        KeyCase{"F_onTitleOption", "che1", Qt::Key_F, Qt::NoModifier, Effect::FindFromFirst},
        KeyCase{"N_onTitleOption", "che1", Qt::Key_N, Qt::NoModifier, Effect::FindNext},
        KeyCase{"ShiftF_onContentOption", "che2", Qt::Key_F, Qt::ShiftModifier,
                Effect::FindFromFirst},
        KeyCase{"N_onContentOption", "che2", Qt::Key_N, Qt::NoModifier, Effect::FindNext},
        KeyCase{"CtrlF_onOption", "che1", Qt::Key_F, Qt::ControlModifier, Effect::Nothing},
        KeyCase{"X_onOption", "che1", Qt::Key_X, Qt::NoModifier, Effect::Nothing},
        KeyCase{"F_inKeywordBoxIsTyped", "Edit1", Qt::Key_F, Qt::NoModifier, Effect::Nothing,
                "abcf"},
        KeyCase{"Enter_inKeywordBox", "Edit1", Qt::Key_Return, Qt::NoModifier, Effect::Nothing},
        KeyCase{"KeypadEnter_inKeywordBox", "Edit1", Qt::Key_Enter, Qt::KeypadModifier,
                Effect::Nothing}),
    testsupport::CaseName());

TEST(SearchFocusTest, KeywordBoxGetsTheFocusBackAfterASearch) {
    ProgramWindows program(std::vector<Note>{{"abc", "1"}, {"x", "2"}});
    SearchWindow search(program);
    typeKeys(search.Edit1, QStringLiteral("abc"));

    // Both outcomes are tried because the message box takes the focus away while it is up, and a
    // search without one leaves it on the button's side of the click. The second search finds
    // "abc" on the first note.
    click(search.SpeedButton2);  // not found: a message
    click(search.SpeedButton1);  // found: none
    EXPECT_EQ(search.takeSeen().size(), 1u);
    EXPECT_TRUE(search.Edit1.hasFocus());

    // Typing goes on into the box, not to an option button that would search on "n".
    typeKeys(QStringLiteral("n"));
    EXPECT_EQ(search.Edit1.text(), QStringLiteral("abcn"));
    // Still the one message from before: the typed "n" started no further search.
    EXPECT_EQ(program.dialogs.shown().size(), 1u);
}

// ---------------------------------------------------------------------------------------
// The window.

TEST(SearchWindowTest, LayoutTextsAndStartingState) {
    ProgramWindows program(std::vector<Note>{{"abc", "1"}});
    // The window exists before it is first opened, so its looks can be checked while it is hidden.
    Tfin& window = program.search();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("查找..."));
    EXPECT_EQ(window.size(), QSize(258, 133));
    // Equal limits mean that the user can't resize the window, which the fixed positions below
    // rely on.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.pos(), QPoint(382, 220));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(255, 209, 87));

    // A null text marks a frame, which has no text to compare; an empty one is a control whose
    // text must be empty.
    struct Place {
        const char* name;
        QRect geometry;
        const char* text;
    };
    const Place places[] = {
        {"Label1", {8, 16, 54, 12}, "查找范围:"},
        {"Shape1", {64, 8, 185, 33}, nullptr},
        {"che1", {88, 16, 49, 17}, "题目"},
        {"che2", {184, 16, 49, 17}, "内容"},
        {"Label2", {8, 59, 42, 12}, "关键字:"},
        {"Edit1", {56, 56, 193, 20}, ""},
        {"Shape2", {88, 80, 129, 25}, nullptr},
        {"SpeedButton1", {88, 80, 129, 25}, "从第一个开始查找(&F)"},
        {"Shape3", {88, 104, 129, 25}, nullptr},
        {"SpeedButton2", {88, 104, 129, 25}, "查找下一个(&N)"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const auto& widget = control<QWidget>(window, place.name);
        EXPECT_EQ(widget.geometry(), place.geometry);
        QString text;
        // QLabel derives from QFrame, so labels have to be sorted out before the last branch takes
        // what is left for a frame.
        if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
            text = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
            text = button->text();
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
            text = edit->text();
        } else {
            const auto* shape = qobject_cast<const QFrame*>(&widget);
            // Ends the test when a control is of none of the expected kinds; the lines after it
            // would use a null pointer.
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(shape->frameShape(), QFrame::Box);
            EXPECT_EQ(shape->lineWidth(), 1);
            EXPECT_EQ(shape->palette().color(QPalette::WindowText), QColor(Qt::black));
            EXPECT_FALSE(shape->autoFillBackground());
            // Skips the text comparison, as a frame's text in the table is null.
            continue;
        }
        EXPECT_EQ(text, QString::fromUtf8(place.text));
    }
    // The frames lie under the controls they surround.
    const QObjectList& children = window.children();
    // Qt paints sibling widgets in the order of the child list, so the lower index lies
    // underneath. The other way round the frame would cover its button and take its clicks, as
    // both have the same geometry.
    EXPECT_LT(children.indexOf(&control<QWidget>(window, "Shape2")),
              children.indexOf(&control<QWidget>(window, "SpeedButton1")));
    EXPECT_LT(children.indexOf(&control<QWidget>(window, "Shape3")),
              children.indexOf(&control<QWidget>(window, "SpeedButton2")));

    // A hidden window already remembers which child gets the focus when it is shown; the check on
    // che1 after opening confirms it.
    EXPECT_EQ(window.focusWidget(), &control<QWidget>(window, "che1"));
    SearchWindow search(program);
    EXPECT_TRUE(search.che1.isChecked());
    EXPECT_FALSE(search.che2.isChecked());
    EXPECT_TRUE(search.SpeedButton1.autoRaise());
    EXPECT_TRUE(search.che1.hasFocus());
    // As in one group of option buttons, only the checked one is a tab stop.
    pressKey(Qt::Key_Tab);
    // One Tab from che1 passes over the unchecked che2 and lands in the keyword box.
    EXPECT_TRUE(search.Edit1.hasFocus());
}

TEST(SearchWindowTest, OptionButtonsAreOneGroup) {
    ProgramWindows program(std::vector<Note>{{"abc", "1"}});
    SearchWindow search(program);
    // Clicked there and back, so that each button is seen to release the other.
    click(search.che2);
    EXPECT_TRUE(search.che2.isChecked());
    EXPECT_FALSE(search.che1.isChecked());
    click(search.che1);
    EXPECT_TRUE(search.che1.isChecked());
    EXPECT_FALSE(search.che2.isChecked());
}

TEST(SearchWindowTest, ClosingOnlyHidesAndKeepsScopeAndKeyword) {
    // "abc" is in the content of row 0 and in the title of row 1, so the row found at the end
    // tells which scope was used.
    ProgramWindows program(std::vector<Note>{{"甲", "abc"}, {"abc", "乙"}});
    QSignalSpy lastWindowClosed(qGuiApp, &QGuiApplication::lastWindowClosed);
    SearchWindow search(program);
    Tfin& window = program.search();
    click(search.che2);
    typeKeys(search.Edit1, QStringLiteral("abc"));
    // No user can hide the main window and leave the search window up; the test does, so that
    // the search window is the last on screen.
    program.main().hide();

    // The window system's close request, as the title bar's close button sends it.
    EXPECT_TRUE(window.windowHandle()->close());
    EXPECT_FALSE(window.isVisible());
    // Even as the last window on screen, closing it does not end the program.
    EXPECT_EQ(lastWindowClosed.count(), 0);

    // The search window is opened by a click in the main window, so that has to be visible and
    // active again first.
    program.main().show();
    program.main().activateWindow();
    ASSERT_TRUE(testsupport::becomesActive(program.main()));
    program.openSearch();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(search.che2.isChecked());
    EXPECT_EQ(search.Edit1.text(), QStringLiteral("abc"));
    click(search.SpeedButton1);  // the content scope, kept
    // A scope fallen back to titles would have found row 1 instead.
    EXPECT_EQ(search.currentRow(), 0);
    window.windowHandle()->close();
}

}  // namespace
