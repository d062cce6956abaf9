#include "ansilineedit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStringBuilder>
#include <QTextBoundaryFinder>
#include <QValidator>

#include <algorithm>
#include <limits>
#include <utility>

#include "ansitext.h"

namespace platform {

namespace {

qsizetype characterCount(QStringView text) {
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// Length of the longest start of text, in whole characters as the user sees them (grapheme
// clusters: an emoji with its modifier, a letter with its accent), that the room holds after
// what the box keeps of its text around it, `width` bytes and `characters` characters.
qsizetype fittingLength(QStringView text, const AnsiLineEdit::Room& room, qsizetype width,
                        qsizetype characters) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype length = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > length;
         next = graphemes.toNextBoundary()) {
        const QStringView cluster = text.sliced(length, next - length);
        width += ansiWidth(cluster);
        characters += characterCount(cluster);
        if (!room.holds(width, characters)) {
            break;
        }
        length = next;
    }
    return length;
}

qsizetype commonPrefixLength(QStringView a, QStringView b) {
    const auto [endA, endB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return endA - a.begin();
}

qsizetype commonSuffixLength(QStringView a, QStringView b) {
    const auto [endA, endB] = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    return endA - a.rbegin();
}

}  // namespace

// Measures every change the user makes against the text before it. A change too wide is
// refused, which makes the box take back the whole edit; what fits of it is then made as an
// edit of its own, so that the box's undo history and its modified flag stay as they were.
// (A validator that rewrote the text instead would make the box forget both.)
class AnsiLineEdit::WidthValidator final : public QValidator {
public:
    explicit WidthValidator(AnsiLineEdit& box) : QValidator(&box), box_(box) {}

