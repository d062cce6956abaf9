/*
 * Looks a name up in a list in two passes, exact spelling first.
 */
#include "foldedname.h"

namespace importjet {

std::optional<std::size_t> indexOfName(const std::vector<std::string_view>& names,
                                       std::string_view name) {
    // Among "ID" and "id", "id" is found at 1, not 0.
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
