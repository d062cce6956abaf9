/*
 * Creates and destroys the three windows and keeps the global pointers in step, setting each as
 * soon as its window exists.
 */
#include "windowset.h"

#include "Unit1.h"
#include "add.h"
#include "find.h"

WindowSet::WindowSet(platform::Dialogs& dialogs, const QString& executablePath, int progressDelayMs)
    : form_(std::make_unique<Tform1>(dialogs, executablePath, progressDelayMs)) {
    form1 = form_.get();
    editor_ = std::make_unique<Tad>(dialogs);
    ad = editor_.get();
    search_ = std::make_unique<Tfin>(dialogs);
    fin = search_.get();
}

WindowSet::~WindowSet() {
    // Compared before form_ is reset. If another set has become current, its pointers must stay
    // untouched.
    const bool current = form1 == form_.get();
    search_.reset();
    editor_.reset();
    form_.reset();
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
