// notes-bench --cache=DIR [--rounds=N] [Google Benchmark flags]: times the program's own code
// paths beside their baselines on the generated files in DIR (notes-100000.mdb,
// notes-1000000.mdb and empty.mdb, as bench/run makes them) and prints the
// table of figures. Each figure's two sides run alternately N times in the same process
// against the same data, the files read once beforehand so that both find them in the page
// cache; a figure with no baseline, the longest stay away from the event loop, runs its one
// side N times. Working copies go to DIR/work. A side whose result is wrong (a search that finds
// something, a delete that leaves notes) fails, and its figure shows as not met. Exits with
// 1 when any target is not met.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include "Unit1.h"
#include "add.h"
#include "benchwindows.h"
#include "database.h"
#include "figures.h"
#include "find.h"
#include "loopgap.h"
#include "notetable.h"
#include "notetext.h"
#include "peaksize.h"
#include "programstart.h"
#include "resident.h"
#include "sqliteconnection.h"

namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;
using bench::BenchWindows;
using bench::Figure;
using bench::FigureReporter;
using bench::Goal;
using bench::SqliteConnection;

constexpr int kMillion = 1'000'000;
constexpr int kHundredThousand = 100'000;
constexpr int kThousand = 1'000;
constexpr int kContentField = 1;

// No generated note holds 火星, so this keyword makes both sides read every content.
constexpr std::string_view kMissingKeyword = "火星移民计划";
constexpr auto kNotFoundMessage = u"查找完毕,尚未找到您所需的内容!";
constexpr auto kAddedMessage = u"添加成功!";
constexpr auto kModifiedMessage = u"修改成功!";
constexpr auto kAllDeletedMessage = u"已经全部删除";

constexpr const char* kCountNotes = "SELECT count(*) FROM c";
constexpr const char* kCountContaining = R"sql(SELECT count(*) FROM c WHERE instr("内容", ?)>0)sql";
constexpr const char* kInsertNote = R"sql(INSERT INTO c ("题目", "内容") VALUES (?, ?))sql";
constexpr const char* kContentsInOrder = R"sql(SELECT "内容" FROM c ORDER BY rowid)sql";
constexpr const char* kDeleteAll = "DELETE FROM c";
constexpr const char* kDropCounterTriggers =
    "DROP TRIGGER c_count_insert; DROP TRIGGER c_count_delete";
// As the store sets it on every connection, so that both sides sync alike.
constexpr const char* kDurableSync = "PRAGMA synchronous = EXTRA";
constexpr const char* kAttachSource = "ATTACH DATABASE ? AS source";
constexpr const char* kCopyLastNotes = R"sql(INSERT INTO c ("题目", "内容")
    SELECT "题目", "内容" FROM
        (SELECT rowid AS place, "题目", "内容" FROM source.c ORDER BY rowid DESC LIMIT ?)
    ORDER BY place)sql";

struct Paths {
    fs::path cache;
    fs::path notes(int count) const { return cache / ("notes-" + std::to_string(count) + ".mdb"); }
    fs::path empty() const { return cache / "empty.mdb"; }
    fs::path work(const std::string& name) const { return cache / "work" / name; }
};

class OpenFile {
public:
    OpenFile(const fs::path& path, int flags) : path_(path), fd_(::open(path.c_str(), flags)) {
        if (fd_ < 0) {
            fail("cannot open");
        }
    }
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + " " + path_.string() + ": " + strerror(errno));
    }

private:
    fs::path path_;
    int fd_;
};

// Reads a file once so that both sides of a figure find it in the page cache.
void warm(const fs::path& file) {
    const OpenFile opened(file, O_RDONLY);
    std::vector<char> buffer(1 << 20);
    ssize_t got = 0;
    while ((got = ::read(opened.fd(), buffer.data(), buffer.size())) > 0) {
    }
    if (got < 0) {
        opened.fail("cannot read");
    }
}

// A copy that is on the disk before it is used, so that no side pays for writing it back.
void copyDurably(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    const OpenFile copy(to, O_RDWR);
    if (::fsync(copy.fd()) != 0) {
        copy.fail("cannot write");
    }
}

// A folder holding the notes file as c.mdb, for a side that only reads it.
fs::path folderReading(const fs::path& folder, const fs::path& notes) {
    fs::create_directories(folder);
    const fs::path database = folder / "c.mdb";
    fs::remove(database);
    std::error_code linkFailed;
    fs::create_hard_link(notes, database, linkFailed);
    if (linkFailed) {
        fs::copy_file(notes, database);
    }
    return folder;
}

std::int64_t countNotes(const fs::path& file) {
    SqliteConnection db(file.string());
    store::Statement count = db.prepare(kCountNotes);
    count.step();
    return count.int64(0);
}

// Opens each file once as the program does, so that every figure meets a file the program
// has opened before: one it made with newdb, or one it has given its note counter.
void openedOnceBefore(const Paths& paths) {
    for (const fs::path& file :
         {paths.empty(), paths.notes(kHundredThousand), paths.notes(kMillion)}) {
        store::Database db;
        db.open(file.string());
        store::NoteTable table(db);
        table.open();
    }
}

// Ends the benchmark as failed when the side did the wrong work.
bool holds(benchmark::State& state, bool condition, const std::string& failure) {
    if (!condition) {
        state.SkipWithError(failure.c_str());
    }
    return condition;
}

// Creates a figure's shared data on first use, so that a filtered-out figure costs nothing.
template <typename T>
class Lazy {
public:
    explicit Lazy(std::function<std::unique_ptr<T>()> make) : make_(std::move(make)) {}
    T& get() {
        if (!value_) {
            value_ = make_();
        }
        return *value_;
    }

private:
    std::function<std::unique_ptr<T>()> make_;
    std::unique_ptr<T> value_;
};

