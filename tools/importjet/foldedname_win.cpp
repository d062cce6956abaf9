#include "foldedname.h"

#include <windows.h>

#include <string>

namespace importjet {

namespace {

std::wstring wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                          size);
    return result;
}

}  // namespace

// The system's own comparison of names whatever their case, as its file names are compared:
// libmdb is built without GLib here, and its stand-in folds ASCII letters only.
bool sameFoldedName(std::string_view a, std::string_view b) {
    const std::wstring wideA = wide(a);
    const std::wstring wideB = wide(b);
    return ::CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace importjet
