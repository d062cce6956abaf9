// Long work on the notes file as the windows run it (the store's WorkRunner): the work goes to
// a thread of its own while the main thread stays in the event loop, so that the windows keep
// repainting. The mouse pointer shows that the program is busy at once; once the work has
// lasted half a second, a progress window (application-modal) says what is being done, with a
// bar that moves - how far through the notes where that is known, busy otherwise - and, for
// work that may be stopped, "取消". Work that ends sooner shows nothing else. While the work
// runs no command of the program can start: its windows take no input and cannot be closed.
// What the work throws is thrown again on the main thread.
#pragma once

#include <QString>

#include "longwork.h"

class ProgressWindow final : public store::WorkRunner {
public:
    static constexpr int kDefaultDelayMs = 500;

    explicit ProgressWindow(int delayMs = kDefaultDelayMs) : delayMs_(delayMs) {}

    void run(store::WorkKind kind, bool canStop, store::WorkProgress& progress,
             const std::function<void()>& work) override;

    // What the progress window says for each kind of work.
    static QString label(store::WorkKind kind);

private:
    int delayMs_;
};
