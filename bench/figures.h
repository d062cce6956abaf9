// The figures of the benchmark table: each pairs a run of the program's own code path with
// its baseline from the same process and the same file, or stands alone with a counter of its
// own (the longest stay away from the event loop). FigureReporter prints every run as
// Google Benchmark's console does and keeps, per benchmark name, the fastest time per
// iteration (the least disturbed by other work on the machine, taken alike for both sides),
// the largest of each counter and the first error. Runs are named without their settings
// ("open_1M/store", not ".../iterations:1/real_time"). figureTable() lays them out as one table
// with each target marked met or not met; a side that failed or never ran shows as missing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

enum class Goal {
    RatioAtMost,  // ours / baseline must not exceed target
    RatioReport,  // the ratio is reported, with no target
    ExtraAtMost,  // ours - baseline must not exceed target (a counter, in MiB)
    AtMost,  // ours alone must not exceed target (a counter, in ms or, named so, MiB); no baseline
    Report,  // ours alone is reported (a counter, as for AtMost), with no target; no baseline
};

struct Figure {
    std::string title;
    std::string oursRun;      // benchmark name of the program's side
    std::string baselineRun;  // benchmark name of the baseline
    Goal goal = Goal::RatioAtMost;
    double target = 0;
    std::string counter;  // for ExtraAtMost, AtMost and Report: the counter; otherwise the time
};

class FigureReporter final : public benchmark::ConsoleReporter {
public:
    FigureReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
    // The machine is described before the first figure only.
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;

    struct Result {
        double fastestMilliseconds = 0;
        std::map<std::string, double> largestCounters;
        std::string error;
        int runs = 0;
    };
    const Result* result(const std::string& name) const;

private:
    std::map<std::string, Result> results_;
    bool contextShown_ = false;
};

struct FigureTable {
    std::string text;
    bool allMet = false;  // every target met (reported figures count as met)
};

FigureTable figureTable(const std::vector<Figure>& figures, const FigureReporter& reporter);

}  // namespace bench
