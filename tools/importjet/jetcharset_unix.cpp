#include "jetcharset.h"

#include <iconv.h>

#include <initializer_list>

#include "importerror.h"

namespace importjet {

namespace {

// iconv's name for the character set of the file's text.
std::string sourceCharset(MdbHandle* mdb, const std::optional<std::string>& charset,
                          const std::string& path) {
    if (!IS_JET3(mdb)) {
        if (charset) {
            throw ImportError("--charset 只适用于 Jet 3 文件；" + path +
                              " 是更新的版本，其中的文本是 Unicode");
        }
        // UTF-16 rather than UCS-2, so that characters beyond the BMP survive.
        return "UTF-16LE";
    }
    if (charset) {
        return *charset;
    }
    const unsigned codePage = mdb->f->code_page;
    return codePage == 0 ? "CP1252" : "CP" + std::to_string(codePage);
}

}  // namespace

// libmdb chose its converters at opening, after the environment; these take their place.
void readTextAsUtf8(MdbHandle* mdb, const std::optional<std::string>& charset,
                    const std::string& path) {
    const std::string source = sourceCharset(mdb, charset, path);
    const iconv_t toUtf8 = iconv_open("UTF-8", source.c_str());
    const iconv_t fromUtf8 = iconv_open(source.c_str(), "UTF-8");
    if (toUtf8 == reinterpret_cast<iconv_t>(-1) || fromUtf8 == reinterpret_cast<iconv_t>(-1)) {
        for (const iconv_t opened : {toUtf8, fromUtf8}) {
            if (opened != reinterpret_cast<iconv_t>(-1)) {
                iconv_close(opened);
            }
        }
        throw ImportError(charset ? "不认识的字符集 " + *charset + "（iconv -l 列出所有字符集）"
                                  : path + " 的代码页 " + source +
                                        " 在这里无法识别，请用 --charset 指出它的字符集");
    }
    iconv_close(mdb->iconv_in);
    iconv_close(mdb->iconv_out);
    mdb->iconv_in = toUtf8;
    mdb->iconv_out = fromUtf8;
}

}  // namespace importjet
