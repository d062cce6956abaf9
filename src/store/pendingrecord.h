// The record between beginEdit() or append() and its post: a new record, or a change to the
// current one, holding the values assigned to its fields. Only assigned fields are written; a
// record with none assigned is dropped when it is settled. A change keeps the record it is
// for as the windows showed it, so that it is written only while the file holds that record
// as shown.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "field.h"

namespace store {

struct PendingRecord {
    bool isNew = false;
    RecordValues values;  // by field; none where not assigned
    // For a change: the record's rowid, and its values as the windows showed them, taken the
    // first time they are needed.
    std::int64_t rowid = 0;
    std::optional<RecordValues> shown;
    // Values the windows read apart from the record, which stand for the file's when the rest
    // of it is read for `shown`.
    FieldValues shownApart;

    // The record as read, with the values read apart as they were shown.
    void takeShown(RecordValues read) {
        for (auto& [field, value] : shownApart) {
            read[static_cast<std::size_t>(field)] = std::move(value);
        }
        shownApart.clear();
        shown = std::move(read);
    }

    bool anyAssigned() const {
        return std::any_of(values.begin(), values.end(),
                           [](const auto& value) { return value.has_value(); });
    }

    // What a write of it binds: the values assigned and, for a change, those it was shown with.
    std::size_t boundBytes() const {
        return store::boundBytes(values) + (shown ? store::boundBytes(*shown) : 0);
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
