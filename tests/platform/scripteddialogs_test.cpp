// The scripted boxes that window tests rely on: if they recorded or answered wrongly, every
// window test built on them would pass or fail for the wrong reason.
#include "scripteddialogs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Qt::StringLiterals;
using testsupport::ScriptedDialogs;
using Kind = ScriptedDialogs::Kind;
using Entry = ScriptedDialogs::Entry;

TEST(ScriptedDialogs, RecordsEveryBoxInOrderAndAnswersFromTheScript) {
    ScriptedDialogs dialogs;
    // Answers are taken in the order queued, and only by confirms: true goes to the first
    // question, false to the second, and the message between them uses none.
    dialogs.answerNext(true);
    dialogs.answerNext(false);

    EXPECT_TRUE(dialogs.confirm(u"真的要全部删除吗?"_s));
    dialogs.message(u"已经全部删除"_s);
    // False is also what a confirm without an answer returns, so the comparison with the expected
    // entries, which are not marked unscripted, is what proves the script supplied it.
    EXPECT_FALSE(dialogs.confirm(u"真的要退出吗?"_s));
    dialogs.error(u"no such table: c"_s);

    const std::vector<Entry> expected = {
        {Kind::Confirm, u"真的要全部删除吗?"_s},
        {Kind::Message, u"已经全部删除"_s},
        {Kind::Confirm, u"真的要退出吗?"_s},
        {Kind::Error, u"no such table: c."_s},
    };
    EXPECT_EQ(dialogs.shown(), expected);
    EXPECT_EQ(dialogs.answersLeft(), 0u);
}

TEST(ScriptedDialogs, ConfirmWithoutAScriptedAnswerRefusesAndShows) {
    ScriptedDialogs dialogs;
    EXPECT_FALSE(dialogs.confirm(u"真的要退出吗?"_s));

    // Stops the test here if nothing was recorded, because front() on an empty vector is
    // undefined.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown().front().unscripted);
    EXPECT_NE(dialogs.shown().front(), (Entry{Kind::Confirm, u"真的要退出吗?"_s}))
        << "an unscripted confirm must not pass for a scripted one";
}

TEST(ScriptedDialogs, CallbackRunsWhileEachBoxIsUp) {
    ScriptedDialogs dialogs;
    std::vector<Entry> seen;
    std::vector<std::size_t> recordedAtThatMoment;
    dialogs.onShow([&](const Entry& entry) {
        seen.push_back(entry);
        // The sizes 1 and 2 expected below show that a box is recorded before its callback runs;
        // the reverse order would give 0 and 1.
        recordedAtThatMoment.push_back(dialogs.shown().size());
    });
    // Without this answer the confirm's entry would be marked unscripted and differ from the
    // expected one.
    dialogs.answerNext(true);

    dialogs.message(u"删除成功"_s);
    dialogs.confirm(u"真的要删除\"a\"这个内容吗?"_s);

    const std::vector<Entry> expected = {{Kind::Message, u"删除成功"_s},
                                         {Kind::Confirm, u"真的要删除\"a\"这个内容吗?"_s}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(recordedAtThatMoment, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
