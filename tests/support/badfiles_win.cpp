#include "badfiles.h"

namespace testsupport {

// A file name cannot be made a FIFO or a device on Windows: a device name (NUL, CON) is one
// only by its own name, never as c.mdb.
std::vector<BadFile> specialBadFiles() {
    return {};
}

const char* nullDevicePath() {
    return "NUL";
}

}  // namespace testsupport
