// Dialogs for window tests: every box shown is recorded in order, confirm() answers from a
// queue the test fills, and an optional callback runs while a box is "up" so the test can look
// at the windows at that moment. A confirm() with no answer left refuses and is recorded as
// unscripted, so the comparison with the expected boxes shows it. An error box is recorded
// with the text the real box shows (errorBoxText: full stop included).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "dialogs.h"

namespace testsupport {

class ScriptedDialogs final : public platform::Dialogs {
public:
    enum class Kind { Message, Confirm, Error };

    struct Entry {
        Kind kind;
        QString text;
        // A confirm() that found no scripted answer (and refused).
        bool unscripted = false;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    void message(const QString& text) override;
    bool confirm(const QString& text) override;
    void error(const QString& failure) override;

    // Queues the answer of the next confirm(): true for Yes.
    void answerNext(bool yes) { answers_.push_back(yes); }
    // Drops the answers no confirm() took.
    void forgetAnswers() { answers_.clear(); }
    // Runs while each box is up, after it is recorded.
    void onShow(std::function<void(const Entry&)> callback) { onShow_ = std::move(callback); }

    const std::vector<Entry>& shown() const { return shown_; }
    std::size_t answersLeft() const { return answers_.size(); }

private:
    void show(Entry entry);

    std::vector<Entry> shown_;
    std::deque<bool> answers_;
    std::function<void(const Entry&)> onShow_;
};

// The boxes a test expects to be shown, from UTF-8 texts (windowtexts.h).
ScriptedDialogs::Entry messageBox(std::string_view text);
ScriptedDialogs::Entry questionBox(std::string_view text);
ScriptedDialogs::Entry errorBox(std::string_view text);

// Readable test failures.
void PrintTo(ScriptedDialogs::Kind kind, std::ostream* out);
void PrintTo(const ScriptedDialogs::Entry& entry, std::ostream* out);

}  // namespace testsupport
