#include "bulkwork.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <vector>

#include "database.h"
#include "keywordscan.h"
#include "processors.h"
#include "rowcounter.h"
#include "rowidranges.h"
#include "statement.h"
#include "storeerror.h"
#include "tableschema.h"
#include "transaction.h"

namespace store {

namespace {

// Deleting every note goes this many at a time: each batch takes a few milliseconds.
constexpr std::int64_t kDeleteBatch = 1000;
// The scan tells how far it is, and looks whether its range is still of use, this often.
constexpr std::int64_t kRowsBetweenLooks = 256;
// The scan's ranges for each connection that reads them: enough that the readers end
// together though some ranges hold more rows than others.
constexpr std::size_t kRangesPerReader = 16;

WorkRunner& inlineRunner() {
    static InlineWorkRunner runner;
    return runner;
}

}  // namespace

BulkWork::BulkWork(const Database& connection)
    : connection_(connection), runner_(&inlineRunner()) {}

void BulkWork::setRunner(WorkRunner* runner) {
    runner_ = runner != nullptr ? runner : &inlineRunner();
}

std::optional<std::int64_t> BulkWork::firstContaining(const TableSchema& schema, int field,
                                                      std::string_view keyword,
                                                      std::int64_t fromRowid,
                                                      WorkProgress& progress) {
    std::optional<std::int64_t> found;
    run(WorkKind::Search, true, progress, [&] {
        Database holder;
        openConnection(holder, progress);
        // Read and held until the readers end: no other program's write comes between them.
        Transaction reading(holder);
        Statement lastRowid(holder.handle(), schema.lastRowid());
        if (!lastRowid.step() || lastRowid.isNull(0) || lastRowid.int64(0) < fromRowid) {
            return;
        }
        const std::size_t readers = usableProcessors();
        const std::vector<RowidRange> ranges =
            rowidRanges(fromRowid, lastRowid.int64(0), readers * kRangesPerReader);
        const std::string scanSql = schema.scanFieldBetween(field);
        FirstInOrder search(ranges.size());
        std::vector<std::exception_ptr> failures(readers);
        {
            std::vector<std::jthread> threads;
            for (std::exception_ptr& failure : failures) {
                threads.emplace_back([&] {
                    try {
                        readRanges(scanSql, keyword, ranges, search, progress);
                    } catch (...) {
                        failure = std::current_exception();
                        search.giveUp();
                    }
                });
            }
        }
        for (const std::exception_ptr& failure : failures) {
            if (failure) {
                std::rethrow_exception(failure);
            }
        }
        found = search.first();
    });
    return found;
}

void BulkWork::readRanges(const std::string& scanSql, std::string_view keyword,
                          const std::vector<RowidRange>& ranges, FirstInOrder& search,
                          WorkProgress& progress) const {
    Database reader;
    openConnection(reader, progress);
    Statement scan(reader.handle(), scanSql);
    const KeywordScan keywordScan(keyword);
    while (const std::optional<std::size_t> range = search.take()) {
        const ResetGuard reset(scan);
        scan.bind(1, ranges[*range].first);
        scan.bind(2, ranges[*range].last);
        std::int64_t read = 0;
        while (scan.step()) {
            if (keywordScan.foundIn(scan.text(1))) {
                search.found(*range, scan.int64(0));
                break;
            }
            if (++read % kRowsBetweenLooks == 0) {
                progress.advance(kRowsBetweenLooks);
                if (search.outrun(*range)) {
                    break;
                }
            }
        }
    }
}

bool BulkWork::deleteAll(const TableSchema& schema, WorkProgress& progress) {
    bool diskErrorAfterCommit = false;
    run(WorkKind::DeleteAll, true, progress, [&] {
        Database writer;
        openConnection(writer, progress);
        Transaction transaction(writer, Transaction::Kind::Immediate);
        if (!emptyAtOnce(writer, schema, progress)) {
            deleteInBatches(writer, schema, progress);
        }
        // A stop that comes from here on is too late: the commit is not broken off, so that
        // what the windows then tell is what the file holds.
        if (progress.stopRequested()) {
            throw WorkStopped();
        }
        writer.stopWhenRequested(nullptr);
        transaction.commit();
        diskErrorAfterCommit = writer.diskErrorAfterCommit();
    });
    return diskErrorAfterCommit;
}

// SQLite empties a table without triggers at once, handing its pages to the free list. Left
// unwritten they are not journalled either, so a file larger than the disk's free room can be
// emptied in a moment; the deleted text stays in those pages until SQLite uses them again.
bool BulkWork::emptyAtOnce(Database& writer, const TableSchema& schema, WorkProgress& progress) {
    return emptyWithoutTriggers(writer, schema.rowid, [&] {
        writer.exec("PRAGMA secure_delete = FAST");
        progress.setStepUntold(true);
        writer.exec(schema.deleteEveryRow().c_str());
        progress.setStepUntold(false);
        progress.advance(writer.changes());
    });
}

// A table with triggers of its own loses a batch of rows at a time, which tells how far it is.
void BulkWork::deleteInBatches(Database& writer, const TableSchema& schema,
                               WorkProgress& progress) {
    Statement batch(writer.handle(), schema.deleteFirstRows());
    for (;;) {
        if (progress.stopRequested()) {
            throw WorkStopped();
        }
        batch.bind(1, std::int64_t{kDeleteBatch});
        batch.run();
        const std::int64_t deleted = writer.changes();
        if (deleted == 0) {
            break;
        }
        progress.advance(deleted);
    }
}

void BulkWork::runOnTableConnection(WorkKind kind, const std::function<void()>& work) {
    WorkProgress progress(0);
    run(kind, false, progress, work);
}

bool BulkWork::rebuildCounter(const std::string& rowid, int waitMs) {
    WorkProgress progress(0);
    bool rebuilt = false;
    run(WorkKind::Count, false, progress, [&] {
        Database counting;
        counting.open(connection_.path());
        counting.setBusyTimeout(waitMs);
        counting.setStatementTimeLimit(std::chrono::milliseconds::zero());
        rebuilt = rebuildRowCounter(counting, rowid);
    });
    return rebuilt;
}

void BulkWork::openConnection(Database& database, const WorkProgress& progress) const {
    database.open(connection_.path());
    database.setBusyTimeout(connection_.busyTimeout());
    database.setStatementTimeLimit(std::chrono::milliseconds::zero());
    database.stopWhenRequested(&progress);
}

void BulkWork::run(WorkKind kind, bool canStop, WorkProgress& progress,
                   const std::function<void()>& work) {
    // Busy until the work ends, however it ends.
    struct Busy {
        bool& flag;
        explicit Busy(bool& busy) : flag(busy) { flag = true; }
        ~Busy() { flag = false; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    } const busy(busy_);
    runner_->run(kind, canStop, progress, [&] {
        try {
            work();
        } catch (const StoreError&) {
            // A statement stopped on request says so only by its interruption.
            if (progress.stopRequested()) {
                throw WorkStopped();
            }
            throw;
        }
    });
}

}  // namespace store
