#include "fileaccess.h"

namespace store {

// The standard library reads a char8_t path as UTF-8 on every system: on Unix the bytes as
// they are, on Windows made wide.
std::filesystem::path nativePath(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace store
