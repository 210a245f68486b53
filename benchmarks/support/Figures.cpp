/*
 * Collects figures in two lists, one for values a caller measures whole and one for pairs of
 * benchmark bodies, and Main works through both. It first runs the wanted whole figures and prints
 * each as it comes. It then registers both bodies of each wanted ratio with Google Benchmark,
 * gathers their times in a Collector and divides the summaries. One missed goal in either part
 * makes the exit status 1, but the remaining figures still run.
 */
#include "support/Figures.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace VeskBench {

namespace {

struct RatioFigure {
    std::string name;
    double goal;
    Body measured, baseline;
    Judge judge;
};

// The list is built on first use, so a figure can be registered even from another file's static
// initialiser.
std::vector<RatioFigure>& Figures() {
    static std::vector<RatioFigure> figures;
    return figures;
}

// One of the two functions is set and the other left empty. Main tests rounds first, because
// calling an empty std::function throws.
struct WholeFigure {
    std::string name;
    double goal;
    std::function<double()> measure;
    std::function<Rounds()> rounds;  // instead of measure
    Judge judge = Judge::Fastest;
};

std::vector<WholeFigure>& WholeFigures() {
    static std::vector<WholeFigure> figures;
    return figures;
}

bool Wanted(const std::vector<std::string>& wanted, const std::string& name) {
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end();
}

/// Keeps the time of every repetition of each benchmark and prints nothing: on a shared machine the
/// fastest run is the one least disturbed by others, and the median the usual one.
class Collector : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregate rows such as means are no repetitions of their own, and a failed run has
            // no usable time.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            // The adjusted time is per iteration, so runs with different iteration counts compare.
            // Registrations under the same name add to one list.
            rounds[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        }
    }
    /// The summary of one benchmark's rounds, or none when it never ran.
    std::optional<Rounds> Of(const std::string& name) const {
        auto it = rounds.find(name);
        if (it == rounds.end() || it->second.empty()) return std::nullopt;
        return Summarise(it->second);
    }
    std::map<std::string, std::vector<double>> rounds;
};

constexpr int Repetitions = 5;

}  // namespace

void Figure(std::string name, double goal, std::function<double()> measure) {
    WholeFigures().push_back({std::move(name), goal, std::move(measure), {}, Judge::Fastest});
}

void RoundsFigure(std::string name, double goal, std::function<Rounds()> measure, Judge judge) {
    WholeFigures().push_back({std::move(name), goal, {}, std::move(measure), judge});
}

void Ratio(std::string name, double goal, Body measured, Body baseline, Judge judge) {
    Figures().push_back({std::move(name), goal, std::move(measured), std::move(baseline), judge});
}

int Main(int argc, char** argv) {
    std::vector<char*> passed{argv[0]};
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--benchmark_", 0) == 0)
            passed.push_back(argv[i]);
        else
            wanted.push_back(arg);
    }
    // Initialize takes the count by address and lowers it as it removes the options it knows.
    int passedCount = static_cast<int>(passed.size());
    benchmark::Initialize(&passedCount, passed.data());

    int status = 0;
    for (const WholeFigure& f : WholeFigures()) {
        if (!Wanted(wanted, f.name)) continue;
        if (f.rounds) {
            Rounds value = f.rounds();
            if (f.judge == Judge::Median ? ReportMedian(f.name.c_str(), value, f.goal)
                                         : Report(f.name.c_str(), value, f.goal))
                status = 1;
            continue;
        }
        double value = f.measure();
        std::printf("%s %.2f %.2f\n", f.name.c_str(), value, f.goal);
        // Written as a negated comparison so that a NaN counts as a miss.
        if (!(value <= f.goal)) status = 1;
    }

    std::vector<const RatioFigure*> chosen;
    // The pointers lead into the registered list, so a benchmark body must not register another
    // ratio: growing the vector could move its elements.
    for (const RatioFigure& f : Figures())
        if (Wanted(wanted, f.name)) chosen.push_back(&f);
    // The two sides take turns, so that a change in the machine's load falls on both.
    for (int round = 0; round < Repetitions; ++round)
        for (const RatioFigure* f : chosen) {
            benchmark::RegisterBenchmark((f->name + "/measured").c_str(), f->measured);
            benchmark::RegisterBenchmark((f->name + "/baseline").c_str(), f->baseline);
        }
    if (chosen.empty()) return status;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    for (const RatioFigure* f : chosen) {
        auto measured = collector.Of(f->name + "/measured");
        auto baseline = collector.Of(f->name + "/baseline");
        constexpr double none = std::numeric_limits<double>::infinity();
        Rounds ratio{none, none};
        // A side that never ran, for instance one left out by --benchmark_filter, leaves the ratio
        // infinite, which misses any finite goal. The check on the fastest time also covers the
        // median, which is never below it.
        if (measured && baseline && baseline->fastest > 0) ratio = *measured / *baseline;
        int missed = f->judge == Judge::Median ? ReportMedian(f->name.c_str(), ratio, f->goal)
                                               : Report(f->name.c_str(), ratio, f->goal);
        if (missed) status = 1;
    }
    benchmark::Shutdown();
    return status;
}

}  // namespace VeskBench
