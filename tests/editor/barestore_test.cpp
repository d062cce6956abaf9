// The editor and the search window on a store of their own, with no main window: they work on
// the store they are given, and the editor tells what happened by its signals alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QWindow>

#include "add.h"
#include "database.h"
#include "find.h"
#include "notetable.h"
#include "programwindows.h"
#include "scripteddialogs.h"
#include "sqlitefile.h"
#include "tempdir.h"
#include "userinput.h"
#include "windowtexts.h"

namespace {

using testing::ElementsAre;
using testsupport::click;
using testsupport::controlOf;
using testsupport::messageBox;
using testsupport::Note;
using testsupport::retype;

// The members are declared in the order they depend on one another: the path needs the folder, and
// the table needs the connection. They are destroyed in reverse, so the folder outlives both.
class BareStoreTest : public testing::Test {
protected:
    BareStoreTest() {
        // The file gets its two notes before the connection opens it, and the table comes last
        // because it works through that connection.
        testsupport::makeNotesFile(path_, {{"甲", "一"}, {"乙", "二"}});
        connection_.open(path_);
        notes_.open();
    }
    // Runs before any member is destroyed, so the table is closed while its connection still
    // exists.
    ~BareStoreTest() override { notes_.close(); }

    // Reads through a second connection, so a note still pending in notes_ does not count as
    // written. The two starting notes give "甲/一;乙/二;".
    std::string notesInFile() const {
        std::string titles;
        for (const Note& note : testsupport::SqliteFile(path_).notes()) {
            titles += note.first + "/" + note.second + ";";
        }
        return titles;
    }

    testsupport::TempDir dir_;
    const std::string path_ = dir_.file("c.mdb");
    testsupport::ScriptedDialogs dialogs_;
    store::Database connection_;
    store::NoteTable notes_{connection_};
};

TEST_F(BareStoreTest, EditorWritesIntoItsStoreAndSaysSo) {
    Tad editor(dialogs_, notes_);
    QSignalSpy written(&editor, &Tad::written);
    QSignalSpy finished(&editor, &Tad::finished);
    editor.openForAdd();
    ASSERT_TRUE(testsupport::becomesActive(editor));
    retype(controlOf(editor, "edittm"), QString::fromUtf8("丙"));
    retype(controlOf(editor, "Memo1"), QString::fromUtf8("三"));
    click(controlOf(editor, "BitBtn1"));

    // The scripted dialogs record each box, so this also proves that no second one came up.
    EXPECT_THAT(dialogs_.shown(), ElementsAre(messageBox(testsupport::texts::kAdded)));
    EXPECT_EQ(notesInFile(), "甲/一;乙/二;丙/三;");
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(BareStoreTest, EditorCancelledWritesNothingAndIsFinished) {
    Tad editor(dialogs_, notes_);
    QSignalSpy written(&editor, &Tad::written);
    QSignalSpy finished(&editor, &Tad::finished);
    editor.openForAdd();
    ASSERT_TRUE(testsupport::becomesActive(editor));
    retype(controlOf(editor, "edittm"), QString::fromUtf8("丙"));
    // The native window exists once the editor has been shown, which the assertion above makes
    // sure of.
    editor.windowHandle()->close();

    EXPECT_EQ(notesInFile(), "甲/一;乙/二;");
    EXPECT_EQ(written.count(), 0);
    // Giving up also emits finished, so written alone tells that the store changed.
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(BareStoreTest, SearchMovesTheCursorOfItsStore) {
    Tfin search(dialogs_, notes_);
    search.show();
    ASSERT_TRUE(testsupport::becomesActive(search));
    click(controlOf(search, "che2"));
    retype(controlOf(search, "Edit1"), QString::fromUtf8("二"));
    click(controlOf(search, "SpeedButton1"));

    EXPECT_TRUE(dialogs_.shown().empty());
    // Rows count from zero: "二" occurs just in the content of the second note, which is row 1.
    EXPECT_EQ(notes_.currentRow(), 1);
    search.windowHandle()->close();
}

}  // namespace
