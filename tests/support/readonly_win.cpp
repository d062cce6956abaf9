/*
 * Write-protects a file through its read-only attribute until release(), called by the test or the
 * destructor, clears it; released_ makes a second call do nothing.
 */
#include "readonly.h"

#include <windows.h>

#include <fstream>

#include "fileaccess.h"

namespace testsupport {

namespace {

void setReadOnly(const std::string& path, bool on) {
    const std::wstring wide = store::nativePath(path).wstring();
    // Read first so that only one bit changes: 0x20 becomes 0x21, and 0x20 again on release. A
    // file whose attributes cannot be read is left as it is.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    ::SetFileAttributesW(wide.c_str(), on ? attributes | FILE_ATTRIBUTE_READONLY
                                          : attributes & ~FILE_ATTRIBUTE_READONLY);
}

}  // namespace

// The read-only attribute holds for administrators too.
ReadOnlyFile::ReadOnlyFile(std::string path) : path_(std::move(path)) {
    setReadOnly(path_, true);
}

ReadOnlyFile::~ReadOnlyFile() {
    release();
}

bool ReadOnlyFile::effective() const {
    return !released_ && !std::ofstream(store::nativePath(path_), std::ios::app).is_open();
}

void ReadOnlyFile::release() {
    if (released_) {
        return;
    }
    released_ = true;
    setReadOnly(path_, false);
}

}  // namespace testsupport
