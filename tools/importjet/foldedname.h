// Names as Access compares them: a table's or a field's name matches whatever its letter case.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace importjet {

// Whether two UTF-8 names are the same once their letter case is folded ("Umsätze", "UMSÄTZE").
bool sameFoldedName(std::string_view a, std::string_view b);

// Where `name` is among `names`: the first spelt alike, else the first alike once letter case is
// folded; none when no name matches.
std::optional<std::size_t> indexOfName(const std::vector<std::string_view>& names,
                                       std::string_view name);

}  // namespace importjet
