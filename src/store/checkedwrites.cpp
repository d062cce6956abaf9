#include "checkedwrites.h"

#include <algorithm>
#include <utility>

#include "database.h"
#include "statement.h"
#include "storeerror.h"
#include "writestatements.h"

namespace store {

namespace {

// Lent: each statement here is reset, in a ResetGuard's scope, before the values it is given
// can go.
void bindValue(Statement& statement, int parameter, const std::optional<std::string>& value) {
    if (value) {
        statement.bindLent(parameter, *value);
    } else {
        statement.bindNull(parameter);
    }
}

void bindValues(Statement& statement, int first, const RecordValues& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        bindValue(statement, first + static_cast<int>(i), values[i]);
    }
}

}  // namespace

bool CheckedWrites::holdsAnyValue(const RecordValues& values) {
    return std::any_of(values.begin(), values.end(), [](const auto& value) { return value; });
}

CheckedWrites::CheckedWrites(Database& database, WriteStatements& statements,
                             RecordReader readRecord)
    : database_(database), statements_(statements), readRecord_(std::move(readRecord)) {}

std::int64_t CheckedWrites::insert(const std::vector<int>& fields, const RecordValues& values) {
    Statement& insert = statements_.insert(fields);
    {
        ResetGuard reset(insert);
        int parameter = 1;
        for (const int field : fields) {
            bindValue(insert, parameter++, values[static_cast<std::size_t>(field)]);
        }
        requireOneRowChanged(database_.runWrite(insert));
    }
    const std::int64_t rowid = database_.lastInsertRowid();
    requireReadsBack(rowid, values);
    return rowid;
}

bool CheckedWrites::updateShown(std::int64_t rowid, const std::vector<int>& assigned,
                                const RecordValues& values, const RecordValues& shown) {
    Statement& update = statements_.updateShown(assigned);
    {
        ResetGuard reset(update);
        int parameter = 1;
        for (const int field : assigned) {
            update.bindLent(parameter++, *values[static_cast<std::size_t>(field)]);
        }
        update.bind(parameter++, rowid);
        for (const int field : assigned) {
            bindValue(update, parameter++, shown[static_cast<std::size_t>(field)]);
        }
        const std::int64_t changed = database_.runWrite(update);
        if (changed == 0) {
            return false;
        }
        requireOneRowChanged(changed);
    }
    requireReadsBack(rowid, values);
    return true;
}

bool CheckedWrites::deleteShown(std::int64_t rowid, const RecordValues& shown) {
    Statement& deleteRow = statements_.deleteShown();
    ResetGuard reset(deleteRow);
    deleteRow.bind(1, rowid);
    bindValues(deleteRow, 2, shown);
    const std::int64_t changed = database_.runWrite(deleteRow);
    if (changed == 0) {
        return false;
    }
    requireOneRowChanged(changed);
    return true;
}

std::optional<std::int64_t> CheckedWrites::rowidShowing(const RecordValues& shown) {
    if (!holdsAnyValue(shown)) {
        return std::nullopt;
    }
    Statement& find = statements_.findShown();
    ResetGuard reset(find);
    bindValues(find, 1, shown);
    return find.step() ? std::optional(find.int64(0)) : std::nullopt;
}

void CheckedWrites::requireOneRowChanged(std::int64_t changed) const {
    if (changed != 1 || database_.tableRowsChanged() != 1) {
        throw WriteChangedBySchema();
    }
}

void CheckedWrites::requireReadsBack(std::int64_t rowid, const RecordValues& written) const {
    const std::optional<RecordValues> found = readRecord_(rowid);
    if (!found) {
        throw WriteChangedBySchema();
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] && (*found)[i] != written[i]) {
            throw WriteChangedBySchema();
        }
    }
}

}  // namespace store
