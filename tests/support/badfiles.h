// The files the store refuses to open, in one list, so that the store's tests and the window
// tests meet the same ones: each is made at a path, and the store's error names that path and
// every one of the case's message parts. A case prints as its name (casename.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "casename.h"

namespace testsupport {

struct BadFile {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::vector<const char*> messageParts;
};

const std::vector<BadFile>& badFiles();

// The files of a kind only some systems have (FIFOs and devices on Unix), first in the list.
std::vector<BadFile> specialBadFiles();

// A device that every system names by a path of its own: /dev/null, or NUL on Windows.
const char* nullDevicePath();

}  // namespace testsupport
