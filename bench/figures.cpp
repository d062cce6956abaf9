/*
 * Collects benchmark results by name and turns them into a text table with a verdict per figure.
 * The library feeds runs into FigureReporter, which merges repeated rounds of one name into a
 * single Result. Once the runs are over, figureTable() has rowOf() look up each figure's sides by
 * name, so the names in a Figure must match the registered ones exactly. A missing side, an error
 * or an absent counter becomes a "not met" row with the reason, not an exception.
 */
#include "figures.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

namespace bench {

namespace {

// Cells in print order. Rows are filled by position, here and for the header, so a reordered field
// changes what every column shows.
struct Row {
    std::string title;
    std::string ours;
    std::string baseline;
    std::string comparison;
    std::string target;
    std::string verdict;
};

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The figure's value for one side, or why there is none.
std::optional<double> sideValue(const FigureReporter& reporter, const std::string& name,
                                const Figure& figure, std::string& problem) {
    const FigureReporter::Result* result = reporter.result(name);
    if (result == nullptr) {
        problem = name + " did not run";
        return std::nullopt;
    }
    // One failed round fails the whole side, even when other rounds under the same name gave good
    // times.
    if (!result->error.empty()) {
        problem = name + ": " + result->error;
        return std::nullopt;
    }
    if (figure.goal == Goal::RatioAtMost || figure.goal == Goal::RatioReport) {
        return result->fastestMilliseconds;
    }
    const auto counter = result->largestCounters.find(figure.counter);
    if (counter == result->largestCounters.end()) {
        problem = name + " has no " + figure.counter;
        return std::nullopt;
    }
    return counter->second;
}

// A counter is in milliseconds unless its name says MiB or per cent.
const char* unitOf(const std::string& counter) {
    if (counter.ends_with("_MiB")) {
        return "MiB";
    }
    return counter.ends_with("_pct") ? "%" : "ms";
}

Row rowOf(const Figure& figure, const FigureReporter& reporter) {
    // Starts as "not met" with dashes, so the early returns below leave the unknown cells as "-".
    Row row{figure.title, "-", "-", "-", "-", "not met"};
    switch (figure.goal) {
        case Goal::RatioAtMost:
            row.target = formatted("<= %.1fx", figure.target);
            break;
        case Goal::RatioReport:
            row.target = "reported";
            break;
        case Goal::ExtraAtMost:
            row.target = formatted("<= +%.0f MiB", figure.target);
            break;
        case Goal::AtMost:
            row.target = formatted("<= %.0f ", figure.target) + unitOf(figure.counter);
            break;
        case Goal::Report:
            row.target = "reported";
            break;
    }
    std::string oursProblem;
    std::string baselineProblem;
    const std::optional<double> ours = sideValue(reporter, figure.oursRun, figure, oursProblem);
    if (figure.goal == Goal::AtMost || figure.goal == Goal::Report) {
        if (!ours) {
            row.verdict = "not met (" + oursProblem + ")";
            return row;
        }
        row.ours = formatted("%.1f ", *ours) + unitOf(figure.counter);
        if (figure.goal == Goal::Report) {
            row.verdict = "reported";
        } else {
            // The unrounded value is compared: with a target of 100, 100.04 prints as "100.0 ms"
            // and is still not met.
            row.verdict = *ours <= figure.target ? "met" : "not met";
        }
        return row;
    }
    const std::optional<double> baseline =
        sideValue(reporter, figure.baselineRun, figure, baselineProblem);
    if (!ours || !baseline) {
        // When both sides are missing, only the reason for ours is given.
        row.verdict = "not met (" + (ours ? baselineProblem : oursProblem) + ")";
        return row;
    }
    if (figure.goal == Goal::ExtraAtMost) {
        const double extra = *ours - *baseline;
        row.ours = formatted("%.1f MiB", *ours);
        row.baseline = formatted("%.1f MiB", *baseline);
        row.comparison = formatted("%+.1f MiB", extra);
        row.verdict = extra <= figure.target ? "met" : "not met";
        return row;
    }
    // A baseline of zero gives infinity or NaN; neither compares as within the target, so the
    // verdict is "not met".
    const double ratio = *ours / *baseline;
    row.ours = formatted("%.2f ms", *ours);
    row.baseline = formatted("%.2f ms", *baseline);
    // Two significant digits for a ratio far below one, which two decimals would show as 0.00.
    row.comparison = formatted(ratio < 0.1 ? "%.2gx" : "%.2fx", ratio);
    if (figure.goal == Goal::RatioReport) {
        row.verdict = "reported";
    } else {
        row.verdict = ratio <= figure.target ? "met" : "not met";
    }
    return row;
}

// Display width: a Chinese character takes two columns, other text one per character.
std::size_t columns(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // UTF-8 continuation bytes add nothing; the lead byte has already counted for the
        // character.
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        // Lead bytes from 0xE0 start sequences of three or four bytes, counted as two columns. "修改
        // 10" is 9 bytes long but 2+2+1+1+1 = 7 columns wide.
        width += byte >= 0xE0 ? 2 : 1;
    }
    return width;
}

std::string padded(const std::string& text, std::size_t width) {
    // The sizes are unsigned, so the comparison keeps text wider than the column from wrapping to
    // a huge count.
    return text + std::string(width > columns(text) ? width - columns(text) : 0, ' ');
}

}  // namespace

