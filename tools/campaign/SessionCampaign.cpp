#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "campaign/Campaigns.h"
#include "core/modules/LuaModule.h"
#include "engine/reflect/Object.h"
#include "engine/scene/FrameLoop.h"
#include "engine/script/ScriptMachine.h"
#include "luahost/StrForNH.h"
#include "net/server/GameServer.h"
#include "player/Player.h"
#include "serve/SampleGame.h"

namespace VeskCampaign {

namespace {

/// The live engine objects by class.
std::map<std::string, std::size_t> LiveByClass() {
    std::map<std::string, std::size_t> byClass;
    for (const Tessel::Object* object : Tessel::Object::FindObjectsOfType<Tessel::Object>())
        ++byClass[ObjectClassName(*object)];
    return byClass;
}

std::string Kb(double kb) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    text << kb << " KB";
    return text.str();
}

}  // namespace

std::vector<std::string> SessionGrowth(const std::vector<SessionSample>& samples, const SessionPlan& plan) {
    std::vector<std::string> growth;
    // The plateau is the most seen over the two cycles after warm-up, and growth a floor that
    // rises: the least of the later half of the rounds above the plateau. The world's state at a
    // quiet moment differs with the place in the cycle (the other map's pieces still cached after
    // a trip, or swept since) by tens of objects, so a round is compared only with rounds of the
    // same place; and objects class by class, where a class that leaks is not hidden by one that
    // breathes.
    const std::size_t cycle = static_cast<std::size_t>(std::max(plan.cycleRounds, 1));
    const std::size_t warmUp = static_cast<std::size_t>(std::max(plan.warmUpRounds, 0));
    const std::size_t plateauEnd = warmUp + 2 * cycle;
    if (samples.size() < plateauEnd + cycle) return growth;
    const std::size_t from = std::max(plateauEnd, samples.size() - std::max(cycle, (samples.size() - warmUp) / 2));
    // A round's place is the rounds since the last that crossed maps: the plan crosses every cycle,
    // but a walk or a tap that comes down on the stone crosses too, and what stays cached of the
    // other map follows the trips that were made, not the count of rounds.
    std::vector<std::size_t> places(samples.size(), cycle - 1);
    for (std::size_t i = 1; i < samples.size(); ++i)
        places[i] = samples[i].crossings != samples[i - 1].crossings ? 0 : std::min(places[i - 1] + 1, cycle - 1);
    // The plateau and the floor of the place in the cycle where the floor rose most above it.
    const auto compare = [&](auto value) {
        using T = decltype(value(samples[0]));
        std::pair<T, T> worst{};
        bool any = false;
        for (std::size_t place = 0; place < cycle; ++place) {
            std::optional<T> plateau, floor;
            for (std::size_t i = warmUp; i < samples.size(); ++i) {
                if (places[i] != place) continue;
                const T v = value(samples[i]);
                if (i < plateauEnd) plateau = plateau ? std::max(*plateau, v) : v;
                if (i >= from) floor = floor ? std::min(*floor, v) : v;
            }
            if (!plateau || !floor) continue;
            const auto rise = [](const std::pair<T, T>& p) { return static_cast<double>(p.second) - p.first; };
            if (!any || rise({*plateau, *floor}) > rise(worst)) worst = {*plateau, *floor};
            any = true;
        }
        return worst;
    };
    const std::string since = "from round " + std::to_string(samples[from].round) + " on, ";
    const auto lua = compare([](const SessionSample& s) { return s.luaKb; });
    if (lua.second > lua.first + plan.luaSlackKb)
        growth.push_back(since + "the Lua heap after a full collection grew from " + Kb(lua.first) + " to at least " +
                         Kb(lua.second));
    std::set<std::string> classes;
    for (const SessionSample& s : samples)
        for (const auto& [name, count] : s.byClass) classes.insert(name);
    std::vector<std::pair<std::size_t, std::string>> grown;
    for (const std::string& name : classes) {
        const auto [plateau, floor] = compare([&name](const SessionSample& s) {
            const auto it = s.byClass.find(name);
            return it == s.byClass.end() ? std::size_t{0} : it->second;
        });
        const auto wider = plan.classSlack.find(name);
        if (floor > plateau + (wider == plan.classSlack.end() ? plan.objectSlack : wider->second))
            grown.emplace_back(floor - plateau, "+" + std::to_string(floor - plateau) + " " + name + " (" +
                                                    std::to_string(plateau) + " to " + std::to_string(floor) + ")");
    }
    if (!grown.empty()) {
        std::sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::string text;
        for (std::size_t i = 0; i < grown.size() && i < 6; ++i) text += (i ? ", " : "") + grown[i].second;
        growth.push_back(since + "the live engine objects grew: " + text);
    }
    const auto strings = compare([](const SessionSample& s) { return s.strings; });
    if (strings.second > strings.first)
        growth.push_back(since + "the registered script strings grew from " + std::to_string(strings.first) +
                         " to at least " + std::to_string(strings.second));
    return growth;
}