// Registers a figure's sides, two of them alternately, runs them, and forgets them again.
class Runner {
public:
    Runner(FigureReporter& reporter, int rounds) : reporter_(reporter), rounds_(rounds) {}

    using Body = std::function<void(benchmark::State&)>;
    using Setting = std::function<void(benchmark::internal::Benchmark*)>;

    // rounds: fewer than the run's own for a figure whose every round takes long.
    void runPair(const std::string& ours, const Body& oursBody, const std::string& baseline,
                 const Body& baselineBody, const Setting& setting,
                 std::optional<int> rounds = std::nullopt) {
        for (int round = 0; round < roundsOf(rounds); ++round) {
            add(ours, oursBody, setting);
            add(baseline, baselineBody, setting);
        }
        runAdded();
    }

    // A figure with no baseline: its one side, round after round.
    void runAlone(const std::string& name, const Body& body, const Setting& setting) {
        for (int round = 0; round < rounds_; ++round) {
            add(name, body, setting);
        }
        runAdded();
    }

private:
    int roundsOf(std::optional<int> rounds) const {
        return std::min(rounds.value_or(rounds_), rounds_);
    }

    static void add(const std::string& name, const Body& body, const Setting& setting) {
        setting(benchmark::RegisterBenchmark(name.c_str(), guarded(body))
                    ->Unit(benchmark::kMillisecond));
    }

    void runAdded() {
        benchmark::RunSpecifiedBenchmarks(&reporter_);
        benchmark::ClearRegisteredBenchmarks();
    }

    // A failure, in the figure's preparation too, fails that side and leaves the others to run.
    static Body guarded(const Body& body) {
        return [body](benchmark::State& state) {
            try {
                body(state);
            } catch (const std::exception& failure) {
                state.SkipWithError(failure.what());
            }
        };
    }

    FigureReporter& reporter_;
    int rounds_;
};

// Wall-clock time throughout: waiting for the disk is part of the work.
void once(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->UseRealTime();
}

// Store open + Count + the first row's fields, against SQLite counting the rows.
void openFigure(Runner& runner, const Paths& paths) {
    const fs::path file = paths.notes(kMillion);
    Lazy<bool> warmed([&] {
        warm(file);
        return std::make_unique<bool>(true);
    });
    runner.runPair(
        "open_1M/store",
        [&](benchmark::State& state) {
            warmed.get();
            for (auto _ : state) {
                store::Database db;
                db.open(file.string());
                store::NoteTable table(db);
                table.open();
                const int count = table.count();
                const std::string title = table.fieldText(0);
                const std::string content = table.fieldText(kContentField);
                benchmark::DoNotOptimize(title.data());
                benchmark::DoNotOptimize(content.data());
                if (!holds(state, count == kMillion && !title.empty(), "wrong count or row")) {
                    break;
                }
            }
        },
        "open_1M/sqlite_count",
        [&](benchmark::State& state) {
            warmed.get();
            for (auto _ : state) {
                if (!holds(state, countNotes(file) == kMillion, "wrong count")) {
                    break;
                }
            }
        },
        once);
}

// The real executable until its window is shown, on 1M notes and on an empty file.
void startFigure(Runner& runner, const Paths& paths) {
    struct Starters {
        bench::ProgramStarter full;
        bench::ProgramStarter empty;
    };
    Lazy<Starters> starters([&] {
        warm(paths.notes(kMillion));
        auto made = std::make_unique<Starters>(Starters{
            bench::ProgramStarter(NOTES_PROGRAM_PATH,
                                  folderReading(paths.work("start-1M"), paths.notes(kMillion))),
            bench::ProgramStarter(NOTES_PROGRAM_PATH,
                                  folderReading(paths.work("start-empty"), paths.empty()))});
        made->full.run();  // the first starts load the libraries and fonts into the cache
        made->empty.run();
        return made;
    });
    const auto timeStarts = [](benchmark::State& state, const bench::ProgramStarter& starter) {
        double peak = 0;
        for (auto _ : state) {
            const bench::ProgramStart start = starter.run();
            state.SetIterationTime(start.seconds);
            peak = std::max(peak, start.peakResidentMiB);
        }
        state.counters["peak_MiB"] = peak;
    };
    runner.runPair(
        "start_1M/program",
        [&](benchmark::State& state) { timeStarts(state, starters.get().full); },
        "start_empty/program",
        [&](benchmark::State& state) { timeStarts(state, starters.get().empty); },
        [](benchmark::internal::Benchmark* b) { b->Iterations(1)->UseManualTime(); });
}

