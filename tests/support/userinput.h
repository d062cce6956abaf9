// Text put into a box the ways a user puts it there: keys of a keyboard, key presses that carry
// a character and name no key, a paste and an input method's commit. Each gives the box the
// focus first, as the click into it would.
#pragma once

class QString;
class QWidget;

namespace testsupport {

// One key at a time, as a keyboard sends them: an ASCII character by its own key, "\n" as
// Enter, any other character as a key press carrying it (no key of QTest's has it).
void typeKeys(QWidget& box, const QString& text);
// Every character, ASCII and control characters included, as a key press that carries it and
// names no key, as a device that sends text sends it. A control character sent so inserts
// nothing.
void sendCharacterKeys(QWidget& box, const QString& text);
// Selects everything in the box, deletes it and types the text with typeKeys().
void retype(QWidget& box, const QString& text);
// Puts the text on the clipboard and presses Ctrl+V.
void paste(QWidget& box, const QString& text);
// An input method commits the text at once.
void commitFromInputMethod(QWidget& box, const QString& text);
// An input method composes "pinyin" first, then commits the text in its place.
void composeAndCommit(QWidget& box, const QString& text);

}  // namespace testsupport
