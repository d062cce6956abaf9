// The one exception type of the note store. It carries SQLite's result code (0 when the
// failure was found by the store itself), what the store learnt of the cause as errno names it
// (EACCES: the file is write-protected; 0 when nothing), and a message that names the database file
// where that helps the user.
#pragma once

#include <stdexcept>
#include <string>

namespace store {

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& message, int resultCode = 0, int systemError = 0)
        : std::runtime_error(message), resultCode_(resultCode), systemError_(systemError) {}

    int resultCode() const noexcept { return resultCode_; }
    int systemError() const noexcept { return systemError_; }

private:
    int resultCode_;
    int systemError_;
};

// The file's schema - a trigger, a conflict clause - made the write skip its row or change
// others: it was rolled back before its commit, and nothing of it is in the file.
class WriteChangedBySchema final : public StoreError {
public:
    WriteChangedBySchema()
        : StoreError("文件中的触发器或约束改变了这次写入所做的事，这次写入已经撤销，文件完好") {}
};

}  // namespace store
