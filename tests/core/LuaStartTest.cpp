// The loading chain and the scripts' start-up, per-frame calls and restarts, on the player.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ServedSample.h"
#include "base/EventDispatcher.h"
#include "core/UMain.h"
#include "core/modules/LuaModule.h"
#include "engine/canvas/Graphic.h"
#include "engine/render/Camera.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"
#include "launcher/Driver.h"
#include "launcher/DriverLoadView.h"
#include "net/server/GameServer.h"
#include "player/Player.h"
#include "resources/ResItem.h"
#include "resources/ResManager.h"
#include "serve/SampleGame.h"
#include "ui/GameLoadingTaskType.h"
#include "world/device/DeviceInfo.h"
#include "world/device/NativeProxy.h"

using Vesk::VeskEngine::UI::GameLoadingEvent;
using Vesk::VeskEngine::UI::GameLoadingTaskType;
using VeskTest::ServedSample;

namespace {

// Relative to the sample's sources. The tests below change this script before Pack, since a later
// change would not reach the packed release.
constexpr const char* LuaStart = "Vesk/Lua/luax/x.LuaStart.lua";

}  // namespace

TEST_F(ServedSample, ReportsTheLoadingProgressInTheChainsOrder) {
    Pack();
    std::vector<std::pair<int, float>> events;
    // RunPlayer plays inside this process, unlike Play, which starts the player as a program of
    // its own. That is why a listener can collect into a local vector here, and why it has to be
    // added before the run.
    Vesk::VeskEngine::Utils::EventDispatcher::AddEventListener(
        GameLoadingEvent::TaskProgUpdated,
        Tessel::Delegate<void(GameLoadingTaskType, float)>::FromLambda(
            [&](GameLoadingTaskType task, float fraction) { events.emplace_back(static_cast<int>(task), fraction); }));
    scratch.Write("script.lua", "coroutine.yield()");
    Vesk::PlayerOptions options;
    options.package = scratch / "out/package";
    options.data = scratch / "data";
    options.script = scratch / "script.lua";
    options.headless = options.fixedStep = true;
    ASSERT_EQ(Vesk::RunPlayer(options), 0);
    // The sample's StepInit reports a quarter, a half and three quarters before it is done.
    const std::vector<std::pair<int, float>> expected = {
        {2, 0},    {2, 1},    {3, 0}, {3, 1}, {4, 0},      {4, 1},     {5, 0},      {5, 0.2f}, {5, 0.4f},  {5, 0.6f},
        {5, 0.6f}, {5, 0.7f}, {5, 1}, {6, 0}, {6, 0.225f}, {6, 0.45f}, {6, 0.675f}, {6, 0.9f}, {6, 0.98f}, {6, 0.99f},
    };
    // The sizes are asserted first because the loop indexes both lists. In task 6 the first
    // reports are StepInit's answers times 0.9: 0.25 gives 0.225, 0.5 gives 0.45, 0.75 gives 0.675
    // and 1 gives 0.9. Task 5 reports 0.6 twice, and both reports count: a repeated value is not
    // dropped.
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].first, expected[i].first) << i;
        EXPECT_NEAR(events[i].second, expected[i].second, 1e-6) << i;
        EXPECT_FALSE(std::isnan(events[i].second)) << i;
    }
}

TEST_F(ServedSample, AFailingStartUpChunkEndsTheChainWithoutScripts) {
    // The error takes the place of the chunk's require of the game, so it is raised while the
    // chunk itself runs, before the game's own start can be called.
    Edit(LuaStart, "local Game = require \"game.Game\"", "error(\"the start-up is broken\")");
    Pack();
    const auto played = Play();
    EXPECT_EQ(played.status, 1);  // the file cannot run: no scripts started
    EXPECT_NE(played.err.find("did not start"), std::string::npos) << played.err;
    // The log has to carry the script's own message as well as the two failures that follow from
    // it, so that the cause can be found from the device's files alone.
    const std::string log = Log();
    EXPECT_NE(log.find("the start-up is broken"), std::string::npos) << log;
    EXPECT_NE(log.find("Lua Init failed"), std::string::npos);
    EXPECT_NE(log.find("StartGame failed"), std::string::npos);
}

