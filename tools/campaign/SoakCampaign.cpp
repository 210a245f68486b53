#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <typeinfo>

#include "campaign/Campaigns.h"
#include "core/UMain.h"
#include "core/modules/LuaModule.h"
#include "engine/reflect/Object.h"
#include "engine/render/Camera.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"
#include "engine/script/ScriptMachine.h"
#include "luahost/HttpRequest.h"
#include "net/SNTCPClient.h"
#include "net/server/GameServer.h"
#include "player/Player.h"
#include "serve/SampleGame.h"

namespace VeskCampaign {

namespace fs = std::filesystem;
using Vesk::VeskEngine::Base::GameServer;
using Vesk::VeskEngine::Base::SNTCPClient;

namespace {

#ifdef VESK_SANITIZED
// The address sanitizer keeps freed memory in quarantine, so resident memory says nothing there;
// its leak checker looks at memory when the process ends instead.
constexpr bool CompareMemory = false;
#else
constexpr bool CompareMemory = true;
#endif

std::int64_t StatusField(const std::string& name) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + ":", 0) == 0) return std::atoll(line.c_str() + name.size() + 1);
    return -1;
}

/// Instance ids only grow, so an object whose id is at most the highest one live at the last
/// sample was alive then too.
SoakSample Measure(int frame, std::optional<std::int32_t> lastHighestId, std::int32_t& highestId) {
    SoakSample s{.frame = frame,
                 .rssKb = StatusField("VmRSS"),
                 .objects = Tessel::Object::LiveCount(),
                 .threads = static_cast<int>(StatusField("Threads"))};
    highestId = 0;
    for (const Tessel::Object* object : Tessel::Object::FindObjectsOfType<Tessel::Object>()) {
        highestId = std::max(highestId, object->GetInstanceID());
        if (lastHighestId && object->GetInstanceID() <= *lastHighestId) ++s.kept[ObjectClassName(*object)];
    }
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        ++s.descriptors;
    return s;
}

/// The classes of which `later` keeps more objects than `base`, most grown first.
std::string KeptGrowth(const SoakSample& base, const SoakSample& later) {
    std::vector<std::pair<std::size_t, std::string>> grown;
    for (const auto& [name, count] : later.kept) {
        const auto was = base.kept.find(name);
        const std::size_t before = was == base.kept.end() ? 0 : was->second;
        if (count > before) grown.emplace_back(count - before, name);
    }
    std::sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string text;
    for (std::size_t i = 0; i < grown.size() && i < 8; ++i)
        text += (i ? ", +" : "+") + std::to_string(grown[i].first) + " " + grown[i].second;
    return text;
}

MMO::UMain* MainObject() {
    Tessel::Camera* camera = Tessel::Camera::main();
    return camera ? camera->sceneObject()->GetComponent<MMO::UMain>() : nullptr;
}

/// One game-server session at a time: connect, send a packet, take its echo, close.
class Sessions {
public:
    explicit Sessions(int port) : _port(port) {}

    bool idle() const { return !_client; }
    int done() const { return _done; }

    void Begin() {
        _client = std::make_shared<SNTCPClient>();
        _client->Connect("127.0.0.1", _port);
        _began = std::chrono::steady_clock::now();
        _sent = false;
    }

    /// Once a frame; returns a failure's text.
    std::optional<std::string> Step() {
        if (!_client) return std::nullopt;
        if (std::chrono::steady_clock::now() - _began > std::chrono::seconds(10)) return End("no echo in 10 s");
        if (!_sent) {
            const int state = _client->CheckRecentState();
            if (state == SNTCPClient::CHANGE_CLOSE_STATE) return End("the connection failed");
            if (state == SNTCPClient::CHANGE_CONNECT_STATE) {
                const std::string body = "soak " + std::to_string(_done);
                _client->Send(Tessel::AsBytes(body), 3, 7);
                _sent = true;
            }
            return std::nullopt;
        }
        std::uint8_t section = 0, method = 0;
        const auto body = _client->Receive(section, method);
        if (!body && section == 0 && method == 0) return std::nullopt;
        if (section != 3 || method != 7) return End("the echo came back as another message");
        ++_done;
        return End(std::nullopt);
    }

private:
    std::optional<std::string> End(std::optional<std::string> failure) {
        _client->Close();
        _client.reset();
        return failure;
    }

