#include "foldedname.h"

// GLib's case folding: libmdb is built with GLib on Linux.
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

}  // namespace importjet