void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Aggregates such as means are printed by the console reporter below but kept out of the
        // results.
        if (run.run_type != Run::RT_Iteration) {
            continue;
        }
        // The bare function name leaves out the settings, so alternating rounds of one side meet
        // in the same entry.
        Result& result = results_[run.run_name.function_name];
        if (run.error_occurred) {
            result.error = result.error.empty() ? run.error_message : result.error;
            continue;
        }
        // The accumulated time is in seconds over all iterations: 0.05 s over 10 iterations gives
        // 5 ms.
        const double milliseconds =
            run.iterations > 0 ? run.real_accumulated_time * 1e3 / run.iterations : 0;
        // The first good run is taken as it is; a minimum against the initial 0 would stay 0.
        result.fastestMilliseconds =
            result.runs == 0 ? milliseconds : std::min(result.fastestMilliseconds, milliseconds);
        for (const auto& [name, counter] : run.counters) {
            // emplace leaves an existing entry alone and returns it, so the next line can raise it
            // to the larger value.
            auto [entry, inserted] = result.largestCounters.emplace(name, counter.value);
            entry->second = inserted ? counter.value : std::max(entry->second, counter.value);
        }
        ++result.runs;
    }
    ConsoleReporter::ReportRuns(runs);
}

// The library calls this at the start of each batch of benchmarks. Later calls still go to the
// base class, which resets its column layout there, but with the machine's description diverted.
bool FigureReporter::ReportContext(const Context& context) {
    if (!contextShown_) {
        contextShown_ = true;
        return ConsoleReporter::ReportContext(context);
    }
    // The console reporter writes the machine's description to its error stream.
    std::ostream& errors = GetErrorStream();
    std::ostringstream discarded;
    SetErrorStream(&discarded);
    const bool proceed = ConsoleReporter::ReportContext(context);
    // Restored before returning, because the reporter keeps a pointer to the stream and discarded
    // ends with this call.
    SetErrorStream(&errors);
    return proceed;
}

// Null when no iteration run of that name was reported; a name whose runs all failed still has a
// Result, with its error set.
const FigureReporter::Result* FigureReporter::result(const std::string& name) const {
    const auto found = results_.find(name);
    return found == results_.end() ? nullptr : &found->second;
}

// Works in two passes, since a column's width is known only after every row is built. With no
// figures it returns the header alone and allMet true.
FigureTable figureTable(const std::vector<Figure>& figures, const FigureReporter& reporter) {
    std::vector<Row> rows{{"figure", "ours", "baseline", "ours/baseline", "target", "verdict"}};
    bool allMet = true;
    for (const Figure& figure : figures) {
        rows.push_back(rowOf(figure, reporter));
        const std::string& verdict = rows.back().verdict;
        // Matches the exact words rowOf() writes; any other verdict, such as "not met (...)",
        // clears allMet for good.
        allMet = allMet && (verdict == "met" || verdict == "reported");
    }
    std::vector<std::size_t> widths(6, 0);
    for (const Row& row : rows) {
        const std::string* cells[] = {&row.title,      &row.ours,   &row.baseline,
                                      &row.comparison, &row.target, &row.verdict};
        for (std::size_t i = 0; i < 6; ++i) {
            widths[i] = std::max(widths[i], columns(*cells[i]));
        }
    }
    std::string table;
    for (const Row& row : rows) {
        const std::string* cells[] = {&row.title,      &row.ours,   &row.baseline,
                                      &row.comparison, &row.target, &row.verdict};
        std::string line = "|";
        for (std::size_t i = 0; i < 6; ++i) {
            line += ' ';
            line += padded(*cells[i], widths[i]);
            line += " |";
        }
        table += line;
        table += '\n';
        // Compares addresses, not contents, to find the header, which alone is followed by a rule.
        if (&row == &rows.front()) {
            std::string rule = "|";
            for (const std::size_t width : widths) {
                // The two extra dashes cover the spaces around a cell: a column 4 wide gets 6
                // dashes.
                rule += std::string(width + 2, '-') + "|";
            }
            table += rule;
            table += '\n';
        }
    }
    return {table, allMet};
}

}  // namespace bench
