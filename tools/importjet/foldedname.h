// Names as Access compares them: a table's or a field's name matches whatever its letter case.
#pragma once

#include <string_view>

namespace importjet {

// Whether two UTF-8 names are the same once their letter case is folded ("Umsätze", "UMSÄTZE").
bool sameFoldedName(std::string_view a, std::string_view b);

}  // namespace importjet
