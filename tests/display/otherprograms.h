// Other programs on the display that the notes program takes text from: xclip holding the
// clipboard or the primary selection, and the drag source helper (dragsource.cpp). Each runs
// for the object's life; the object's end ends it.
#pragma once

#include <QProcess>
#include <QString>

#include <string>

#include "desktop.h"

namespace display {

class SelectionOwner {
public:
    enum class Selection { Clipboard, Primary };

    // Returns once the selection offers the text.
    SelectionOwner(const Desktop& desktop, Selection selection, const QString& text);
    ~SelectionOwner();
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

private:
    QString offered() const;

    const Desktop& desktop_;
    QString selectionName_;
    QProcess xclip_;
};

class DragSource {
public:
    // Its window's name.
    static inline const QString kName = QStringLiteral("drag source");
    static constexpr int kLineTimeoutMs = 10000;

    // Returns once its window, at that place on the screen, is up.
    DragSource(const Desktop& desktop, const QString& text, QPoint place);
    ~DragSource();
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    WindowId window() const { return window_; }
    // Waits for the helper to say the line ("dragging", "accepted", "dropped copy"), passing
    // over others; false when it does not in time.
    bool waitForLine(const QByteArray& line, int timeoutMs = kLineTimeoutMs);
    // Every line it has said, for a failure's message.
    std::string said() const { return said_.join(' ').toStdString(); }

private:
    QProcess helper_;
    QByteArrayList said_;
    WindowId window_ = 0;
};

}  // namespace display
