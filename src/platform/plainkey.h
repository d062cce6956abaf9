// Controls that take no typed text - the read-only grid, the option buttons - answer a letter
// alone as the access letter of a button: a key is "alone" when no modifier but Shift (or the
// keypad's) is held, so that Alt, Ctrl and Meta keep their own meaning.
#pragma once

#include <optional>

class QEvent;

namespace platform {

// The key of a key press with no modifier but Shift or the keypad's; none for any other event.
std::optional<int> plainKeyPress(const QEvent& event);

}  // namespace platform
