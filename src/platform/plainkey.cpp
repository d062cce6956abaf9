/*
 * Checks the event's type before the cast, which is valid just for key events; a release or
 * ShortcutOverride yields none.
 */
#include "plainkey.h"

#include <QKeyEvent>

namespace platform {

std::optional<int> plainKeyPress(const QEvent& event) {
    if (event.type() != QEvent::KeyPress) {
        return std::nullopt;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    if ((key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != 0) {
        return std::nullopt;
    }
    return key.key();
}

}  // namespace platform
