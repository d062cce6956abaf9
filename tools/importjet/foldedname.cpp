#include "foldedname.h"

// GLib's case folding, or libmdb's stand-in for it where libmdb is built without GLib.
#include "libmdb.h"

#include <cstring>
#include <memory>

namespace importjet {

bool sameFoldedName(std::string_view a, std::string_view b) {
    using Folded = std::unique_ptr<gchar, decltype(&g_free)>;
    const Folded foldedA(g_utf8_casefold(a.data(), static_cast<gssize>(a.size())), g_free);
    const Folded foldedB(g_utf8_casefold(b.data(), static_cast<gssize>(b.size())), g_free);
    return std::strcmp(foldedA.get(), foldedB.get()) == 0;
}

std::optional<std::size_t> indexOfName(const std::vector<std::string_view>& names,
                                       std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return i;
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (sameFoldedName(names[i], name)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace importjet
