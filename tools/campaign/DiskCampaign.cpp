/*
 * Finds out how an update copes with one failed file operation, by first counting the operations
 * and then failing them one at a time. For each road a run without a fault makes the shim write
 * its report, and each line of it becomes a pick of road and N. Each pick, or a seeded selection
 * of them, is then played on a fresh device with the shim set to that N. The device's tables are
 * checked after the faulted start and before the next one. All runs share one report path, so the
 * old report is removed before each.
 */
#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "campaign/Campaigns.h"

namespace VeskCampaign {

namespace fs = std::filesystem;

namespace {

/// The operations the shim counted in one run, one line each.
std::vector<std::string> Operations(const fs::path& report) {
    // A report that does not exist gives an empty list, which the counting run treats as a
    // failure.
    std::vector<std::string> lines;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Builds the variables that load the shim into the player and tell it which operation to fail. An
// nth of 0 fails none and serves for counting; the two watched directories are joined by a colon.
std::vector<std::pair<std::string, std::string>> ShimEnvironment(const Workbench& bench, long nth,
                                                                 const fs::path& report) {
    std::vector<std::pair<std::string, std::string>> env = {
        {"LD_PRELOAD", bench.setup().shim.string()},
        {"VESK_FAULT_PATHS", (bench.data() / "res").string() + ":" + (bench.data() / "Cache").string()},
        {"VESK_FAULT_NTH", std::to_string(nth)},
        {"VESK_FAULT_REPORT", report.string()},
    };
#ifdef VESK_SANITIZED
    // The shim carries no sanitizer runtime and is loaded before the player's.
    env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0");
#endif
    return env;
}

}  // namespace

Result RunDisk(Workbench& bench, const Plan& plan) {
    const auto began = std::chrono::steady_clock::now();
    Result result{.campaign = "disk"};
    const fs::path report = bench.setup().work / "operations.txt";

    // The operations of one update by each road, counted by a run that fails none.
    struct Pick {
        Road road;
        // Counted from 1 within its own road, as 0 is taken by the counting run.
        long n;
        std::string operation;
    };
    std::vector<Pick> picks;
    for (const Road road : {Road::Package, Road::SingleFiles}) {
        bench.SetRoad(road);
        bench.FreshDevice();
        // A report left by an earlier run must not be read as the operations of this one.
        fs::remove(report);
        const Outcome counted =
            bench.Play({.script = Workbench::UpdateScript(), .environment = ShimEnvironment(bench, 0, report)});
        const auto operations = Operations(report);
        // Without a completed update and its operations there is no range of N to choose from, so
        // the whole campaign ends here.
        if (!counted.UpdateDone() || operations.empty()) {
            result.failures.push_back(std::string("the counting run by ") + RoadName(road) + " " +
                                      (operations.empty() ? "saw no write or rename" : "failed") + ": " +
                                      counted.Summary());
            return result;
        }
        // Only writes are recognised by their text; the rest are taken as renames. With 12 lines
        // of which 9 hold " write ", the figure says 9 writes and 3 renames.
        const auto writes = std::count_if(operations.begin(), operations.end(), [](const std::string& line) {
            return line.find(" write ") != std::string::npos;
        });
        result.figures.push_back("one update by " + std::string(RoadName(road)) + " makes " + std::to_string(writes) +
                                 " writes and " + std::to_string(operations.size() - static_cast<std::size_t>(writes)) +
                                 " renames below the device's resources");
        for (std::size_t i = 0; i < operations.size(); ++i)
            picks.push_back({road, static_cast<long>(i + 1), operations[i]});
    }
    // Rounds of 0, or at least as many as there are picks, run them all in order. Otherwise the
    // shuffle mixes both roads before the cut, so a short run is not confined to the first road.
    if (plan.rounds > 0 && plan.rounds < static_cast<int>(picks.size())) {
        std::mt19937_64 random(plan.seed);
        std::shuffle(picks.begin(), picks.end(), random);
        picks.resize(static_cast<std::size_t>(plan.rounds));
    }

    int reportedSuccess = 0;
    for (const auto& pick : picks) {
        // Comparing the count later tells whether this pick added a failure, which decides the
        // progress line.
        const auto before = result.failures.size();
        // The operation is shown without its first word. In a line with no space, npos + 1 wraps
        // to 0 and the whole line is kept.
        const std::string name = std::string(RoadName(pick.road)) + " N=" + std::to_string(pick.n) + " (" +
                                 pick.operation.substr(pick.operation.find(' ') + 1) + ")";
        bench.SetRoad(pick.road);
        bench.FreshDevice();
        fs::remove(report);
        const Outcome faulted =
            bench.Play({.script = Workbench::UpdateScript(3), .environment = ShimEnvironment(bench, pick.n, report)});
        // The update itself may fail under the fault, but the player must still end by itself with
        // status 0.
        if (faulted.hung || faulted.status != 0)
            result.failures.push_back(name + ": the faulted start " + faulted.Summary());
        // Whatever the faulted start did, it may not record a version that is not on the device.
        if (faulted.UpdateDone()) ++reportedSuccess;
        // This has to come before the next start, which may change the files and tables being
        // judged.
        for (const auto& problem : bench.CheckTables(false))
            result.failures.push_back(name + ": after the faulted start, " + problem);
        bench.server().ClearFaults();
        for (const auto& problem : bench.NextStartProblems()) result.failures.push_back(name + ": " + problem);
        ++result.rounds;
        plan.progress("disk " + name + (result.failures.size() == before ? ": ok" : ": " + result.failures.back()));
    }
    // A figure and not a failure: a faulted start is allowed to end without the update.
    result.figures.push_back(std::to_string(reportedSuccess) + " of " + std::to_string(picks.size()) +
                             " faulted starts still completed the update, by Retry or by a later attempt");
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
}

}  // namespace VeskCampaign
