/*
 * Builds the text that what() returns from a failure's kind and facts, and ties an error to the
 * one that caused it. A wrapping error keeps its own copy of the cause and takes over the cause's
 * codes where it has none. Since each text already holds that of its own cause, a chain of
 * failures reads as one line, outermost first.
 */
#include "storeerror.h"

#include <array>

namespace store {

namespace {

// In the order of Failure, for the diagnostic.
constexpr std::array kFailureNames = {
    "Sqlite",
    "FileMissing",
    "SpecialFile",
    "JetFile",
    "CannotOpen",
    "CannotRead",
    "NotDefensive",
    "StatementStopped",
    "NoNotesTable",
    "NotATable",
    "WithoutRowid",
    "RowidsShadowed",
    "MissingNoteFields",
    "TooManyNotes",
    "ConnectionClosed",
    "TableClosed",
    "TableBusy",
    "NoSuchRow",
    "NoSuchFieldNumber",
    "NoSuchField",
    "NothingPending",
    "NothingToDelete",
    "CannotWrite",
    "ChangedBySchema",
    "ChangedElsewhere",
    "Replaced",
    "ReplacedUnopenable",
    "Stopped",
};
// Names are looked up by the enum's value, so a kind added before Stopped without its name stops
// the build; two names swapped would still pass.
static_assert(kFailureNames.size() == static_cast<std::size_t>(Failure::Stopped) + 1);

std::string diagnostic(Failure kind, const FailureFacts& facts, const StoreError* cause) {
    std::string text = kFailureNames[static_cast<std::size_t>(kind)];
    if (!facts.path.empty()) {
        text += " " + facts.path;
    }
    if (!facts.name.empty()) {
        text += " '" + facts.name + "'";
    }
    // A message without a code still shows, as "(0: message)".
    if (facts.resultCode != 0 || !facts.message.empty()) {
        text += " (" + std::to_string(facts.resultCode) + ": " + facts.message + ")";
    }
    if (cause != nullptr) {
        text += std::string(" <- ") + cause->what();
    }
    return text;
}

}  // namespace

StoreError::StoreError(Failure kind, FailureFacts facts)
    : std::runtime_error(diagnostic(kind, facts, nullptr)), kind_(kind), facts_(std::move(facts)) {}

StoreError::StoreError(Failure kind, FailureFacts facts, const StoreError& cause)
    : std::runtime_error(diagnostic(kind, facts, &cause)),
      kind_(kind),
      facts_(std::move(facts)),
      cause_(std::make_shared<const StoreError>(cause)) {
    // The text is already built here, so an inherited code shows in what() only behind the arrow.
    if (facts_.resultCode == 0) {
        facts_.resultCode = cause.resultCode();
    }
    if (facts_.systemError == 0) {
        facts_.systemError = cause.systemError();
    }
}

}  // namespace store
