// The main window's content view (`DBMemo1`): the current note's content, read-only. A note
// of any size shows without holding the window: a large one is read from the file on another
// thread, and its text goes into the view a slice at a time between the window's other work,
// the start of it at once; a line at the bottom says what is going on until all of it is
// shown. Copying gives the note's text as it is, without the line ends that cut an overlong
// line into pieces for laying out.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <thread>

#include "contentslices.h"
#include "valuereader.h"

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
    // Shows a note's content that the reader reads on another thread; the view is emptied
    // first unless it shows the whole of an earlier text of the same note, which it shows
    // until then.
    void showApart(store::ValueReader reader, bool sameNote);
    // Whether the view holds the whole of the note it was last given.
    bool showsWhole() const { return !slices_ && !reading_; }
    // The text shown, as the note has it: lines joined by LF.
    QString shownText() const;

signals:
    // The note given to showApart() could not be read now (another program holds the file):
    // the view is empty until it is given a note again.
    void readFailed();

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A note's content as a read hands it over.
    struct Read {
        std::string text;
        std::size_t hash;
    };

    void showHashed(std::string storedText, std::size_t hash);
    void takeRead(std::thread::id by, std::uint64_t asked, std::optional<Read> read);
    void showMore();
    void appendSlice(const ContentSlices::Slice& slice);
    void tellProgress();
    void placeProgress();
    QString textBetween(int from, int to) const;

    std::optional<ContentSlices> slices_;
    // Which note the view was last given, counted, and whether it is being read for it.
    std::uint64_t asked_ = 0;
    bool reading_ = false;
    // The reads under way or ending; each is joined once it has handed over what it read,
    // and the view waits for the rest when it goes.
    std::list<std::jthread> readers_;
    QTimer more_;
    QLabel* progress_ = nullptr;
    // What was last given, to know it again.
    std::size_t givenSize_ = 0;
    std::size_t givenHash_ = 0;
};
