/*
 * Reads and writes whole files in binary mode and builds file content in memory: pseudo-random
 * bytes from a fixed seed, or a zero-filled page with a short header.
 */
#include "filebytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace testsupport {

std::optional<std::string> fileBytes(const std::string& path) {
    // Reading a folder as a stream throws: it has no bytes to compare.
    if (!std::filesystem::is_regular_file(path)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string randomBytes(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

std::string jetFirstPage() {
    std::string page(4096, '\0');
    // The length 4 must be given: the literal starts with a null byte, so a string built from the
    // pointer alone would be empty.
    page.replace(0, 4, std::string("\x00\x01\x00\x00", 4));
    page.replace(4, 15, "Standard Jet DB");
    return page;
}

}  // namespace testsupport