    State validate(QString& input, int& pos) const override {
        return box_.acceptsEdit(input, pos) ? Acceptable : Invalid;
    }

private:
    AnsiLineEdit& box_;
};

AnsiLineEdit::Room AnsiLineEdit::Room::around(qsizetype maxWidth, QStringView shown) {
    return {maxWidth, ansiWidth(shown), characterCount(shown)};
}

bool AnsiLineEdit::Room::holds(qsizetype width, qsizetype characters) const {
    return width <= maxWidth || (width <= shownWidth && characters <= shownCharacters);
}

bool AnsiLineEdit::Room::holds(QStringView text) const {
    return holds(ansiWidth(text), characterCount(text));
}

AnsiLineEdit::AnsiLineEdit(qsizetype maxAnsiWidth, QWidget* parent)
    : QLineEdit(parent), room_(Room::around(maxAnsiWidth, {})) {
    // QLineEdit would cut a set text at 32767 characters; such a text is to be shown whole.
    setMaxLength(std::numeric_limits<int>::max());
    // Connected before anyone else can be, so that the text is settled before others hear.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { settledText_ = text; });
    setValidator(new WidthValidator(*this));
}

void AnsiLineEdit::showText(const QString& text) {
    const QScopedValueRollback<bool> programsText(judgesEdits_, false);
    room_ = Room::around(room_.maxWidth, text);
    // setText() starts the undo history afresh; clear() would be an edit that undo takes back.
    setText(text);
}

bool AnsiLineEdit::acceptsEdit(const QString& after, qsizetype cursor) {
    if (!judgesEdits_ || room_.holds(after)) {
        return true;
    }
    refusedEdit_ = keptOfEdit(settledText_, after, cursor, room_);
    return false;
}

template <typename Change>
void AnsiLineEdit::asUserEdit(Change change) {
    {
        const QScopedValueRollback<bool> judging(judgesEdits_, true);
        change();
    }
    if (std::optional<Kept> kept = std::exchange(refusedEdit_, std::nullopt)) {
        const QScopedValueRollback<bool> judging(judgesEdits_, true);
        makeKeptEdit(*kept);
    }
}

bool AnsiLineEdit::event(QEvent* event) {
    bool handled = false;
    asUserEdit([&] { handled = QLineEdit::event(event); });
    return handled;
}

// The menu's entries act after the box's own event is over, as the menu is not modal: its
// Paste is made to run as the user's edit that it is. The entry is known by the shortcut the
// box writes beside it, which does not depend on the language of its caption.
void AnsiLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    const QString pasteKeys =
        u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->text().endsWith(pasteKeys)) {
            disconnect(action, &QAction::triggered, this, nullptr);
            connect(action, &QAction::triggered, this, [this] { asUserEdit([this] { paste(); }); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void AnsiLineEdit::keyPressEvent(QKeyEvent* event) {
    // Undo and redo bring back texts the box once held, whatever their width.
    const bool undoOrRedo =
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
    const QScopedValueRollback<bool> judging(judgesEdits_, judgesEdits_ && !undoOrRedo);
    QLineEdit::keyPressEvent(event);
}

// The box has taken back the refused edit and holds the text from before it again.
void AnsiLineEdit::makeKeptEdit(const Kept& kept) {
    if (text() != settledText_ || kept.from + kept.replaced > text().size()) {
        return;
    }
    const QString insertion = kept.text.sliced(kept.from, kept.cursor - kept.from);
    if (kept.replaced == 0 && insertion.isEmpty()) {
        return;
    }
    setSelection(static_cast<int>(kept.from), static_cast<int>(kept.replaced));
    if (kept.replaced == 0) {
        setCursorPosition(static_cast<int>(kept.from));
    }
    insert(insertion);
}

// A commit that does not fit is cut here, before the box takes it, so that the composition
// the input method goes on with is neither cut nor reset.
void AnsiLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (commit.isEmpty() || isReadOnly()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // The box removes the selection, then the replacement range around the cursor, then
    // inserts the commit.
    QString rest = text();
    qsizetype cursor = cursorPosition();
    if (hasSelectedText()) {
        cursor = selectionStart();
        rest.remove(cursor, selectedText().size());
    }
    const qsizetype replaceFrom =
        std::clamp<qsizetype>(cursor + event->replacementStart(), 0, rest.size());
    rest.remove(replaceFrom, event->replacementLength());
    const qsizetype fitting = fittingLength(commit, room_, ansiWidth(rest), characterCount(rest));
    if (fitting == commit.size()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(commit.first(fitting), event->replacementStart(),
                        event->replacementLength());
    QLineEdit::inputMethodEvent(&cut);
}

AnsiLineEdit::Kept AnsiLineEdit::keptOfEdit(const QString& before, const QString& after,
                                            qsizetype cursor, const Room& room) {
    if (room.holds(after)) {
        return {after, cursor, 0, before.size()};
    }
    // The cursor stands after the inserted text and what follows it is unchanged. Where it
    // does not (an undo may leave it elsewhere), the longest common ends mark the change.
    qsizetype tail = after.size() - cursor;
    const bool cursorMarksInsertion =
        cursor >= 0 && tail >= 0 && tail <= before.size() &&
        QStringView(after).last(tail) == QStringView(before).last(tail);
    if (!cursorMarksInsertion) {
        tail = std::min(commonSuffixLength(before, after), std::min(before.size(), after.size()));
    }
    qsizetype head = commonPrefixLength(QStringView(before).first(before.size() - tail),
                                        QStringView(after).first(after.size() - tail));
    // Never keep half of a surrogate pair on either side of the change.
    if (head > 0 && after[head - 1].isHighSurrogate()) {
        --head;
    }
    if (tail > 0 && after[after.size() - tail].isLowSurrogate()) {
        --tail;
    }
    const QStringView inserted = QStringView(after).sliced(head, after.size() - tail - head);
    const QStringView kept[] = {QStringView(before).first(head), QStringView(before).last(tail)};
    const qsizetype keptLength =
        fittingLength(inserted, room, ansiWidth(kept[0]) + ansiWidth(kept[1]),
                      characterCount(kept[0]) + characterCount(kept[1]));
    return {
        QStringView(after).first(head) % inserted.first(keptLength) % QStringView(after).last(tail),
        head + keptLength, head, before.size() - tail - head};
}

}  // namespace platform
