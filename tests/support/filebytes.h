// Files as bytes, for tests that check a file was left exactly as it was or that make files
// the store must refuse.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace testsupport {

// The file's bytes; none when there is no file to read (nothing there, or a folder).
std::optional<std::string> fileBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
// Bytes of no format, the same on every run.
std::string randomBytes(std::size_t size);
// The first page of an Access/Jet 4 file: bytes 4 to 18 name the engine.
std::string jetFirstPage();

}  // namespace testsupport