// SpeedButton1Click on the content with a keyword no note holds, against SQLite's instr.
void searchFigure(Runner& runner, const Paths& paths) {
    struct Search {
        explicit Search(const fs::path& folder)
            : windows(folder),
              sqlite((folder / "c.mdb").string()),
              countContaining(sqlite.prepare(kCountContaining)) {
            windows.search().findChild<QRadioButton*>(u"che2"_s)->setChecked(true);
            windows.search()
                .findChild<QLineEdit*>(u"Edit1"_s)
                ->setText(QString::fromUtf8(kMissingKeyword.data(), kMissingKeyword.size()));
        }
        BenchWindows windows;
        SqliteConnection sqlite;
        store::Statement countContaining;
    };
    Lazy<Search> search([&] {
        warm(paths.notes(kMillion));
        return std::make_unique<Search>(
            folderReading(paths.work("search-1M"), paths.notes(kMillion)));
    });
    runner.runPair(
        "search_1M/SpeedButton1Click",
        [&](benchmark::State& state) {
            BenchWindows& windows = search.get().windows;
            windows.makeCurrent();
            for (auto _ : state) {
                state.PauseTiming();
                windows.main().notes().moveTo(0);
                windows.dialogs.forget();
                QCoreApplication::processEvents();
                state.ResumeTiming();
                windows.search().SpeedButton1Click();
                if (!holds(state, windows.dialogs.lastShown() == QStringView(kNotFoundMessage),
                           "the search did not end with nothing found: " +
                               windows.dialogs.lastShown().toStdString())) {
                    break;
                }
            }
        },
        "search_1M/sqlite_instr",
        [&](benchmark::State& state) {
            store::Statement& query = search.get().countContaining;
            for (auto _ : state) {
                // Bound at every pass: the reset after a pass clears the bindings, and instr
                // with no keyword reads the contents without searching them.
                query.bind(1, kMissingKeyword);
                query.step();
                const std::int64_t matches = query.int64(0);
                query.reset();
                if (!holds(state, matches == 0, "the keyword was found")) {
                    break;
                }
            }
        },
        once);
}

// The store's scan on its own, against memmem over the same contents held in memory.
void scanFigure(Runner& runner, const Paths& paths) {
    struct Scan {
        explicit Scan(const fs::path& file) {
            db.open(file.string());
            table.open();
            SqliteConnection sqlite(file.string());
            store::Statement contents = sqlite.prepare(kContentsInOrder);
            ends.reserve(kMillion);
            while (contents.step()) {
                bytes += contents.text(0);
                ends.push_back(bytes.size());
            }
        }
        store::Database db;
        store::NoteTable table{db};
        std::string bytes;              // every content, one after another
        std::vector<std::size_t> ends;  // where each content ends in bytes
    };
    Lazy<Scan> scan([&] {
        warm(paths.notes(kMillion));
        return std::make_unique<Scan>(paths.notes(kMillion));
    });
    runner.runPair(
        "scan_1M/store_findContaining",
        [&](benchmark::State& state) {
            store::NoteTable& table = scan.get().table;
            for (auto _ : state) {
                const std::optional<int> found =
                    table.findContaining(kContentField, kMissingKeyword, 0);
                if (!holds(state, !found, "the keyword was found")) {
                    break;
                }
            }
        },
        "scan_1M/memmem_in_memory",
        [&](benchmark::State& state) {
            const Scan& data = scan.get();
            for (auto _ : state) {
                std::size_t matches = 0;
                std::size_t begin = 0;
                for (const std::size_t end : data.ends) {
                    matches += memmem(data.bytes.data() + begin, end - begin,
                                      kMissingKeyword.data(), kMissingKeyword.size()) != nullptr;
                    begin = end;
                }
                if (!holds(state, matches == 0, "the keyword was found")) {
                    break;
                }
            }
        },
        once);
}

// A note of about a thousand bytes, as the editor holds it and as the file keeps it.
QString newNoteContent() {
    QString content;
    while (content.size() < 400) {
        content += u"下周一上午十点项目例会, 带上 Qt 界面设计稿和 SQLite 备份方案。\n"_s;
    }
    return content;
}

// BitBtn1Click in add mode on 100,000 notes, against one INSERT in its own transaction.
void addFigure(Runner& runner, const Paths& paths) {
    struct Add {
        Add(const fs::path& folder, const fs::path& baselineFile)
            : windows(folder), sqlite(baselineFile.string()), insert(sqlite.prepare(kInsertNote)) {
            sqlite.exec(kDurableSync);  // as the store sets it
        }
        BenchWindows windows;
        SqliteConnection sqlite;
        store::Statement insert;
        int added = 0;
    };
    Lazy<Add> add([&] {
        const fs::path folder = paths.work("add");
        copyDurably(paths.notes(kHundredThousand), folder / "c.mdb");
        copyDurably(paths.notes(kHundredThousand), paths.work("add-baseline.mdb"));
        return std::make_unique<Add>(folder, paths.work("add-baseline.mdb"));
    });
    const QString content = newNoteContent();
    const std::string storedContent = QString(content).replace(u"\n"_s, u"\r\n"_s).toStdString();
    runner.runPair(
        "add_100K/BitBtn1Click",
        [&](benchmark::State& state) {
            Add& data = add.get();
            BenchWindows& windows = data.windows;
            windows.makeCurrent();
            for (auto _ : state) {
                state.PauseTiming();
                windows.main().btnnewClick();
                windows.editor().findChild<QLineEdit*>("edittm")->setText(
                    u"新的笔记 %1"_s.arg(++data.added));
                windows.editor().findChild<QPlainTextEdit*>("Memo1")->setPlainText(content);
                windows.dialogs.forget();
                state.ResumeTiming();
                windows.editor().BitBtn1Click();
                state.PauseTiming();
                const bool added = windows.dialogs.lastShown() == QStringView(kAddedMessage);
                QCoreApplication::processEvents();
                state.ResumeTiming();
                if (!holds(
                        state, added,
                        "the note was not added: " + windows.dialogs.lastShown().toStdString())) {
                    break;
                }
            }
        },
        "add_100K/sqlite_insert",
        [&](benchmark::State& state) {
            Add& data = add.get();
            for (auto _ : state) {
                data.insert.bind(1, "新的笔记 " + std::to_string(++data.added));
                data.insert.bind(2, storedContent);
                data.insert.run();
            }
        },
        [](benchmark::internal::Benchmark* b) { b->Iterations(10)->UseRealTime(); });
}

