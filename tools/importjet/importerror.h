// The one exception type of import-jet: a message for the user that names the file, table or
// field at fault. main() prints it and exits non-zero; nothing is left at the target.
#pragma once

#include <stdexcept>
#include <string>

namespace importjet {

class ImportError : public std::runtime_error {
public:
    explicit ImportError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace importjet
