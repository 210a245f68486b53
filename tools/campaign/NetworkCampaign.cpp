#include <algorithm>
#include <chrono>
#include <random>

#include "campaign/Campaigns.h"

namespace VeskCampaign {

namespace {

using Fault = Vesk::Serve::Fault;
using Kind = Fault::Kind;

struct NamedFault {
    const char* name;
    Fault fault;
    bool fullOnly = false;  // too slow for a short round
};

/// The faults of the stand-in server, each in the form that hurts a download most: the body cut,
/// stalled or reset partway, or wrong from the first byte. A short stall is waited out; a long one
/// outlasts the threaded downloader's 10 s read time-out (the simple downloader has none on the
/// fixed step, and waits it out too).
std::vector<NamedFault> Faults() {
    return {
        {"status 503", {.kind = Kind::Status, .status = 503}},
        {"stall", {.kind = Kind::Stall, .after = 64, .milliseconds = 1500}},
        {"long stall", {.kind = Kind::Stall, .after = 64, .milliseconds = 12000}, true},
        {"cut body", {.kind = Kind::Cut, .after = 64}},
        {"wrong bytes", {.kind = Kind::WrongBytes}},
        {"reset", {.kind = Kind::Reset, .after = 64}},
    };
}

struct Request {
    std::string path;
    bool singleFiles;  // made only when the package is refused
};

}  // namespace

Result RunNetwork(Workbench& bench, const Plan& plan) {
    const auto began = std::chrono::steady_clock::now();
    Result result{.campaign = "network"};
    auto& server = bench.server();
    const auto paths = bench.ServedPaths();

    // The requests of one update, by package and by single files.
    std::vector<Request> requests;
    for (const bool singleFiles : {false, true}) {
        server.ClearFaults();
        if (singleFiles) server.SetFault(Workbench::Package, {.kind = Kind::Status, .status = 404});
        std::vector<int> before;
        before.reserve(paths.size());
        for (const auto& path : paths) before.push_back(server.RequestCount(path));
        bench.FreshDevice();
        const Outcome clean = bench.Play({.script = Workbench::UpdateScript()});
        if (!clean.UpdateDone()) {
            result.failures.push_back("an update without faults fails: " + clean.Summary());
            return result;
        }
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const bool asked = server.RequestCount(paths[i]) > before[i];
            const bool known =
                std::any_of(requests.begin(), requests.end(), [&](const Request& r) { return r.path == paths[i]; });
            if (asked && !known && paths[i] != Workbench::Package) requests.push_back({paths[i], singleFiles});
            if (asked && !known && paths[i] == Workbench::Package && !singleFiles)
                requests.push_back({paths[i], false});
        }
    }
    result.figures.push_back("one update makes requests for " + std::to_string(requests.size()) + " paths");

    struct Case {
        Request request;
        NamedFault fault;
    };
    std::vector<Case> cases;
    for (const auto& request : requests)
        for (const auto& fault : Faults())
            if (plan.rounds == 0 || !fault.fullOnly) cases.push_back({request, fault});
    if (plan.rounds > 0 && plan.rounds < static_cast<int>(cases.size())) {
        std::mt19937_64 random(plan.seed);
        std::shuffle(cases.begin(), cases.end(), random);
        cases.resize(static_cast<std::size_t>(plan.rounds));
    }

    int dialogs = 0, recovered = 0;
    for (const auto& c : cases) {
        const auto before = result.failures.size();
        const std::string name =
            std::string(c.fault.name) + " on " + c.request.path + (c.request.singleFiles ? " (single files)" : "");
        const auto arm = [&](int times) {
            server.ClearFaults();
            if (c.request.singleFiles) server.SetFault(Workbench::Package, {.kind = Kind::Status, .status = 404});
            Fault fault = c.fault.fault;
            fault.times = times;
            server.SetFault(c.request.path, fault);
        };

        // The fault on every request: success, or the dialog, whose Exit ends the player.
        arm(-1);
        const int requestsBefore = server.RequestCount(c.request.path);
        bench.FreshDevice();
        const Outcome lasting = bench.Play({.script = Workbench::UpdateScript(), .confirm = "exit"});
        const int failing = server.RequestCount(c.request.path) - requestsBefore;
        const auto codes = lasting.LevelCodes();
        const bool levelFailed = !codes.empty() && codes.back() != 0;
        if (lasting.hung || lasting.status != 0)
            result.failures.push_back(name + ": with the fault on every request, " + lasting.Summary());
        else if (!lasting.UpdateDone() && !lasting.Asked() && !levelFailed)
            result.failures.push_back(name + ": ended with neither success nor a dialog: " + lasting.Summary());
        if (lasting.Asked()) ++dialogs;
        for (const auto& problem : bench.CheckTables(lasting.UpdateDone()))
            result.failures.push_back(name + ": with the fault on every request, " + problem);

        // The fault on as many requests as that start made: Retry (or the script's next attempt
        // at the content level) completes the update. After a server table of wrong bytes the
        // launcher's files fail their check against it, and Retry then fetches the table again.
        if (!lasting.UpdateDone()) {
            arm(std::max(failing, 1));
            bench.FreshDevice();
            const Outcome retried = bench.Play({.script = Workbench::UpdateScript(failing + 1)});
            if (!retried.UpdateDone())
                result.failures.push_back(name + ": Retry did not complete the update: " + retried.Summary());
            else
                ++recovered;
            for (const auto& problem : bench.CheckTables(retried.UpdateDone()))
                result.failures.push_back(name + ": after Retry, " + problem);
        }
        ++result.rounds;
        plan.progress("network " + name + (result.failures.size() == before ? ": ok" : ": " + result.failures.back()));
    }
    server.ClearFaults();
    result.figures.push_back(std::to_string(dialogs) + " of " + std::to_string(cases.size()) +
                             " faults ended in a dialog, " + std::to_string(recovered) +
                             " were completed by Retry; the rest were overcome without a dialog");
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
}

}  // namespace VeskCampaign