Result RunSession(Workbench& bench, const SessionPlan& plan) {
    const auto began = std::chrono::steady_clock::now();
    Result result{.campaign = "session"};
    // The judge compares the rounds after warm-up and two cycles with that plateau: fewer rounds than
    // that and a third cycle would pass whatever grew.
    const int least = std::max(plan.warmUpRounds, 0) + 3 * std::max(plan.cycleRounds, 1) - 1;
    if (plan.rounds < least) {
        result.failures.push_back(std::to_string(plan.rounds) + " rounds are too few to judge growth: at least " +
                                  std::to_string(least));
        return result;
    }
    bench.server().ClearFaults();
    bench.FreshDevice();

    Vesk::Serve::SampleGame sample;
    Vesk::VeskEngine::Base::GameServer game(sample.Handler(),
                                            sample.Presence([](Vesk::VeskEngine::Base::GameServer&,
                                                               Vesk::VeskEngine::Base::GameServer::ClientId, bool) {}));
    const int gamePort = game.Start({Vesk::VeskEngine::Base::IPAddress::Loopback(), 0});
    std::ofstream(bench.setup().work / "out/server/servers.json")
        << "{\"game\": {\"host\": \"127.0.0.1\", \"port\": " << gamePort << "}}\n";

    // The script reads its rounds from the environment, as it does when a person runs it.
    ::setenv("VESK_SESSION_ROUNDS", std::to_string(plan.rounds).c_str(), 1);
    std::vector<SessionSample> samples;
    std::weak_ptr<Tessel::ScriptMachine> env;
    Tessel::LuaFunction sampleAt, crossingsOf, inject;
    auto& loop = Tessel::FrameLoop::Instance();
    loop.AddHook(Tessel::Stage::Input, Tessel::Delegate<void()>::FromLambda([&] {
                     auto now = MMO::LuaModule::CurEnv();
                     if (!now) return;
                     if (now != env.lock()) {
                         env = now;
                         sampleAt = now->Load(R"lua(
                             local round = ...
                             local s = rawget(_G, "session")
                             return s and s.round == round and s.kb or -1
                         )lua",
                                              "=session");
                         crossingsOf = now->Load("return rawget(_G, 'session').crossings", "=session");
                         if (!plan.inject.empty()) inject = now->Load(plan.inject, "=inject");
                     }
                     // The script has collected its heap in full and recorded it: the native side
                     // is counted at the same quiet moment, before the round's injection if any.
                     const double kb = sampleAt.Call<double>(static_cast<int>(samples.size()));
                     if (kb < 0) return;
                     samples.push_back({.round = static_cast<int>(samples.size()),
                                        .luaKb = kb,
                                        .objects = Tessel::Object::LiveCount(),
                                        .strings = Vesk::VeskEngine::Utils::StrForNH::GetAllStr().size(),
                                        .crossings = crossingsOf.Call<int>(),
                                        .byClass = LiveByClass()});
                     const SessionSample& s = samples.back();
                     plan.progress("session round " + std::to_string(s.round) + ": " + Kb(s.luaKb) + " of Lua, " +
                                   std::to_string(s.objects) + " live objects, " + std::to_string(s.strings) +
                                   " registered strings");
                     if (inject) inject.Call<void>();
                 }));
    Vesk::PlayerOptions options;
    options.package = bench.package().string();
    options.data = bench.data().string();
    options.script = (bench.setup().sample / "session.lua").string();
    options.confirm = "retry";
    options.headless = options.fixedStep = true;
    options.frames = -1;  // until the script has played its rounds
    const int status = Vesk::RunPlayer(options);
    game.Stop();
    if (status != 0) result.failures.push_back("the player ended with status " + std::to_string(status));
    if (samples.size() != static_cast<std::size_t>(plan.rounds) + 1)
        result.failures.push_back(std::to_string(samples.size()) + " samples for " + std::to_string(plan.rounds) +
                                  " rounds");
    for (auto& growth : SessionGrowth(samples, plan)) result.failures.push_back(std::move(growth));
    if (!samples.empty()) {
        const SessionSample &first = samples.front(), &last = samples.back();
        const SessionSample& warm = samples[std::min(samples.size() - 1, static_cast<std::size_t>(plan.warmUpRounds))];
        std::ostringstream figure;
        figure << plan.rounds << " rounds; Lua " << Kb(first.luaKb) << ", " << Kb(warm.luaKb) << " after warm-up, "
               << Kb(last.luaKb) << " at the end; live objects " << first.objects << ", " << warm.objects << ", "
               << last.objects << "; registered strings " << first.strings << ", " << warm.strings << ", "
               << last.strings;
        result.figures.push_back(figure.str());
    }
    result.rounds = static_cast<int>(samples.size());
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
}

}  // namespace VeskCampaign