    int _port;
    std::shared_ptr<SNTCPClient> _client;
    std::chrono::steady_clock::time_point _began;
    bool _sent = false;
    int _done = 0;
};

/// The sample's world, played through its own module as the interface plays it: strikes at the
/// nearest monster, and a trip from the town to the other map and back. The chunk is compiled
/// once for each Lua environment, since a Lua restart makes a new one.
class World {
public:
    /// "fight", "leave", "return" or "home" (whether the world stands still in the town); true when
    /// the world took the action or is in that state.
    bool Ask(const char* action) {
        auto env = MMO::LuaModule::CurEnv();
        if (!env) return false;
        if (env != _env.lock()) {
            _env = env;
            _ask = env->Load(R"lua(
                local action = ...
                local W = package.loaded["game.World"]
                if not W or not W.ready() then return false end
                if action == "fight" then return W.attackNearest() ~= nil end
                if action == "home" then return W.current() == "Meadow" end
                local there = action == "leave" and "Grotto" or "Meadow"
                if W.current() == there then return false end
                W.changeMap(there)
                return true
            )lua",
                             "=soak");
        }
        return _ask.Call<bool>(std::string(action));
    }

private:
    std::weak_ptr<Tessel::ScriptMachine> _env;
    Tessel::LuaFunction _ask;
};

}  // namespace

std::string ObjectClassName(const Tessel::Object& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                            &std::free);
    return status == 0 && plain ? plain.get() : mangled;
}

std::size_t SoakSample::keptCount() const {
    std::size_t count = 0;
    for (const auto& [name, n] : kept) count += n;
    return count;
}

std::vector<std::string> SoakGrowth(const std::vector<SoakSample>& samples, const SoakPlan& plan) {
    std::vector<std::string> growth;
    // The first sample keeps nothing by definition; warm-up lasts at least until the second.
    const std::size_t warmUp = static_cast<std::size_t>(std::max(plan.warmUpSamples, 1));
    if (samples.size() <= warmUp) return growth;
    // The baseline is the most seen up to the end of warm-up, since descriptors and threads come
    // and go with pooled connections, and a cached resource stays over a restart only when it was
    // asked for lately; resident memory is taken at the end of warm-up. Growth is a floor that
    // rises: the least of the later half of the samples above the baseline. A pooled connection
    // open at one sample and not the next is no growth.
    SoakSample base = samples[warmUp];
    const SoakSample* mostKept = &samples[warmUp];
    for (std::size_t i = 0; i < warmUp; ++i) {
        const SoakSample& s = samples[i];
        if (i > 0 && s.keptCount() > mostKept->keptCount()) mostKept = &s;
        base.threads = std::max(base.threads, s.threads);
        base.descriptors = std::max(base.descriptors, s.descriptors);
    }
    const std::size_t from = warmUp + (samples.size() - warmUp) / 2;
    SoakSample floor = samples.back();
    const SoakSample* leastKept = &samples.back();
    for (std::size_t i = from; i < samples.size(); ++i) {
        const SoakSample& s = samples[i];
        if (s.keptCount() < leastKept->keptCount()) leastKept = &s;
        floor.threads = std::min(floor.threads, s.threads);
        floor.descriptors = std::min(floor.descriptors, s.descriptors);
        floor.rssKb = std::min(floor.rssKb, s.rssKb);
    }
    const std::string since = "from frame " + std::to_string(samples[from].frame) + " on, ";
    if (leastKept->keptCount() > mostKept->keptCount())
        growth.push_back(since + "the objects kept over a cycle and a full restart grew from " +
                         std::to_string(mostKept->keptCount()) + " to at least " +
                         std::to_string(leastKept->keptCount()) + " (" + KeptGrowth(*mostKept, *leastKept) + ")");
    if (floor.threads > base.threads)
        growth.push_back(since + "threads grew from " + std::to_string(base.threads) + " to at least " +
                         std::to_string(floor.threads));
    if (floor.descriptors > base.descriptors)
        growth.push_back(since + "descriptors grew from " + std::to_string(base.descriptors) + " to at least " +
                         std::to_string(floor.descriptors));
    if (CompareMemory && floor.rssKb > base.rssKb + plan.rssSlackKb)
        growth.push_back(since + "resident memory grew from " + std::to_string(base.rssKb) + " KB to at least " +
                         std::to_string(floor.rssKb) + " KB");
    return growth;
}