TEST_F(ServedSample, AStepInitThatNeverEndsFailsAfterAHundredSteps) {
    // It also replaces the global with one that would end: the start-up calls the function it read first.
    Edit(LuaStart, "    return step / #steps",
         "    print(\"[step] \" .. step)\n    StepInit = function() return 1 end\n    return 0.1");
    Pack();
    const auto played = Play();
    EXPECT_EQ(played.status, 1);
    EXPECT_EQ(Count(played.out, "[step] "), 100) << played.out;
    // The newline makes this the number 100 itself and not the beginning of a longer one.
    EXPECT_NE(played.out.find("[step] 100\n"), std::string::npos);
    EXPECT_NE(Log().find("StepInitCoroutine failed"), std::string::npos);
    EXPECT_EQ(Count(played.out, "[game] DestroyGame"), 1);  // the failed environment's teardown
}

TEST_F(ServedSample, AnErrorInAPerFrameCallLeavesTheNextFrameRunning) {
    // The counter goes up before the error is raised, so it counts the calls made and not those
    // that succeeded. The third call breaks, and the fourth has to come all the same.
    Edit(LuaStart, "    Game.update(time, deltaTime)",
         "    Updates = (Updates or 0) + 1\n    if Updates == 3 then error(\"update three broke\") end\n"
         "    Game.update(time, deltaTime)");
    Pack();
    // Updates may still be nil if the script runs before the first update, hence the "or 0". If
    // the broken call ended the updates, the counter would stay at 3 and the assert would fail,
    // which would show in the exit status.
    const auto played = Play(R"(
        local first = Updates or 0
        for _ = 1, 5 do coroutine.yield() end
        assert(Updates >= first + 5, "the updates stopped at " .. tostring(Updates))
    )");
    EXPECT_EQ(played.status, 0) << played.out << played.err;
    // Carrying on does not mean silence: the error still has to reach the error output.
    EXPECT_NE(played.err.find("update three broke"), std::string::npos) << played.err;
}

TEST_F(ServedSample, QuitTearsTheGameDownOnce) {
    Pack();
    // The script ends after one frame, and its end makes the player quit.
    const auto played = Play("coroutine.yield()");
    ASSERT_EQ(played.status, 0) << played.err;
    // Exactly one: none would mean that quitting skipped the teardown, two that it ran again on an
    // environment already stopped.
    EXPECT_EQ(Count(played.out, "[game] DestroyGame"), 1) << played.out;
    EXPECT_EQ(Count(played.out, "[game] StartGame"), 1);
}

TEST_F(ServedSample, RepeatedRestartsWithWorkPendingKeepNothingBehind) {
    // Each start leaves a slow download with a script callback behind, so that every restart
    // tears an environment down under work that still refers to it.
    server.SetFault("/slow.txt", {.kind = Vesk::Serve::Fault::Kind::Stall, .after = 0, .milliseconds = 200});
    scratch.Write("out/server/slow.txt", "slow");
    // The request goes out right after the game starts, and its answer is held back for 200
    // milliseconds. The callback belongs to the environment that asked, which the next restart
    // takes away.
    Edit(LuaStart, "    Game.start()",
         "    Game.start()\n    Vesk.VeskEngine.Utils.HttpRequest.Instance:RequestByUrl(\"" + server.Url("/slow.txt") +
             "\", function(text) Game.log(\"late answer\") end)");
    Pack();

    constexpr int Times = 20;
    // The hook's state over the whole run: the kind of restart under way, how many of that kind
    // were made, and how many returns of StartGame to wait for. live[0] collects the object counts
    // of the Lua phase and live[1] those of the full restarts.
    enum class Step { Lua, Driver } step = Step::Lua;
    int restarts = 0, awaited = 1;
    std::vector<std::size_t> live[2];
    auto& loop = Tessel::FrameLoop::Instance();
    loop.AddHook(Tessel::Stage::Input, Tessel::Delegate<void()>::FromLambda([&] {
                     // The hook runs every frame, but goes on only once the latest start has
                     // returned. Raising awaited with each restart keeps it from acting twice on
                     // the same start.
                     if (MMO::LuaModule::startGameReturns() < awaited) return;
                     Tessel::Camera* camera = Tessel::Camera::main();
                     // Looked up afresh each time and not kept, since a pointer from before a
                     // restart may no longer be good. In the frames between two starts the camera
                     // or the main object may be missing, and the hook then waits.
                     MMO::UMain* main = camera ? camera->sceneObject()->GetComponent<MMO::UMain>() : nullptr;
                     if (!main || !main->luaModule() || !main->luaModule()->IsPrepared()) return;
                     // Counted before the next restart is asked for, so each number belongs to a
                     // game that has fully started.
                     live[step == Step::Lua ? 0 : 1].push_back(Tessel::Object::LiveCount());
                     // The first phase counts the first start and 20 restarts, 21 entries. The
                     // last of these visits also makes the first full restart, so the second phase
                     // has 20 entries, and its last visit quits without another restart.
                     if (restarts == Times) {
                         if (step == Step::Driver) return loop.Quit(0);
                         step = Step::Driver;
                         restarts = 0;
                     }
                     ++restarts;
                     ++awaited;
                     if (step == Step::Lua)
                         main->RestartLua();
                     else
                         main->RestartDriver();
                 }));
    Vesk::PlayerOptions options;
    options.package = scratch / "out/package";
    options.data = scratch / "data";
    options.headless = options.fixedStep = true;
    ASSERT_EQ(Vesk::RunPlayer(options), 0);
    // One first start, 20 Lua restarts and 20 full ones: 41 returns.
    EXPECT_EQ(MMO::LuaModule::startGameReturns(), 2 * Times + 1);
    for (const auto& counts : live) {
        SCOPED_TRACE(&counts == &live[0] ? "Lua restarts" : "full restarts");
        // Guards the reads of counts[1] and counts[2] below. A leak of one object per restart
        // would put the last count well above counts[1].
        ASSERT_GE(counts.size(), 3u);
        // The first restart may make what the process keeps for good; after it nothing grows.
        EXPECT_EQ(counts.back(), counts[1]) << "live objects grew from " << counts[1] << " to " << counts.back()
                                            << " (after the first restart: " << counts[2] << ")";
    }
}

