// The record between beginEdit() or append() and its post: a new record, or a change to the
// current one, holding the values assigned to its fields. Only assigned fields are written; a
// record with none assigned is dropped when it is settled.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace store {

struct PendingRecord {
    bool isNew = false;
    std::vector<std::optional<std::string>> values;  // by field; none where not assigned

    bool anyAssigned() const {
        return std::any_of(values.begin(), values.end(),
                           [](const auto& value) { return value.has_value(); });
    }

    std::vector<int> assignedFields() const {
        std::vector<int> assigned;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i]) {
                assigned.push_back(static_cast<int>(i));
            }
        }
        return assigned;
    }
};

}  // namespace store
