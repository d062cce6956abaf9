// The main window's content view (`DBMemo1`): the current note's content, read-only. A note
// of any size shows without holding the window: its text goes into the view a slice at a
// time between the window's other work, the start of it at once, and a line at the bottom
// says how much is shown until all of it is. Copying gives the note's text as it is, without
// the line ends that cut an overlong line into pieces for laying out.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstddef>
#include <optional>
#include <string>

#include "contentslices.h"

class QLabel;

class ContentView final : public QPlainTextEdit {
    Q_OBJECT

public:
    // How much of a note is converted at a time, and how long the view takes at most before
    // the window gets back to its events.
    static constexpr std::size_t kSliceBytes = 256 * 1024;
    static constexpr int kTurnMs = 15;

    explicit ContentView(QWidget* parent = nullptr);

    // Shows a note's content as the store keeps it (UTF-8, lines joined by CR LF). A view
    // that shows, or is showing, that very text already leaves it as it is.
    void showStored(std::string storedText);
    // Whether the view holds the whole of the note it was last given.
    bool showsWhole() const { return !slices_; }
    // The text shown, as the note has it: lines joined by LF.
    QString shownText() const;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showMore();
    void appendSlice(const ContentSlices::Slice& slice);
    void tellProgress();
    void placeProgress();
    QString textBetween(int from, int to) const;

    std::optional<ContentSlices> slices_;
    QTimer more_;
    QLabel* progress_ = nullptr;
    // What was last given, to know it again.
    std::size_t givenSize_ = 0;
    std::size_t givenHash_ = 0;
};
