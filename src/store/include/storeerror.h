// The one exception type of the note store. It carries SQLite's result code (0 when the
// failure was found by the store itself) and a message that names the database file where
// that helps the user.
#pragma once

#include <stdexcept>
#include <string>

namespace store {

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& message, int resultCode = 0)
        : std::runtime_error(message), resultCode_(resultCode) {}

    int resultCode() const noexcept { return resultCode_; }

private:
    int resultCode_;
};

}  // namespace store
