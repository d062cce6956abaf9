#include "ansilineedit.h"

#include <QScopedValueRollback>
#include <QStringBuilder>
#include <QValidator>

#include <algorithm>
#include <limits>

#include "ansitext.h"

namespace platform {

namespace {

// Code units of text that a character starting at i takes: 2 for a surrogate pair.
qsizetype characterLength(QStringView text, qsizetype i) {
    const bool pair =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return pair ? 2 : 1;
}

// Length of the longest start of text, in whole characters, that is at most room bytes wide.
qsizetype fittingLength(QStringView text, qsizetype room) {
    qsizetype length = 0;
    while (length < text.size()) {
        const qsizetype next = length + characterLength(text, length);
        room -= ansiWidth(text.sliced(length, next - length));
        if (room < 0) {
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

// Measures every change the user makes against the text before it. It never refuses a text:
// a refusal would leave the box unchecked after an undo, so an edit that is too wide is
// answered with the part of it that fits.
class AnsiLineEdit::WidthValidator final : public QValidator {
public:
    explicit WidthValidator(AnsiLineEdit& box) : QValidator(&box), box_(box) {}

    State validate(QString& input, int& pos) const override {
        if (box_.inUserEvent_) {
            Kept kept = keptOfEdit(box_.settledText_, input, pos, box_.maxAnsiWidth_);
            input = std::move(kept.text);
            pos = static_cast<int>(kept.cursor);
        }
        return Acceptable;
    }

private:
    AnsiLineEdit& box_;
};

AnsiLineEdit::AnsiLineEdit(qsizetype maxAnsiWidth, QWidget* parent)
    : QLineEdit(parent), maxAnsiWidth_(maxAnsiWidth) {
    // QLineEdit would cut a set text at 32767 characters; such a text is to be shown whole.
    setMaxLength(std::numeric_limits<int>::max());
    // Connected before anyone else can be, so that the text is settled before others hear.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { settledText_ = text; });
    setValidator(new WidthValidator(*this));
}

bool AnsiLineEdit::event(QEvent* event) {
    const QScopedValueRollback<bool> userEvent(inUserEvent_, true);
    return QLineEdit::event(event);
}

AnsiLineEdit::Kept AnsiLineEdit::keptOfEdit(const QString& before, const QString& after,
                                            qsizetype cursor, qsizetype maxAnsiWidth) {
    const qsizetype allowed = std::max(maxAnsiWidth, ansiWidth(before));
    if (ansiWidth(after) <= allowed) {
        return {after, cursor};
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
    const qsizetype room = allowed - ansiWidth(QStringView(before).first(head)) -
                           ansiWidth(QStringView(before).last(tail));
    const qsizetype keptLength = fittingLength(inserted, room);
    const QString kept =
        QStringView(after).first(head) % inserted.first(keptLength) % QStringView(after).last(tail);
    return {kept, head + keptLength};
}

}  // namespace platform