// DELETE FROM c on a fresh copy of the source each round, the file as it is or its table
// without the counter's triggers first (not timed).
void timeSqliteDeletes(benchmark::State& state, const fs::path& source, const fs::path& file,
                       bool withoutTriggers) {
    for (auto _ : state) {
        state.PauseTiming();
        copyDurably(source, file);
        {
            SqliteConnection db(file.string());
            db.exec(kDurableSync);
            if (withoutTriggers) {
                db.exec(kDropCounterTriggers);
            }
            state.ResumeTiming();
            db.exec(kDeleteAll);
            state.PauseTiming();
        }
        const bool emptied = countNotes(file) == 0;
        state.ResumeTiming();
        if (!holds(state, emptied, "the notes were not all deleted")) {
            break;
        }
    }
}

// btndelallClick on a fresh copy of 100,000 notes, against DELETE FROM c on another.
void deleteAllFigure(Runner& runner, const Paths& paths) {
    const fs::path source = paths.notes(kHundredThousand);
    Lazy<bool> warmed([&] {
        warm(source);
        return std::make_unique<bool>(true);
    });
    runner.runPair(
        "delete_all_100K/btndelallClick",
        [&](benchmark::State& state) {
            warmed.get();
            const fs::path folder = paths.work("delete");
            for (auto _ : state) {
                state.PauseTiming();
                copyDurably(source, folder / "c.mdb");
                auto windows = std::make_unique<BenchWindows>(folder);
                windows->makeCurrent();
                QCoreApplication::processEvents();
                state.ResumeTiming();
                windows->main().btndelallClick();
                state.PauseTiming();
                const bool deleted =
                    windows->dialogs.lastShown() == QStringView(kAllDeletedMessage) &&
                    windows->main().notes().count() == 0;
                windows.reset();
                const bool emptied = countNotes(folder / "c.mdb") == 0;
                state.ResumeTiming();
                if (!holds(state, deleted && emptied, "the notes were not all deleted")) {
                    break;
                }
            }
        },
        "delete_all_100K/sqlite_delete",
        [&](benchmark::State& state) {
            warmed.get();
            timeSqliteDeletes(state, source, paths.work("delete-baseline.mdb"), false);
        },
        once);
}

// Long work with its progress window, against the same with the store running the work on the
// main thread: what keeping the windows alive costs, and how long the main thread stays away
// from the event loop meanwhile (the gap_ms counter of the first side).
constexpr int kLongWorkRounds = 2;

void setInline(BenchWindows& windows, bool inlineWork) {
    if (inlineWork) {
        windows.main().notes().setWorkRunner(nullptr);
    }
}

// SpeedButton1Click with a keyword no note holds, on 1M notes.
void searchProgressFigure(Runner& runner, const Paths& paths) {
    struct Searches {
        Searches(const fs::path& withFolder, const fs::path& withoutFolder)
            : with(withFolder), without(withoutFolder) {
            for (BenchWindows* windows : {&with, &without}) {
                windows->search().findChild<QRadioButton*>(u"che2"_s)->setChecked(true);
                windows->search()
                    .findChild<QLineEdit*>(u"Edit1"_s)
                    ->setText(QString::fromUtf8(kMissingKeyword.data(), kMissingKeyword.size()));
            }
            setInline(without, true);
        }
        BenchWindows with;
        BenchWindows without;
    };
    Lazy<Searches> searches([&] {
        warm(paths.notes(kMillion));
        return std::make_unique<Searches>(
            folderReading(paths.work("search-progress-1M"), paths.notes(kMillion)),
            folderReading(paths.work("search-inline-1M"), paths.notes(kMillion)));
    });
    const auto timeSearches = [](benchmark::State& state, BenchWindows& windows, bool measureGap) {
        windows.makeCurrent();
        bench::LoopGapMeter gaps;
        double longestGap = 0;
        for (auto _ : state) {
            state.PauseTiming();
            windows.main().notes().moveTo(0);
            windows.dialogs.forget();
            QCoreApplication::processEvents();
            state.ResumeTiming();
            if (measureGap) {
                gaps.start();
            }
            windows.search().SpeedButton1Click();
            if (measureGap) {
                longestGap = std::max(longestGap, gaps.stop());
            }
            if (!holds(state, windows.dialogs.lastShown() == QStringView(kNotFoundMessage),
                       "the search did not end with nothing found")) {
                break;
            }
        }
        if (measureGap) {
            state.counters["gap_ms"] = longestGap;
        }
    };
    runner.runPair(
        "search_1M/with_progress",
        [&](benchmark::State& state) { timeSearches(state, searches.get().with, true); },
        "search_1M/without_progress",
        [&](benchmark::State& state) { timeSearches(state, searches.get().without, false); }, once);
}

