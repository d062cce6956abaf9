// A failure of the note store in the user's words: what went wrong and, where it helps, the
// file it happened to and what to do. One text for each kind of failure, for the windows and
// the tools alike.
#pragma once

#include <string>

namespace store {
class StoreError;
}

std::string storeFailureInWords(const store::StoreError& failure);
