// The table's long work - the search's scan, deleting every note, giving a file its note
// counter - each over a connection of its own to the same file, and the write of a large note
// over the table's, run by the work runner, which may show how far it is and take a stop.
// While one runs the table is busy: the windows' other requests are refused rather than read
// half way through it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "longwork.h"

namespace store {

class Database;
class FirstInOrder;
struct RowidRange;
struct TableSchema;

class BulkWork {
public:
    // The work opens the file `connection` has open, and waits for locks as long as it does.
    explicit BulkWork(const Database& connection);

    // None: the work runs on the calling thread without a word.
    void setRunner(WorkRunner* runner);
    bool busy() const noexcept { return busy_; }

    // The first rowid from fromRowid on whose field holds the keyword, read over as many
    // connections as the machine has cores, each a range of rowids at a time.
    std::optional<std::int64_t> firstContaining(const TableSchema& schema, int field,
                                                std::string_view keyword, std::int64_t fromRowid,
                                                WorkProgress& progress);
    // Every row of the table deleted in one transaction; true when the disk reported an error
    // after the commit (the rows are gone, but a power cut may bring them back).
    bool deleteAll(const TableSchema& schema, WorkProgress& progress);
    // Work of the table's own over its own connection - the write of a note of many megabytes -
    // run by the runner as long work, which cannot be stopped once begun.
    void runOnTableConnection(WorkKind kind, const std::function<void()>& work);
    // The whole note counter for the table whose rows `rowid` names, waiting at most waitMs
    // for another program's lock; false when the file cannot take it now.
    bool rebuildCounter(const std::string& rowid, int waitMs);

private:
    void readRanges(const std::string& scanSql, std::string_view keyword,
                    const std::vector<RowidRange>& ranges, FirstInOrder& search,
                    WorkProgress& progress) const;
    static bool emptyAtOnce(Database& writer, const TableSchema& schema, WorkProgress& progress);
    static void deleteInBatches(Database& writer, const TableSchema& schema,
                                WorkProgress& progress);
    void openConnection(Database& database, const WorkProgress& progress) const;
    void run(WorkKind kind, bool canStop, WorkProgress& progress,
             const std::function<void()>& work);

    const Database& connection_;
    WorkRunner* runner_;
    bool busy_ = false;
};

}  // namespace store