// btndelallClick on a fresh copy of 1M notes, with the largest its journal grows against the
// file; against DELETE FROM c on a copy whose table has no trigger, SQLite's fastest way.
void deleteAllProgressFigure(Runner& runner, const Paths& paths) {
    const fs::path source = paths.notes(kMillion);
    const auto timeDeletes = [&](benchmark::State& state, const std::string& name,
                                 bool inlineWork) {
        const fs::path folder = paths.work(name);
        bench::LoopGapMeter gaps;
        double longestGap = 0;
        double largestJournal = 0;
        for (auto _ : state) {
            state.PauseTiming();
            copyDurably(source, folder / "c.mdb");
            auto windows = std::make_unique<BenchWindows>(folder);
            windows->makeCurrent();
            setInline(*windows, inlineWork);
            QCoreApplication::processEvents();
            bench::PeakSize journal(folder / "c.mdb-journal");
            state.ResumeTiming();
            gaps.start();
            windows->main().btndelallClick();
            longestGap = std::max(longestGap, gaps.stop());
            state.PauseTiming();
            largestJournal =
                std::max(largestJournal, 100.0 * static_cast<double>(journal.stop()) /
                                             static_cast<double>(fs::file_size(source)));
            const bool deleted = windows->dialogs.lastShown() == QStringView(kAllDeletedMessage) &&
                                 windows->main().notes().count() == 0;
            windows.reset();
            state.ResumeTiming();
            if (!holds(state, deleted, "the notes were not all deleted")) {
                break;
            }
        }
        if (!inlineWork) {
            state.counters["gap_ms"] = longestGap;
            state.counters["journal_pct"] = largestJournal;
        }
    };
    runner.runPair(
        "delete_all_1M/with_progress",
        [&](benchmark::State& state) { timeDeletes(state, "delete-progress", false); },
        "delete_all_1M/without_progress",
        [&](benchmark::State& state) { timeDeletes(state, "delete-inline", true); }, once,
        kLongWorkRounds);
    runner.runPair(
        "delete_all_1M/with_progress",
        [&](benchmark::State& state) { timeDeletes(state, "delete-progress", false); },
        "delete_all_1M/sqlite_delete_without_triggers",
        [&](benchmark::State& state) {
            timeSqliteDeletes(state, source, paths.work("delete-untriggered") / "c.mdb", true);
        },
        once, kLongWorkRounds);
}

// A folder whose c.mdb holds the last notes of a larger file, so that Ctrl+End ends on the
// same screen in both: the same rows under the grid's last page and the same note shown.
fs::path folderWithLastNotes(const fs::path& folder, const fs::path& larger, int notes) {
    fs::create_directories(folder);
    const fs::path database = folder / "c.mdb";
    fs::copy_file(Paths{larger.parent_path()}.empty(), database,
                  fs::copy_options::overwrite_existing);
    SqliteConnection db(database.string());
    store::Statement attach = db.prepare(kAttachSource);
    attach.bind(1, larger.string());
    attach.step();
    store::Statement copy = db.prepare(kCopyLastNotes);
    copy.bind(1, std::int64_t{notes});
    copy.step();
    return folder;
}

// Ctrl+End in the grid and the window repainted, on 1M notes and on the last 1,000 of them.
void jumpFigure(Runner& runner, const Paths& paths) {
    struct Jump {
        Jump(const fs::path& fullFolder, const fs::path& smallFolder)
            : full(fullFolder), small(smallFolder) {}
        BenchWindows full;
        BenchWindows small;
    };
    Lazy<Jump> jump([&] {
        warm(paths.notes(kMillion));
        return std::make_unique<Jump>(
            folderReading(paths.work("jump-1M"), paths.notes(kMillion)),
            folderWithLastNotes(paths.work("jump-1K"), paths.notes(kMillion), kThousand));
    });
    const auto timeJumps = [](benchmark::State& state, BenchWindows& windows, int notes) {
        windows.makeCurrent();
        QTableView& grid = windows.grid();
        for (auto _ : state) {
            state.PauseTiming();
            QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
            windows.main().repaint();
            QCoreApplication::processEvents();
            state.ResumeTiming();
            QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
            QCoreApplication::processEvents();
            windows.main().repaint();
            if (!holds(state, windows.main().notes().currentRow() == notes - 1,
                       "Ctrl+End did not reach the last note")) {
                break;
            }
        }
    };
    runner.runPair(
        "ctrl_end_1M/grid",
        [&](benchmark::State& state) { timeJumps(state, jump.get().full, kMillion); },
        "ctrl_end_1K/grid",
        [&](benchmark::State& state) { timeJumps(state, jump.get().small, kThousand); },
        [](benchmark::internal::Benchmark* b) { b->MinTime(0.2)->UseRealTime(); });
}

// The window comes to the front, as the user's click on it brings it, so that keys typed go to
// its focus widget.
bool activated(QWidget& window) {
    window.windowHandle()->requestActivate();
    return QTest::qWaitForWindowActive(window.windowHandle());
}

// Letters that press no button (A, E, F and D do), typed into the grid. No title of the
// generated notes begins with X, Z, K or J: the view's search for a row by its first letters
// would read every row to find none. Titles begin with Q and with "bug": a search would move
// the row to one.
constexpr Qt::Key kSpacedLetters[] = {Qt::Key_X, Qt::Key_Q, Qt::Key_Z, Qt::Key_K, Qt::Key_J};
constexpr Qt::Key kLettersInSuccession[] = {Qt::Key_B, Qt::Key_U, Qt::Key_G};
// Past the keyboard's search interval, so that the next letter would start a search anew.
constexpr int kPastSearchIntervalMs = 100;

// The event loop waits as the program's does between the user's keys. Not QTest::qWait,
// which sleeps away from the loop for 10 ms at a time.
void idle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Each spaced letter after a pause, then the others one right after the other, as a word typed.
void typeLetters(QWindow& window) {
    const int pause = QApplication::keyboardInputInterval() + kPastSearchIntervalMs;
    for (const Qt::Key letter : kSpacedLetters) {
        QTest::keyClick(&window, letter);
        idle(pause);
    }
    for (const Qt::Key letter : kLettersInSuccession) {
        QTest::keyClick(&window, letter);
    }
}

