// vesk-campaign: the fault campaigns against the real player, on loopback.

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "campaign/Campaigns.h"

namespace fs = std::filesystem;
using namespace VeskCampaign;

namespace {

// Resolves the link to the running program, so the defaults in main don't depend on the working
// directory; that directory is the fallback when the link can't be read. A program at
// /x/build/bin/vesk-campaign gives /x/build/bin, and so the work folder /x/build/campaign.
fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

void Print(const Result& result) {
    // The cast drops the fraction: 12.9 s prints as 12.
    std::cout << result.campaign << ": " << result.rounds << " rounds, " << result.failures.size() << " failures, "
              << static_cast<long>(result.seconds) << " s\n";
    for (const auto& figure : result.figures) std::cout << "  " << figure << "\n";
    for (const auto& failure : result.failures) std::cout << "  FAILED " << failure << "\n";
}

}  // namespace

// Exit status: 0 when the campaigns pass or help is asked for, 1 when one records a failure or
// throws, 2 for bad arguments or a missing input.
int main(int argc, char** argv) {
    CLI::App app(
        "The fault campaigns: kill, disk, network and soak, against vesk-player and a loopback server,\n"
        "and the long session. With no --rounds each runs in full: 200 kills, every write and rename,\n"
        "every fault on every request, 100000 frames of soak, 30 rounds of session.",
        "vesk-campaign");
    std::string campaign;
    Plan plan;
    SoakPlan soak;
    SessionPlan session;
    const fs::path bin = ProgramFolder();
    Setup setup{.work = bin.parent_path() / "campaign",
                .player = bin / "vesk-player",
                .shim = bin / "libvesk-filefault.so",
                .sample = VESK_SAMPLE_DIR,
                .art = VESK_SAMPLE_ART_DIR};
    // The options write into these strings, which must hold the defaults before add_option, since
    // capture_default_str reads them at once for the help text.
    std::string work = setup.work.string(), player = setup.player.string(), shim = setup.shim.string(),
                sample = setup.sample.string(), art = setup.art.string();
    app.add_option("campaign", campaign, "kill, disk, network, soak, or all (the soak last); session on its own")
        ->required()
        ->check(CLI::IsMember({"kill", "disk", "network", "soak", "session", "all"}));
    app.add_option("--rounds", plan.rounds, "Rounds of each campaign (0: the full campaign)")
        ->check(CLI::Range(0, 1000000));
    app.add_option("--seed", plan.seed, "Picks the moments, operations and faults of short rounds");
    app.add_option("--frames", soak.frames, "Frames of the soak")->check(CLI::Range(1, 1000000000));
    app.add_option("--work", work, "A folder to work in; emptied first")->capture_default_str();
    app.add_option("--player", player, "The player program")->capture_default_str();
    app.add_option("--shim", shim, "The file-fault shim")->capture_default_str();
    app.add_option("--sample", sample, "The sample game's sources")->capture_default_str();
    app.add_option("--art", art, "The sample's generated art")->capture_default_str();
    bool nginx = false;
    app.add_flag("--nginx", nginx,
                 "Reach the loopback server through nginx, which redirects every request once and compresses "
                 "the answers");
    try {
        // A request for help is itself a ParseError in CLI11, so its handler has to come first, or
        // help would end with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "vesk-campaign: " << e.what() << "\n";
        return 2;
    }
    setup = {.work = work,
             .player = player,
             .shim = shim,
             .sample = sample,
             .art = art,
             .front = nginx ? Setup::Front::NginxProxy : Setup::Front::StandIn};
    // Checked before the bench is made, so a wrong path ends with status 2 and not partway through
    // a campaign. The work folder needn't exist and isn't checked.
    for (const auto& [what, path] :
         {std::pair{"player", setup.player}, {"sample", setup.sample}, {"art", setup.art}, {"shim", setup.shim}})
        if (!fs::exists(path)) {
            std::cerr << "vesk-campaign: no " << what << " at " << path.string() << "\n";
            return 2;
        }
    // Zero leaves the session its own default count. A small number is passed on as it is, and
    // RunSession then reports it as too few to judge growth.
    if (plan.rounds > 0) session.rounds = plan.rounds;
    // std::endl flushes, so each line shows at once even when the output goes to a pipe during a
    // long run.
    plan.progress = soak.progress = session.progress = [](const std::string& line) { std::cout << line << std::endl; };

    try {
        Workbench bench(setup);
        std::vector<Result> results;
        const bool all = campaign == "all";
        if (all || campaign == "kill") results.push_back(RunKill(bench, plan));
        if (all || campaign == "disk") results.push_back(RunDisk(bench, plan));
        if (all || campaign == "network") results.push_back(RunNetwork(bench, plan));
        // The soak and the session run the player inside this process, with hooks on the shared
        // frame loop that refer to their own locals, and the soak counts game starts from one. So
        // a single run of the program takes at most one of them, and "all" leaves the session out.
        if (all || campaign == "soak") results.push_back(RunSoak(bench, soak));
        if (campaign == "session") results.push_back(RunSession(bench, session));
        bool failed = false;
        // Summaries wait until every chosen campaign has returned. A campaign with failures
        // doesn't stop the next, but an exception skips the summaries, leaving just the progress
        // lines printed so far.
        for (const auto& result : results) {
            Print(result);
            failed = failed || !result.failures.empty();
        }
        return failed ? 1 : 0;
    } catch (const std::exception& e) {
        std::cerr << "vesk-campaign: " << e.what() << "\n";
        return 1;
    }
}
