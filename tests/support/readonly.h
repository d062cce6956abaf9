// Makes a file read-only for the test's life, even for root (who ignores permission bits):
// there the file is also marked immutable; on Windows it has the read-only attribute.
// effective() says whether writing is now refused.
#pragma once

#include <string>

namespace testsupport {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool effective() const;
    // Makes the file writable again before the guard ends.
    void release();

private:
    std::string path_;
    bool immutable_ = false;
    bool released_ = false;
};

// Whether ReadOnlyFile is effective for a file in the folder, for this user on this system.
bool canWriteProtectIn(const std::string& folder);

}  // namespace testsupport