// Letters typed into the read-only grid through the window, on 1M notes: the longest stay away
// from the event loop (gap_ms), the row and the other windows left as they were.
void typedLettersFigure(Runner& runner, const Paths& paths) {
    Lazy<BenchWindows> letters([&] {
        warm(paths.notes(kMillion));
        return std::make_unique<BenchWindows>(
            folderReading(paths.work("letters-1M"), paths.notes(kMillion)));
    });
    runner.runAlone(
        "typed_letters_1M/grid",
        [&](benchmark::State& state) {
            BenchWindows& windows = letters.get();
            windows.makeCurrent();
            bench::LoopGapMeter gaps;
            double longestGap = 0;
            for (auto _ : state) {
                state.PauseTiming();
                const bool focused = activated(windows.main()) && windows.grid().hasFocus();
                const int row = windows.main().notes().currentRow();
                windows.dialogs.forget();
                state.ResumeTiming();
                if (!holds(state, focused, "the grid does not have the focus")) {
                    break;
                }
                gaps.start();
                typeLetters(*windows.main().windowHandle());
                QCoreApplication::processEvents();
                longestGap = std::max(longestGap, gaps.stop());
                const bool unmoved = windows.main().notes().currentRow() == row &&
                                     windows.grid().currentIndex().row() == row;
                const bool nothingElse = windows.dialogs.lastShown().isEmpty() &&
                                         !windows.editor().isVisible() &&
                                         !windows.search().isVisible();
                if (!holds(state, unmoved, "the letters moved the grid's row") ||
                    !holds(state, nothingElse, "the letters started a command")) {
                    break;
                }
            }
            state.counters["gap_ms"] = longestGap;
        },
        once);
}

constexpr std::size_t kLargeNoteBytes = 10'000'000;
constexpr int kLargeNoteRow = kThousand / 2;
constexpr const char* kSetContentAtRow = R"sql(UPDATE c SET "内容" = ?
    WHERE rowid = (SELECT rowid FROM c ORDER BY rowid LIMIT 1 OFFSET ?))sql";

// About 10 MB of the generated text: the notes' contents one after another, joined by CR LF as
// their own lines are.
std::string largeContent(const fs::path& notes) {
    SqliteConnection db(notes.string());
    store::Statement contents = db.prepare(kContentsInOrder);
    std::string content;
    while (content.size() < kLargeNoteBytes && contents.step()) {
        content += content.empty() ? "" : "\r\n";
        content += contents.text(0);
    }
    if (content.size() < kLargeNoteBytes) {
        throw std::runtime_error(notes.string() + " holds less than the large note's text");
    }
    return content;
}

// A folder whose c.mdb holds the last 1,000 notes of a larger file, the one at kLargeNoteRow
// with content in place of its own.
fs::path folderWithLargeNote(const fs::path& folder, const fs::path& larger,
                             const std::string& content) {
    folderWithLastNotes(folder, larger, kThousand);
    SqliteConnection db((folder / "c.mdb").string());
    store::Statement update = db.prepare(kSetContentAtRow);
    update.bind(1, content);
    update.bind(2, std::int64_t{kLargeNoteRow});
    update.run();
    return folder;
}

struct LargeNote {
    LargeNote(const fs::path& folder, const fs::path& larger, int times)
        : LargeNote(folder, larger, repeated(largeContent(larger), times)) {}
    LargeNote(const fs::path& folder, const fs::path& larger, const std::string& content)
        : shown(notetext::linesShown(content)),
          windows(folderWithLargeNote(folder, larger, content)) {}
    static std::string repeated(const std::string& content, int times) {
        std::string whole = content;
        for (int time = 1; time < times; ++time) {
            whole.append("\r\n").append(content);
        }
        return whole;
    }
    QString shown;  // as the content view shows it, lines joined by LF
    BenchWindows windows;
};

