// The table's writes of one record, each checked inside its transaction before the commit:
// exactly the one row it is for changed (its triggers' writes counted), and that row reads back
// with the values written; a file whose schema made the write do something else fails it as
// WriteChangedBySchema, for the caller's transaction to roll back. A change and a delete act
// only on the record as the user saw it, and the record so seen is found wherever the file
// holds it now.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "field.h"

namespace store {

class Database;
class WriteStatements;

class CheckedWrites {
public:
    // A record's values by field; absent for NULL, or for a field a write leaves alone.
    // The record at a rowid, read as the windows read it; none when the file holds none.
    using RecordReader = std::function<std::optional<RecordValues>(std::int64_t rowid)>;

    CheckedWrites(Database& database, WriteStatements& statements, RecordReader readRecord);

    // A new record of these fields' values, the others left to the table's defaults; its rowid.
    std::int64_t insert(const std::vector<int>& fields, const RecordValues& values);
    // The assigned fields' values written to the record at the rowid, if its assigned fields
    // still hold what was shown; false when they do not (nothing was written).
    bool updateShown(std::int64_t rowid, const std::vector<int>& assigned,
                     const RecordValues& values, const RecordValues& shown);
    // The record at the rowid deleted, if it holds what was shown; false when it does not.
    bool deleteShown(std::int64_t rowid, const RecordValues& shown);
    // The rowid of a record holding exactly these values, wherever the file holds it now
    // (another program may have given it a new rowid, as VACUUM does). A record shown with no
    // value at all was never there to be seen: it is not looked for, lest an empty record of
    // another program's be taken for it.
    std::optional<std::int64_t> rowidShowing(const RecordValues& shown);

    // False for a record read where the file held none: every field absent.
    static bool holdsAnyValue(const RecordValues& values);

private:
    void requireOneRowChanged(std::int64_t changed) const;
    void requireReadsBack(std::int64_t rowid, const RecordValues& written) const;
    // Whether the field at the rowid holds its value of `values`, told without gathering it
    // when the value is of megabytes; none when a statement is to tell.
    std::optional<bool> holdsApart(std::int64_t rowid, int field, const RecordValues& values) const;

    Database& database_;
    WriteStatements& statements_;
    RecordReader readRecord_;
};

}  // namespace store