TEST_F(ServedSample, ALuaRestartGivesBackWhatTheInterfaceOfTheStoppedGameHeld) {
    // The game logs in to enter its world, and only then builds the interface with its minimap.
    Vesk::Serve::SampleGame sample;
    // Declared after the sample game whose handlers it is given, and so destroyed before it.
    Vesk::VeskEngine::Base::GameServer game(
        sample.Handler(),
        sample.Presence([](Vesk::VeskEngine::Base::GameServer&, Vesk::Serve::SampleGame::ClientId, bool) {}));
    // Port 0 lets the system choose a free one. The number is known only from the return value, so
    // servers.json has to be written after this call.
    const int port = game.Start({Vesk::VeskEngine::Base::IPAddress::Loopback(), 0});
    Pack();
    scratch.Write("out/server/servers.json",
                  "{\"game\": {\"host\": \"127.0.0.1\", \"port\": " + std::to_string(port) + "}}\n");

    // The references on the town's minimap picture once each start shows it, less the one taken
    // here to look.
    std::vector<int> references;
    // Keeps a restart from counting the picture of the game that is being stopped: the next look
    // waits until StartGame has returned once more.
    int awaited = 1;
    // Real time, not the game's clock, which under the fixed step does not follow the time that
    // sockets take.
    const auto began = std::chrono::steady_clock::now();
    auto& loop = Tessel::FrameLoop::Instance();
    loop.AddHook(Tessel::Stage::Input, Tessel::Delegate<void()>::FromLambda([&] {
                     // The fixed step runs frames as fast as it can while the boot waits on sockets.
                     if (std::chrono::steady_clock::now() - began > std::chrono::seconds(60)) return loop.Quit(1);
                     // The return of StartGame is not enough by itself, because the interface
                     // comes only after the login; the search for the shown picture below covers
                     // that wait.
                     if (MMO::LuaModule::startGameReturns() < awaited) return;
                     const auto images = Tessel::Object::FindObjectsOfType<Tessel::RawImage>();
                     const bool shown = std::any_of(images.begin(), images.end(), [](const Tessel::RawImage* image) {
                         return image->sceneObject()->name() == "Area" && image->texture();
                     });
                     if (!shown) return;
                     auto picture = Vesk::VeskEngine::Base::ResManager::Instance().GetRes("Vesk/World/Maps/MeadowMap");
                     // Inside the lambda a failed assertion leaves only this call of the hook. The
                     // run goes on, and ends at the latest with the time limit above.
                     ASSERT_TRUE(picture);
                     // The count is read while this look still holds its own reference: a count of
                     // 2 means that the game holds 1. The release that follows keeps the look from
                     // adding to the next start's count.
                     references.push_back(picture->refCount() - 1);
                     picture->ReleaseRef();
                     // The first start and three Lua restarts.
                     if (references.size() == 4) return loop.Quit(0);
                     ++awaited;
                     Tessel::Camera::main()->sceneObject()->GetComponent<MMO::UMain>()->RestartLua();
                 }));
    Vesk::PlayerOptions options;
    options.package = scratch / "out/package";
    options.data = scratch / "data";
    options.headless = options.fixedStep = true;
    ASSERT_EQ(Vesk::RunPlayer(options), 0) << references.size() << " starts showed the minimap";
    game.Stop();
    // If a stopped game kept its reference, the numbers would climb as 1, 2, 3, 4.
    EXPECT_EQ(references, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(ServedSample, ThePackageDownloadOfTheApplicationHoldsTheBootUntilItEnds) {
    using Vesk::VeskEngine::Game::DevBaseConfig;
    using Vesk::VeskEngine::Game::NativeProxy;
    Pack();
    // The -1 here and the true below are values that the checks at the end refuse, so the test
    // cannot pass if the hook never reached the end of the hold.
    int events = 0, held = 0, eventsWhileHeld = -1;
    bool viewWhileHeld = true;
    Vesk::VeskEngine::Utils::EventDispatcher::AddEventListener(
        GameLoadingEvent::TaskProgUpdated,
        Tessel::Delegate<void(GameLoadingTaskType, float)>::FromLambda([&](GameLoadingTaskType, float) { ++events; }));
    auto& loop = Tessel::FrameLoop::Instance();
    loop.AddHook(Tessel::Stage::Input, Tessel::Delegate<void()>::FromLambda([&] {
                     // The bridge is up from the main object's start on: the layer reports a download
                     // at once, and its end 60 frames later, as its notices would.
                     if (!NativeProxy::Instance() || held > 60) return;
                     // The first call reports the download and raises held to 1. The 61st call
                     // raises it to 61, takes the two samples and reports the end, and from then
                     // on the hook returns at once.
                     if (held == 0) NativeProxy::Instance()->callback_CheckUpdateDownload("1");
                     if (++held <= 60) return;
                     // Both samples are taken before the end is reported, for the boot may go on
                     // from that call.
                     eventsWhileHeld = events;
                     viewWhileHeld = Tessel::SceneObject::Find("URoot/Canvas/TopLayer/UFirstLoadView(Clone)");
                     NativeProxy::Instance()->callback_CheckUpdateDownload("0");
                 }));
    scratch.Write("script.lua", "coroutine.yield()");
    Vesk::PlayerOptions options;
    options.package = scratch / "out/package";
    options.data = scratch / "data";
    options.script = scratch / "script.lua";
    options.headless = options.fixedStep = true;
    ASSERT_EQ(Vesk::RunPlayer(options), 0);
    EXPECT_EQ(eventsWhileHeld, 0);
    EXPECT_FALSE(viewWhileHeld);
    EXPECT_FALSE(DevBaseConfig::GetIsDowningApk());
    EXPECT_GT(events, 0);  // and the boot went on to the end
}

TEST_F(ServedSample, ASecondReadinessAnswerIsIgnored) {
    Pack();
    int answers = 0;
    // The highest number found in any frame, so a second main object is noticed even if it is gone
    // again by the end.
    std::size_t mains = 0;
    auto& loop = Tessel::FrameLoop::Instance();
    loop.AddHook(Tessel::Stage::Input, Tessel::Delegate<void()>::FromLambda([&] {
                     mains = std::max(mains, Tessel::Object::FindObjectsOfType<MMO::UMain>().size());
                     // The launcher hands over at 92 percent: the layer answers again, twice.
                     Tessel::SceneObject* launcher = Tessel::SceneObject::Find("Driver");
                     Driver* driver = launcher ? launcher->GetComponent<Driver>() : nullptr;
                     // The hook runs once a frame, so the two extra answers arrive in separate
                     // frames, both while the progress stands at 92.
                     if (!driver || DriverLoadView::Instance().progress() != 92 || answers == 2) return;
                     ++answers;
                     driver->callback_checkAppReady("");
                 }));
    // Ten more frames after the start give a wrongly repeated hand-over time to show itself.
    scratch.Write("script.lua", "for _ = 1, 10 do coroutine.yield() end");
    Vesk::PlayerOptions options;
    options.package = scratch / "out/package";
    options.data = scratch / "data";
    options.script = scratch / "script.lua";
    options.headless = options.fixedStep = true;
    ASSERT_EQ(Vesk::RunPlayer(options), 0);
    // Shows that the hook did catch the progress at 92 twice; without this the two checks below
    // could pass with nothing tried.
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(mains, 1u);
    EXPECT_EQ(MMO::LuaModule::startGameReturns(), 1);
}