// Waits in the event loop until the condition holds; false after 60 s.
bool settles(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 60'000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// On a note of 10 or 100 MB, through the windows, the longest stay away from the event loop
// (gap_ms): down from its neighbour in the grid until the content view holds all of it; 修改
// until the editor shows it; a letter added at its end and 修改 until "修改成功!". The last
// also gives the peak resident memory it took beyond what the process held before the editor
// opened (peak_extra_MiB).
void largeNoteFigure(Runner& runner, const Paths& paths) {
    for (const int megabytes : {10, 100}) {
        const std::string name = "large_note_" + std::to_string(megabytes) + "MB";
        Lazy<LargeNote> large([&, megabytes, name] {
            return std::make_unique<LargeNote>(paths.work(name), paths.notes(kHundredThousand),
                                               megabytes / 10);
        });
        const auto standOn = [](BenchWindows& windows, int row) {
            windows.main().notes().moveTo(row);
            windows.main().repaint();
            QCoreApplication::processEvents();
            return activated(windows.main()) && windows.grid().currentIndex().row() == row;
        };
        runner.runAlone(
            name + "/shown",
            [&](benchmark::State& state) {
                LargeNote& note = large.get();
                BenchWindows& windows = note.windows;
                windows.makeCurrent();
                const auto& memo = *windows.main().findChild<ContentView*>(u"DBMemo1"_s);
                bench::LoopGapMeter gaps;
                double longestGap = 0;
                for (auto _ : state) {
                    state.PauseTiming();
                    const bool ready = standOn(windows, kLargeNoteRow - 1) &&
                                       windows.grid().hasFocus() &&
                                       settles([&] { return memo.showsWhole(); }) &&
                                       memo.shownText() != note.shown;
                    state.ResumeTiming();
                    if (!holds(state, ready,
                               "the grid does not stand on the large note's neighbour")) {
                        break;
                    }
                    gaps.start();
                    QTest::keyClick(windows.main().windowHandle(), Qt::Key_Down);
                    while (!memo.showsWhole()) {
                        QCoreApplication::processEvents();
                    }
                    windows.main().repaint();
                    longestGap = std::max(longestGap, gaps.stop());
                    state.PauseTiming();
                    const bool shown = windows.main().notes().currentRow() == kLargeNoteRow &&
                                       memo.shownText() == note.shown;
                    state.ResumeTiming();
                    if (!holds(state, shown, "the content view does not show the large note")) {
                        break;
                    }
                }
                state.counters["gap_ms"] = longestGap;
            },
            once);
        runner.runAlone(
            name + "/edited",
            [&](benchmark::State& state) {
                LargeNote& note = large.get();
                BenchWindows& windows = note.windows;
                windows.makeCurrent();
                Tad& editor = windows.editor();
                const auto& box = *editor.findChild<QPlainTextEdit*>(u"Memo1"_s);
                bench::LoopGapMeter gaps;
                double opening = 0;
                double confirming = 0;
                double peakExtra = 0;
                for (auto _ : state) {
                    state.PauseTiming();
                    const bool ready = standOn(windows, kLargeNoteRow) && !editor.isVisible();
                    windows.dialogs.forget();
                    const double before = bench::residentMiB(getpid());
                    bench::resetPeakResident();
                    state.ResumeTiming();
                    if (!holds(state, ready, "the grid does not stand on the large note")) {
                        break;
                    }
                    gaps.start();
                    QTest::keyClick(windows.main().windowHandle(), Qt::Key_E, Qt::AltModifier);
                    const bool opened = settles([&] { return editor.isVisible(); });
                    opening = std::max(opening, gaps.stop());
                    if (!holds(state,
                               opened && box.document()->characterCount() > note.shown.size(),
                               "the editor does not show the large note")) {
                        break;
                    }
                    state.PauseTiming();
                    QTest::keyClick(editor.windowHandle(), Qt::Key_Tab);
                    QTest::keyClick(editor.windowHandle(), Qt::Key_End, Qt::ControlModifier);
                    QTest::keyClick(editor.windowHandle(), Qt::Key_X);
                    state.ResumeTiming();
                    gaps.start();
                    QTest::keyClick(editor.windowHandle(), Qt::Key_E, Qt::AltModifier);
                    const bool written = settles([&] {
                        return windows.dialogs.lastShown() == QStringView(kModifiedMessage);
                    });
                    confirming = std::max(confirming, gaps.stop());
                    peakExtra = std::max(peakExtra, bench::peakResidentMiB(getpid()) - before);
                    if (!holds(state, written,
                               "the note was not written: " +
                                   windows.dialogs.lastShown().toStdString())) {
                        break;
                    }
                    note.shown += u'x';
                }
                state.counters["open_gap_ms"] = opening;
                state.counters["confirm_gap_ms"] = confirming;
                state.counters["peak_extra_MiB"] = peakExtra;
            },
            once);
    }
}

// A note's content of about `bytes` bytes, whole lines of mixed text joined by CR LF.
std::string storedLines(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 128);
    for (int line = 1; text.size() < bytes; ++line) {
        text += "第" + std::to_string(line) + "行 a line of a long note, 一行长的笔记\r\n";
    }
    return text;
}

// A content's lines converted between the store and the windows, each way, at a size against
// ten conversions of a tenth of it: linear cost shows as a ratio near 1. At 100 MB the fresh
// buffers' first touch and the memory's speed bound both sides, the whole more than the
// tenths, which reuse theirs: that ratio is reported.
void linesFigure(Runner& runner, const Paths&) {
    constexpr std::size_t kMegabyte = 1024 * 1024;
    struct Texts {
        std::string stored;
        std::string storedTenth;
        QString shown;
        QString shownTenth;
    };
    for (const std::size_t megabytes : {10, 100}) {
        const std::string size = std::to_string(megabytes) + "MB";
        Lazy<Texts> texts([megabytes] {
            auto made = std::make_unique<Texts>();
            made->stored = storedLines(megabytes * kMegabyte);
            made->storedTenth = storedLines(megabytes * kMegabyte / 10);
            made->shown = notetext::linesShown(made->stored);
            made->shownTenth = notetext::linesShown(made->storedTenth);
            return made;
        });
        // One conversion of the whole against ten of the tenth, under the figure's name.
        const auto pair = [&](const std::string& name, const auto& convert, const auto& whole,
                              const auto& tenth) {
            const auto timed = [&convert](benchmark::State& state, int times, const auto& text) {
                for (auto _ : state) {
                    for (int i = 0; i < times; ++i) {
                        benchmark::DoNotOptimize(convert(text).size());
                    }
                }
            };
            runner.runPair(
                name + "_" + size + "/whole",
                [&](benchmark::State& state) { timed(state, 1, whole(texts.get())); },
                name + "_" + size + "/ten_tenths",
                [&](benchmark::State& state) { timed(state, 10, tenth(texts.get())); }, once);
        };
        pair(
            "lines_shown", [](const std::string& text) { return notetext::linesShown(text); },
            [](const Texts& t) -> const std::string& { return t.stored; },
            [](const Texts& t) -> const std::string& { return t.storedTenth; });
        pair(
            "lines_stored", [](const QString& text) { return notetext::linesStored(text); },
            [](const Texts& t) -> const QString& { return t.shown; },
            [](const Texts& t) -> const QString& { return t.shownTenth; });
    }
}

