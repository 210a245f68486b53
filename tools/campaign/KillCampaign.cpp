/*
 * Times undisturbed updates by both roads first, then plays one update per round on a fresh
 * device, cuts it off at a random moment within the measured time, and asks the bench what is
 * wrong at the next start. Problems gather in one Result, which also counts how far each run had
 * got. One generator seeded from the plan draws the road and then the moment, so a seed repeats
 * the roads and the fractions of the measured times.
 */
#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>

#include "campaign/Campaigns.h"

namespace VeskCampaign {

Result RunKill(Workbench& bench, const Plan& plan) {
    const auto began = std::chrono::steady_clock::now();
    Result result{.campaign = "kill"};
    const int rounds = plan.rounds > 0 ? plan.rounds : 200;

    // How long a whole update takes by each road: the kills fall anywhere inside it. The quicker
    // of two runs, since the first run of a program on a machine reads it from disk.
    double whole[2] = {1e9, 1e9};
    for (const Road road : {Road::Package, Road::SingleFiles, Road::Package, Road::SingleFiles}) {
        bench.FreshDevice();
        bench.SetRoad(road);
        const Outcome clean = bench.Play({.script = Workbench::UpdateScript()});
        if (!clean.UpdateDone()) {
            result.failures.push_back(std::string("an update without faults fails (") + RoadName(road) +
                                      "): " + clean.Summary());
            return result;
        }
        // The 1e9 gives way to the first run: 3.2 s and then 2.5 s leave 2.5. The road's value is
        // the index, Package being 0 as the figure below reads it.
        whole[static_cast<int>(road)] = std::min(whole[static_cast<int>(road)], clean.seconds);
    }
    {
        std::ostringstream figure;
        figure << "a whole update takes " << whole[0] << " s by package, " << whole[1] << " s by single files";
        result.figures.push_back(figure.str());
    }

    std::mt19937_64 random(plan.seed);
    int finishedFirst = 0, stages[4] = {};
    for (int round = 1; round <= rounds; ++round) {
        const Road road = random() % 2 ? Road::SingleFiles : Road::Package;
        const double at = std::uniform_real_distribution<double>(0, whole[static_cast<int>(road)])(random);
        std::ostringstream name;
        name << "round " << round << " (" << RoadName(road) << ", kill at " << static_cast<int>(at * 1000) << " ms)";
        // One round can add several problems; the progress line shows just the last, the result
        // keeps them all.
        const auto before = result.failures.size();
        bench.FreshDevice();
        bench.SetRoad(road);
        const Outcome killed = bench.Play({.script = Workbench::UpdateScript(), .killAfter = at});
        // A run faster than the measured one can end before its kill, which is fine if the update
        // is done.
        if (!killed.killed) {
            ++finishedFirst;
            if (!killed.UpdateDone())
                result.failures.push_back(name.str() + ": ended by itself without the update: " + killed.Summary());
        }
        // Read before the next start is tried, so that it counts what this run left behind.
        ++stages[bench.Stage()];
        bench.server().ClearFaults();
        for (const auto& problem : bench.NextStartProblems()) result.failures.push_back(name.str() + ": " + problem);
        ++result.rounds;
        plan.progress("kill " + name.str() +
                      (result.failures.size() == before ? ": ok" : ": " + result.failures.back()));
    }
    result.figures.push_back(std::to_string(finishedFirst) + " of " + std::to_string(rounds) +
                             " runs ended before their kill");
    result.figures.push_back("killed with nothing recorded yet " + std::to_string(stages[0]) +
                             " times, with the launcher's files " + std::to_string(stages[1]) + ", the game's files " +
                             std::to_string(stages[2]) + ", the content level " + std::to_string(stages[3]));
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
}

}  // namespace VeskCampaign
