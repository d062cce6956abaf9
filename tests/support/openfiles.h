// Which files a running process holds open, read from /proc: how a test sees that a program it
// started has got as far as opening its notes file.
#pragma once

#include <filesystem>

namespace testsupport {

// Whether process pid holds file open; false once the process has gone.
bool holdsOpen(long long pid, const std::filesystem::path& file);

}  // namespace testsupport
