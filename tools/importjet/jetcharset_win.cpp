/*
 * Settles the code page in libmdb's handle for a Jet 3 file, from `charset` when given or else
 * from the file's header, and refuses one that Windows does not know. codePageNamed() looks the
 * user's word up among common names first and then reads it as a number behind an optional prefix.
 * A Jet 4 file's handle is left as it is.
 */
#include "jetcharset.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "importerror.h"

namespace importjet {

namespace {

std::string upper(std::string text) {
    // The bytes pass as unsigned char because toupper() is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The code page a character set's name means: CP936, WINDOWS-936, 936, or a common name.
std::optional<unsigned> codePageNamed(const std::string& name) {
    static constexpr std::array<std::pair<std::string_view, unsigned>, 8> kNames = {{
        {"GBK", 936},
        {"GB2312", 936},
        {"BIG5", 950},
        {"SHIFT_JIS", 932},
        {"SHIFT-JIS", 932},
        {"LATIN1", 28591},
        {"ISO-8859-1", 28591},
        {"UTF-8", 65001},
    }};
    const std::string wanted = upper(name);
    for (const auto& [known, codePage] : kNames) {
        if (wanted == known) {
            return codePage;
        }
    }
    std::string_view digits = wanted;
    // At most one prefix is dropped: "windows-936" becomes "WINDOWS-936", then "936".
    for (const std::string_view prefix : {"WINDOWS-", "CP", "IBM"}) {
        if (digits.starts_with(prefix)) {
            digits.remove_prefix(prefix.size());
            break;
        }
    }
    unsigned codePage = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), codePage);
    // The whole rest must be a number: "936X" stops before its end, and "CP" alone leaves nothing
    // to read.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return codePage;
}

}  // namespace

// libmdb reads Jet 4's text as UTF-16 and Jet 3's through the code page its handle names.
void readTextAsUtf8(MdbHandle* mdb, const std::optional<std::string>& charset,
                    const std::string& path) {
    if (!IS_JET3(mdb)) {
        if (charset) {
            throw ImportError("--charset 只适用于 Jet 3 文件；" + path +
                              " 是更新的版本，其中的文本是 Unicode");
        }
        return;
    }
    if (!charset) {
        // A header that holds 0 is taken as 1252; it is written into the handle, since libmdb
        // decodes through that field.
        if (mdb->f->code_page == 0) {
            mdb->f->code_page = 1252;
        }
        if (!::IsValidCodePage(static_cast<UINT>(mdb->f->code_page))) {
            throw ImportError(path + " 的代码页 CP" + std::to_string(mdb->f->code_page) +
                              " 在这里无法识别，请用 --charset 指出它的字符集");
        }
        return;
    }
    const std::optional<unsigned> codePage = codePageNamed(*charset);
    if (!codePage || !::IsValidCodePage(*codePage)) {
        throw ImportError("不认识的字符集 " + *charset +
                          "（应为 Windows 的代码页，如 CP936、936、GBK、WINDOWS-1252）");
    }
    mdb->f->code_page = static_cast<guint16>(*codePage);
}

}  // namespace importjet
