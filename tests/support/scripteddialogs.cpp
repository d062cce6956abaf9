/*
 * Stands in for real dialog boxes by recording each one and answering questions from a queue. The
 * three overrides build an Entry and pass it to show(), which stores it before running the
 * callback. The free functions build the entries a test expects and print entries when a
 * comparison fails.
 */
#include "scripteddialogs.h"

namespace testsupport {

void ScriptedDialogs::message(const QString& text) {
    show({Kind::Message, text});
}

bool ScriptedDialogs::confirm(const QString& text) {
    if (answers_.empty()) {
        show({Kind::Confirm, text, true});
        return false;
    }
    // The answer leaves the queue before the box is shown, so a confirm() raised by the callback
    // takes the next one: with true, false queued, this call returns true and the nested one
    // false.
    const bool yes = answers_.front();
    answers_.pop_front();
    show({Kind::Confirm, text});
    return yes;
}

void ScriptedDialogs::error(const QString& failure) {
    // What the real error box would show, full stop included.
    show({Kind::Error, platform::errorBoxText(failure)});
}

void ScriptedDialogs::show(Entry entry) {
    shown_.push_back(entry);
    if (onShow_) {
        // The callback's own boxes may grow the record: hand it a copy, not an element.
        onShow_(entry);
    }
}

namespace {

ScriptedDialogs::Entry entry(ScriptedDialogs::Kind kind, std::string_view text) {
    return {kind, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))};
}

}  // namespace

ScriptedDialogs::Entry messageBox(std::string_view text) {
    return entry(ScriptedDialogs::Kind::Message, text);
}

ScriptedDialogs::Entry questionBox(std::string_view text) {
    return entry(ScriptedDialogs::Kind::Confirm, text);
}

// The text is kept as given, so it must already have the full stop that error() records.
ScriptedDialogs::Entry errorBox(std::string_view text) {
    return entry(ScriptedDialogs::Kind::Error, text);
}

void PrintTo(ScriptedDialogs::Kind kind, std::ostream* out) {
    switch (kind) {
        case ScriptedDialogs::Kind::Message:
            *out << "Message";
            return;
        case ScriptedDialogs::Kind::Confirm:
            *out << "Confirm";
            return;
        case ScriptedDialogs::Kind::Error:
            *out << "Error";
            return;
    }
    *out << "Kind(" << static_cast<int>(kind) << ")";
}

void PrintTo(const ScriptedDialogs::Entry& entry, std::ostream* out) {
    *out << "{";
    PrintTo(entry.kind, out);
    *out << ", \"" << entry.text.toStdString() << "\"";
    if (entry.unscripted) {
        *out << ", unscripted";
    }
    *out << "}";
}

}  // namespace testsupport
