/*
 * Each write binds its values to a statement from the shared WriteStatements, runs it through the
 * Database and counts the rows changed; an insert or an update then reads its row back. A record
 * no longer as shown comes back as false, while a write the schema altered leaves as an exception.
 * Values of kComparedApartBytes or more are compared by holdsBytes instead of by a statement. No
 * transaction is begun or ended here, so the caller has to hold one open for a throw to undo the
 * write.
 */
#include "checkedwrites.h"

#include <algorithm>
#include <utility>

#include "database.h"
#include "statement.h"
#include "storeerror.h"
#include "tableschema.h"
#include "valuebytes.h"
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
    // An empty string counts as a value here; only an absent one does not.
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
            // Values are indexed by field, parameters by position: with fields {1}, values[1] goes
            // to parameter 1.
            bindValue(insert, parameter++, values[static_cast<std::size_t>(field)]);
        }
        // Checked before the rowid is asked for: when no row went in, SQLite still gives the rowid
        // of an earlier insert.
        requireOneRowChanged(database_.runWrite(insert));
    }
    const std::int64_t rowid = database_.lastInsertRowid();
    requireReadsBack(rowid, values);
    return rowid;
}

bool CheckedWrites::updateShown(std::int64_t rowid, const std::vector<int>& assigned,
                                const RecordValues& values, const RecordValues& shown) {
    // A field shown with megabytes is compared where the file holds it: the statement would
    // gather it whole beside the new record it makes.
    std::vector<int> checkedBySql;
    for (const int field : assigned) {
        const std::optional<bool> holds = holdsApart(rowid, field, shown);
        // None is not equal to false, so only a large value found to differ ends the update here,
        // before anything is written.
        if (holds == false) {
            return false;
        }
        if (!holds) {
            checkedBySql.push_back(field);
        }
    }
    Statement& update = statements_.updateShown(assigned, checkedBySql);
    {
        ResetGuard reset(update);
        // The order is the new values, the rowid, then the shown values left to SQL. With assigned
        // {0, 1} and field 0 shown large, parameters 1 and 2 are the new values, 3 the rowid and 4
        // the shown value of field 1.
        int parameter = 1;
        for (const int field : assigned) {
            // Each assigned field must have a value, as the optional is dereferenced without a
            // look.
            update.bindLent(parameter++, *values[static_cast<std::size_t>(field)]);
        }
        update.bind(parameter++, rowid);
        for (const int field : checkedBySql) {
            bindValue(update, parameter++, shown[static_cast<std::size_t>(field)]);
        }
        const std::int64_t changed = database_.runWrite(update);
        if (changed == 0) {
            return false;
        }
        requireOneRowChanged(changed);
    }
    // Reads back every value present, assigned or not, so a field left alone must be absent from
    // `values`.
    requireReadsBack(rowid, values);
    return true;
}

bool CheckedWrites::deleteShown(std::int64_t rowid, const RecordValues& shown) {
    Statement& deleteRow = statements_.deleteShown();
    ResetGuard reset(deleteRow);
    deleteRow.bind(1, rowid);
    // Field i is parameter i + 2, and all fields take part, absent ones bound as NULL.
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
    // Where several records hold the same values, the first one the statement gives is taken.
    return find.step() ? std::optional(find.int64(0)) : std::nullopt;
}

// `changed` leaves out what triggers did, and tableRowsChanged() includes it: a trigger that
// updates a second note gives 1 and 2, and fails. This has to come before the next statement,
// whose start sets the second count back to 0.
void CheckedWrites::requireOneRowChanged(std::int64_t changed) const {
    if (changed != 1 || database_.tableRowsChanged() != 1) {
        throw WriteChangedBySchema();
    }
}

std::optional<bool> CheckedWrites::holdsApart(std::int64_t rowid, int field,
                                              const RecordValues& values) const {
    const std::optional<std::string>& value = values[static_cast<std::size_t>(field)];
    if (!value || value->size() < kComparedApartBytes) {
        return std::nullopt;
    }
    return holdsBytes(database_.handle(),
                      statements_.schema().fields.at(static_cast<std::size_t>(field)).name, rowid,
                      *value);
}

// A value of megabytes is read back where the file holds it, and the other values written by
// one statement: the record read whole would gather it once more.
void CheckedWrites::requireReadsBack(std::int64_t rowid, const RecordValues& written) const {
    std::vector<int> toRead;
    bool comparedApart = false;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const std::optional<bool> holds = holdsApart(rowid, static_cast<int>(i), written);
        if (holds == false) {
            throw WriteChangedBySchema();
        }
        // `holds` is none or true by now, so having a value means the field matched. Absent values
        // are not checked at all.
        comparedApart = comparedApart || holds;
        if (written[i] && !holds) {
            toRead.push_back(static_cast<int>(i));
        }
    }
    if (toRead.empty()) {
        // A record of no values written need only be there; one compared where the file holds
        // it is.
        if (!comparedApart && !readRecord_(rowid)) {
            throw WriteChangedBySchema();
        }
        return;
    }
    Statement& select = statements_.selectFields(toRead);
    ResetGuard reset(select);
    select.bind(1, rowid);
    if (!select.step()) {
        throw WriteChangedBySchema();
    }
    for (std::size_t i = 0; i < toRead.size(); ++i) {
        const int column = static_cast<int>(i);
        // NULL is asked about separately, so that it cannot pass for a written empty string.
        // Column i is field toRead[i]: with toRead {1}, column 0 is field 1.
        if (select.isNull(column) ||
            select.text(column) != *written[static_cast<std::size_t>(toRead[i])]) {
            throw WriteChangedBySchema();
        }
    }
}

}  // namespace store
