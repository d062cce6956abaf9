// For a test that answers a modal box from inside the box's own event loop (a timer fired
// there) and then waits in a nested loop until the box is gone.
#pragma once

#include <QAbstractEventDispatcher>

namespace testsupport {

// The answer ends the box's loop by interrupting the dispatcher, but the nested loop's next
// round takes that interrupt: on Windows the box's loop then sleeps until some other message
// comes, half a minute under wine. Called last before returning to the box's loop, this wakes
// it to see that it has ended.
inline void wakeTheLoopBelow() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->wakeUp();
    }
}

}  // namespace testsupport
