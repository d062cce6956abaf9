/*
 * Takes the arguments from the process's wide command line instead of argv: CommandLineToArgvW
 * splits it, and utf8From converts each word.
 */
#include "commandline.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

namespace commandline {

namespace {

std::string utf8From(const wchar_t* text) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The length -1 makes the count include the closing zero: 3 for "ab", 1 for empty text, 0 on
    // failure.
    if (bytes <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

}  // namespace

std::vector<std::string> utf8Arguments(int, char*[]) {
    ::SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> words(
        ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
    std::vector<std::string> arguments;
    // Index 0 is the program's name. If the split fails, words is null and the list stays empty.
    for (int i = 1; words && i < count; ++i) {
        arguments.push_back(utf8From(words.get()[i]));
    }
    return arguments;
}

}  // namespace commandline
