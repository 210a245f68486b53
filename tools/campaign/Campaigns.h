#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "campaign/Workbench.h"

namespace Tessel {
class Object;
}

namespace VeskCampaign {

/// How much of a campaign to run. A round is one fault and what follows it; `rounds` 0 means every
/// round the campaign has (each N of the disk campaign, each fault on each request of the network
/// campaign); the kill campaign always picks its moments at random. The seed makes a short round
/// repeatable: the same seed picks the same moments, operations and faults.
struct Plan {
    int rounds = 0;
    std::uint64_t seed = 1;
    std::function<void(const std::string&)> progress = [](const std::string&) {};
};

struct Result {
    std::string campaign{};
    int rounds = 0;
    std::vector<std::string> failures{};  // one line each: the round, what was wrong
    double seconds = 0;
    std::vector<std::string> figures{};  // what the campaign measured, for the record
};

/// SIGKILL at random moments of an update (launcher files, the update package or, in rounds that
/// refuse it, single files, and the content level). The next start must reach StartGame with every
/// file its tables record byte for byte the published one.
Result RunKill(Workbench& bench, const Plan& plan);

/// Fails the Nth write or rename below the device's resources for each N of one update, with the
/// file-fault shim. The faulted start must report nothing that did not happen (every recorded file
/// is on the device as recorded), and the next start must complete the update.
Result RunDisk(Workbench& bench, const Plan& plan);

/// Each server fault (error status, stall, cut body, wrong bytes, reset) on each request of one
/// update. With the fault on every request, the start ends in success or in a Retry and Exit
/// dialog; with the fault on as many requests as that start made, Retry completes the update.
Result RunNetwork(Workbench& bench, const Plan& plan);

/// What the soak does and watches. Runs the player in this process: once per process.
struct SoakPlan {
    int frames = 100000;
    int luaRestartEvery = 600;       // frames of play
    int driverRestartEvery = 3000;   // frames; the samples are taken just before these
    int reconnectEvery = 120;        // frames between game-server sessions
    int downloadEvery = 200;         // frames between HTTP downloads
    int fightEvery = 40;             // frames between the avatar's strikes
    int mapStay = 150;               // frames in the other map before going back to the town
    int settleFrames = 90;           // frames of play after a start before a sample
    int startLimitSeconds = 60;      // wall time a start may take before the soak gives up
    int warmUpSamples = 4;           // samples before the baseline: the world's caches fill first
    std::int64_t rssSlackKb = 8192;  // growth of resident memory still called flat: two of the heap's 4 MiB steps
    std::function<void(const std::string&)> progress = [](const std::string&) {};
};

/// Frames of restarts (Lua and full), game-server sessions, downloads, fights and a trip to the
/// other map and back after each start, on the fixed step. The engine objects that outlive a whole
/// cycle of play and a full restart, threads and descriptors must be back at their baseline at each
/// quiet point after warm-up, and resident memory within the slack of it.
Result RunSoak(Workbench& bench, const SoakPlan& plan);

/// What the process holds at one quiet moment of the soak, just before a full restart.
struct SoakSample {
    int frame = 0;
    std::int64_t rssKb = 0;
    std::size_t objects = 0;  // every live engine object
    int threads = 0, descriptors = 0;
    /// The live engine objects that were alive at the sample before too, by class: what a cycle of
    /// play and a full restart did not take away. None in the first sample.
    std::map<std::string, std::size_t> kept{};
    std::size_t keptCount() const;
};

/// What the samples show to have grown since warm-up, one line each; empty when nothing did.
/// The game's own state at a sample (which map is cached, how many copies its pools hold, what
/// is still loading) differs from cycle to cycle with how fast loads end, and a full restart
/// takes all of it away: objects are judged by what outlives the restart.
std::vector<std::string> SoakGrowth(const std::vector<SoakSample>& samples, const SoakPlan& plan);

/// The plain name of an engine object's class, as the growth reports give it.
std::string ObjectClassName(const Tessel::Object& object);

/// What the long session plays and how it is judged. Runs the player in this process: once per
/// process.
struct SessionPlan {
    int rounds = 30;              // rounds of play of the sample's session script
    int warmUpRounds = 3;         // rounds before the plateau: the world's caches and pools fill first
    int cycleRounds = 3;          // the script crosses to the other map and back every this many rounds
    double luaSlackKb = 24;       // growth of the collected Lua heap still called flat
    std::size_t objectSlack = 8;  // growth of one class's live objects still called flat
    std::map<std::string, std::size_t> classSlack{};  // a wider slack for a class, by its name
    std::string inject{};                             // Lua run in the game's environment after each round's sample
    std::function<void(const std::string&)> progress = [](const std::string&) {};
};

/// One quiet moment of the session: the avatar at rest in the town after a round, the Lua heap
/// just collected in full.
struct SessionSample {
    int round = 0;
    double luaKb = 0;         // collectgarbage("count") after a full collection
    std::size_t objects = 0;  // every live engine object
    std::size_t strings = 0;  // texts registered for native code by id
    int crossings = 0;        // map changes so far
    std::map<std::string, std::size_t> byClass{};
};

/// One session without restarts: walking, riding, fights, chat with links, the bag's panel and trips
/// to the other map and back, through the player's own input, on the fixed step. After warm-up the
/// collected Lua heap, the live engine objects and the registered strings must stay on the plateau
/// that warm-up reached.
Result RunSession(Workbench& bench, const SessionPlan& plan);

/// What the samples show to have grown past the first plateau, one line each; empty when nothing did.
std::vector<std::string> SessionGrowth(const std::vector<SessionSample>& samples, const SessionPlan& plan);

}  // namespace VeskCampaign
