/*
 * Builds the three windows, connects the editor's signals to the main window's slots and keeps the
 * global pointers on the set that is current.
 */
#include "windowset.h"

#include "Unit1.h"
#include "add.h"
#include "find.h"

WindowSet::WindowSet(platform::Dialogs& dialogs, const QString& executablePath, int progressDelayMs,
                     const QString& lockFolder)
    : form_(std::make_unique<Tform1>(dialogs, executablePath, progressDelayMs, lockFolder)) {
    form1 = form_.get();
    editor_ = std::make_unique<Tad>(dialogs, form_->notes());
    ad = editor_.get();
    search_ = std::make_unique<Tfin>(dialogs, form_->notes());
    fin = search_.get();
    // Direct: the count line is written, and the main window back, at the step of the
    // editor's handler that says so.
    Tform1& main = *form_;
    QObject::connect(editor_.get(), &Tad::written, &main, &Tform1::writeRecordCount,
                     Qt::DirectConnection);
    QObject::connect(editor_.get(), &Tad::finished, &main, &Tform1::comeBack, Qt::DirectConnection);
    QObject::connect(editor_.get(), &Tad::fileNeeded, &main, &Tform1::reopenIfClosed,
                     Qt::DirectConnection);
    QObject::connect(editor_.get(), &Tad::otherFileOpened, &main, &Tform1::showBehindEditor,
                     Qt::DirectConnection);
}

WindowSet::~WindowSet() {
    // Taken before the resets: afterwards form_.get() is null and would no longer match form1.
    const bool current = form1 == form_.get();
    // Reverse of creation: the editor and the search window were built on form_->notes(), so the
    // main window goes last.
    search_.reset();
    editor_.reset();
    form_.reset();
    // If makeCurrent() has since pointed the globals at another set, they stay on that one.
    if (current) {
        fin = nullptr;
        ad = nullptr;
        form1 = nullptr;
    }
}

void WindowSet::makeCurrent() {
    form1 = form_.get();
    ad = editor_.get();
    fin = search_.get();
}