Result RunSoak(Workbench& bench, const SoakPlan& plan) {
    const auto began = std::chrono::steady_clock::now();
    Result result{.campaign = "soak"};
    bench.server().ClearFaults();
    bench.FreshDevice();

    // The sample game's server: the game logs in to enter its world, and the soak's own sessions
    // speak a section that it echoes. The game finds it in the update server's list.
    Vesk::Serve::SampleGame sample;
    GameServer game(sample.Handler(), sample.Presence([](GameServer&, GameServer::ClientId, bool) {}));
    const int gamePort = game.Start({Vesk::VeskEngine::Base::IPAddress::Loopback(), 0});
    std::ofstream(bench.setup().work / "out/server/servers.json")
        << "{\"game\": {\"host\": \"127.0.0.1\", \"port\": " << gamePort << "}}\n";
    Sessions sessions(gamePort);
    const std::string url = bench.server().Url("/public/VeskBrookvale/mmo/DriverVersion.txt");

    // The soak's actions by frame: restarts, sessions and downloads by the frame count, fights and
    // the trip to the other map by the frames since the game last started.
    World world;
    int fights = 0, mapChanges = 0, leftAt = -1;
    int frame = 0, runningSince = -1, luaRestarts = 0, driverRestarts = 0, downloads = 0, downloadsInFlight = 0;
    int nextLua = plan.luaRestartEvery, nextDriver = plan.driverRestartEvery;
    int nextSession = plan.reconnectEvery, nextDownload = plan.downloadEvery;
    auto startedWaiting = std::chrono::steady_clock::now();
    std::vector<SoakSample> samples;
    std::optional<std::int32_t> highestId;  // of the objects live at the last sample
    auto& loop = Tessel::FrameLoop::Instance();
    loop.AddHook(
        Tessel::Stage::Input, Tessel::Delegate<void()>::FromLambda([&] {
            if (auto failure = sessions.Step())
                result.failures.push_back("frame " + std::to_string(frame) + ": game server: " + *failure);
            MMO::UMain* main = MainObject();
            const bool running = MMO::LuaModule::startGameReturns() == luaRestarts + driverRestarts + 1 && main &&
                                 main->luaModule() && main->luaModule()->IsPrepared();
            // The soak's frames are frames of play: a boot waits on the loopback server for as
            // many frames as the machine runs meanwhile, which would leave little play in a count.
            if (!running) {
                if (runningSince >= 0) startedWaiting = std::chrono::steady_clock::now();
                runningSince = -1;
                if (std::chrono::steady_clock::now() - startedWaiting > std::chrono::seconds(plan.startLimitSeconds)) {
                    result.failures.push_back("frame " + std::to_string(frame) + ": the game did not start again in " +
                                              std::to_string(plan.startLimitSeconds) + " s");
                    loop.Quit(1);
                }
                return;
            }
            if (++frame >= plan.frames) return loop.Quit(0);
            if (runningSince < 0) runningSince = frame;
            // What a start shows for its first moments (the loading screen of a Lua restart) has
            // gone by then.
            const bool settled = frame - runningSince >= plan.settleFrames;
            // A full restart waits for the sessions and downloads in flight to end, so that the
            // sample before it is taken at a quiet moment, the same in every cycle.
            const bool driverDue = frame >= nextDriver;
            if (!driverDue && frame >= nextSession && sessions.idle()) {
                sessions.Begin();
                nextSession = frame + plan.reconnectEvery;
            }
            if (!driverDue && frame >= nextDownload && downloadsInFlight == 0) {
                ++downloadsInFlight;
                Vesk::VeskEngine::Utils::HttpRequest::Instance->RequestByUrl(
                    url,
                    Vesk::VeskEngine::Utils::HttpRequest::OnTextFinished::FromLambda(
                        [&](std::optional<std::string> text) {
                            --downloadsInFlight;
                            if (text && !text->empty())
                                ++downloads;
                            else
                                result.failures.push_back("frame " + std::to_string(frame) + ": a download failed");
                        }));
                nextDownload = frame + plan.downloadEvery;
            }
            // One trip to the other map after each start, once the world stands.
            const int played = frame - runningSince;
            if (played == 0) leftAt = -1;
            if (settled && played % plan.fightEvery == 0) {
                if (world.Ask("fight")) ++fights;
                if (leftAt < 0 && world.Ask("leave")) {
                    ++mapChanges;
                    leftAt = played;
                }
            }
            if (leftAt >= 0 && played - leftAt >= plan.mapStay && played % plan.fightEvery == 1 && world.Ask("return"))
                ++mapChanges;
            // A sample is taken with the avatar back in the town, so that every one sees the same map.
            const bool quiet = sessions.idle() && downloadsInFlight == 0 && world.Ask("home");
            if (driverDue && quiet && settled) {
                std::int32_t highest = 0;
                samples.push_back(Measure(frame, highestId, highest));
                highestId = highest;
                const SoakSample& s = samples.back();
                plan.progress("soak frame " + std::to_string(frame) + ": " + std::to_string(s.rssKb) + " KB, " +
                              std::to_string(s.objects) + " objects (" + std::to_string(s.keptCount()) +
                              " kept over a cycle), " + std::to_string(s.threads) + " threads, " +
                              std::to_string(s.descriptors) + " descriptors");
                ++driverRestarts;
                nextDriver = frame + plan.driverRestartEvery;
                nextLua = frame + plan.luaRestartEvery;
                main->RestartDriver();
            } else if (!driverDue && frame >= nextLua) {
                ++luaRestarts;
                nextLua = frame + plan.luaRestartEvery;
                main->RestartLua();
            }
        }));
    Vesk::PlayerOptions options;
    options.package = bench.package().string();
    options.data = bench.data().string();
    options.confirm = "retry";
    options.headless = options.fixedStep = true;
    options.frames = -1;  // until the soak's own frames are done
    const int status = Vesk::RunPlayer(options);
    game.Stop();
    if (status != 0 && result.failures.empty())
        result.failures.push_back("the player ended with status " + std::to_string(status));

    const int expectedStarts = luaRestarts + driverRestarts + 1;
    if (status == 0 && MMO::LuaModule::startGameReturns() != expectedStarts)
        result.failures.push_back("StartGame ran " + std::to_string(MMO::LuaModule::startGameReturns()) +
                                  " times for " + std::to_string(expectedStarts) + " starts");
    const std::size_t warmUp = static_cast<std::size_t>(std::max(plan.warmUpSamples, 1));
    if (samples.size() <= warmUp) {
        result.failures.push_back("only " + std::to_string(samples.size()) + " quiet samples: too few frames");
    } else {
        for (auto& growth : SoakGrowth(samples, plan)) result.failures.push_back(std::move(growth));
        if (fights == 0 || mapChanges == 0)
            result.failures.push_back(std::to_string(fights) + " strikes and " + std::to_string(mapChanges) +
                                      " map changes: the world was not played");
        const SoakSample &first = samples[warmUp], &last = samples.back();
        std::ostringstream figure;
        figure << frame << " frames: " << luaRestarts << " Lua restarts, " << driverRestarts << " full restarts, "
               << sessions.done() << " game-server sessions, " << downloads << " downloads, " << fights << " strikes, "
               << mapChanges << " map changes; after warm-up " << first.rssKb << " KB to " << last.rssKb
               << " KB resident, " << first.keptCount() << " to " << last.keptCount() << " objects kept over a cycle ("
               << first.objects << " to " << last.objects << " live), " << first.threads << " to " << last.threads
               << " threads, " << first.descriptors << " to " << last.descriptors << " descriptors";
        result.figures.push_back(figure.str());
    }
    result.rounds = static_cast<int>(samples.size());
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
}

}  // namespace VeskCampaign