std::vector<Figure> figures() {
    return {
        {"open store + first row, 1M notes (vs SELECT count(*))", "open_1M/store",
         "open_1M/sqlite_count", Goal::RatioAtMost, 1.5, ""},
        {"program start to window shown, 1M notes (vs empty c.mdb)", "start_1M/program",
         "start_empty/program", Goal::RatioAtMost, 2.0, ""},
        {"no-match content search, 1M (SpeedButton1Click vs instr)", "search_1M/SpeedButton1Click",
         "search_1M/sqlite_instr", Goal::RatioAtMost, 1.2, ""},
        {"content scan, 1M (store vs memmem in memory)", "scan_1M/store_findContaining",
         "scan_1M/memmem_in_memory", Goal::RatioAtMost, 1.5, ""},
        {"add one note durable, 100K (BitBtn1Click vs INSERT)", "add_100K/BitBtn1Click",
         "add_100K/sqlite_insert", Goal::RatioAtMost, 2.0, ""},
        {"delete all, 100K (btndelallClick vs DELETE FROM c)", "delete_all_100K/btndelallClick",
         "delete_all_100K/sqlite_delete", Goal::RatioAtMost, 2.0, ""},
        {"Ctrl+End + repaint, 1M notes (vs its last 1,000)", "ctrl_end_1M/grid", "ctrl_end_1K/grid",
         Goal::RatioAtMost, 2.0, ""},
        {"peak resident size, 1M notes (vs empty c.mdb)", "start_1M/program", "start_empty/program",
         Goal::ExtraAtMost, 48, "peak_MiB"},
        {"longest stay away from the event loop, delete all 1M", "delete_all_1M/with_progress", "",
         Goal::AtMost, 100, "gap_ms"},
        {"longest stay away from the event loop, no-match search 1M", "search_1M/with_progress", "",
         Goal::AtMost, 100, "gap_ms"},
        {"delete all 1M (btndelallClick vs DELETE FROM c without triggers)",
         "delete_all_1M/with_progress", "delete_all_1M/sqlite_delete_without_triggers",
         Goal::RatioAtMost, 1.1, ""},
        {"largest journal of delete all 1M, against the file", "delete_all_1M/with_progress", "",
         Goal::AtMost, 10, "journal_pct"},
        {"delete all 1M, with progress window (vs without)", "delete_all_1M/with_progress",
         "delete_all_1M/without_progress", Goal::RatioAtMost, 1.1, ""},
        {"no-match search 1M, with progress window (vs without)", "search_1M/with_progress",
         "search_1M/without_progress", Goal::RatioAtMost, 1.1, ""},
        {"longest stay away from the event loop, letters typed into the grid 1M",
         "typed_letters_1M/grid", "", Goal::AtMost, 100, "gap_ms"},
        {"longest stay away from the event loop, a 10 MB note selected and shown",
         "large_note_10MB/shown", "", Goal::AtMost, 100, "gap_ms"},
        {"longest stay away from the event loop, a 100 MB note selected and shown",
         "large_note_100MB/shown", "", Goal::AtMost, 100, "gap_ms"},
        {"longest stay away from the event loop, 修改 opening a 10 MB note",
         "large_note_10MB/edited", "", Goal::AtMost, 100, "open_gap_ms"},
        {"longest stay away from the event loop, 修改 opening a 100 MB note",
         "large_note_100MB/edited", "", Goal::AtMost, 100, "open_gap_ms"},
        {"longest stay away from the event loop, 修改 confirming a 10 MB note",
         "large_note_10MB/edited", "", Goal::AtMost, 100, "confirm_gap_ms"},
        {"longest stay away from the event loop, 修改 confirming a 100 MB note",
         "large_note_100MB/edited", "", Goal::AtMost, 100, "confirm_gap_ms"},
        {"peak resident memory beyond the process's, 修改 of a 100 MB note",
         "large_note_100MB/edited", "", Goal::AtMost, 300, "peak_extra_MiB"},
        {"content lines to the windows, 10 MB (vs 10 x 1 MB)", "lines_shown_10MB/whole",
         "lines_shown_10MB/ten_tenths", Goal::RatioAtMost, 1.5, ""},
        {"content lines to the windows, 100 MB (vs 10 x 10 MB)", "lines_shown_100MB/whole",
         "lines_shown_100MB/ten_tenths", Goal::RatioReport, 0, ""},
        {"content lines to the store, 10 MB (vs 10 x 1 MB)", "lines_stored_10MB/whole",
         "lines_stored_10MB/ten_tenths", Goal::RatioAtMost, 1.5, ""},
        {"content lines to the store, 100 MB (vs 10 x 10 MB)", "lines_stored_100MB/whole",
         "lines_stored_100MB/ten_tenths", Goal::RatioReport, 0, ""},
    };
}

struct Options {
    fs::path cache;
    int rounds = 5;
};

std::optional<Options> parseOptions(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with("--cache=")) {
            options.cache = fs::path(argument.substr(8));
        } else if (argument.starts_with("--rounds=")) {
            options.rounds = std::atoi(argv[i] + 9);
        } else {
            std::cerr << "notes-bench: unknown argument " << argument << '\n';
            return std::nullopt;
        }
    }
    if (options.cache.empty() || options.rounds < 1) {
        return std::nullopt;
    }
    return options;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Tarvesh"_s);
    benchmark::Initialize(&argc, argv);
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: notes-bench --cache=DIR [--rounds=N] [--benchmark_filter=...]\n"
                     "  DIR holds notes-100000.mdb, notes-1000000.mdb and empty.mdb\n";
        return 2;
    }
    const Paths paths{options->cache};
    FigureReporter reporter;
    Runner runner(reporter, options->rounds);
    try {
        openedOnceBefore(paths);
        for (const auto& figure :
             {openFigure, startFigure, searchFigure, scanFigure, addFigure, deleteAllFigure,
              jumpFigure, searchProgressFigure, deleteAllProgressFigure, typedLettersFigure,
              largeNoteFigure, linesFigure}) {
            figure(runner, paths);
        }
    } catch (const std::exception& failure) {
        std::cerr << "notes-bench: " << failure.what() << '\n';
        return 1;
    }
    const bench::FigureTable table = bench::figureTable(figures(), reporter);
    std::cout << "\nFastest of " << options->rounds << " alternating rounds per side; "
              << std::thread::hardware_concurrency() << " cores.\n\n"
              << table.text;
    return table.allMet ? 0 : 1;
}
