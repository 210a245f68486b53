// Showing and deleting a dressed character over and over once the pools are warm, from Lua as a
// game does it: the character loads, rides its horse, carries a name plate over its head for a
// frame, and goes. The figure is the scene objects made or destroyed over 1,000 rounds: every view,
// part, plate, empty object and model copy comes back from a pool, so it is 0. (The picking capsule
// is a component that each deletion destroys, and is not counted.)

#include <unistd.h>

#include <filesystem>
#include <string>
#include <unordered_set>

#include "CrowdWorld.h"
#include "engine/assets/BundleCache.h"
#include "engine/reflect/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/script/ScriptMachine.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "support/Figures.h"

using namespace VeskBench;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRound = R"lua(
    local views = MMO.SC.SCVMgr.Instance
    local nick = MMO.NickUI.NickMgr.Instance
    rounds = 0
    function Show()
        done = false
        hero = views:GenSCV(1)
        hero.pos = Tessel.Vector3(rounds % 7, 0, 5)
        hero:ReadyToWork(Dressed(cast, function() done = true end))
    end
    function Ride()
        rounds = rounds + 1
        hero:BindCollider(rounds)
        hero:Ride(true)
        assert(hero.inRide and hero:GetMount("back_") ~= nil)
        pad = nick:BindHeadPad(hero, rounds % 2)
        pad:SetText("Rider " .. rounds)
        pad:SetBlood(0.5, 0)
        hero:Update(1 / 30)
    end
    function Go()
        pad:Del()
        hero:Del()
        hero, pad = nil, nil
    end
)lua";

/// Counts the scene objects made or destroyed over the rounds. Every object made counts, from the
/// engine's count of objects made, so that one made and destroyed within a frame is not missed;
/// the ones destroyed are seen by looking at the live objects every frame.
class Census {
public:
    Census() : _madeAtStart(Tessel::SceneObject::madeCount()) { Look(); }

    void Look() {
        std::unordered_set<std::int32_t> now;
        for (const Tessel::SceneObject* go : Tessel::Object::FindObjectsOfType<Tessel::SceneObject>())
            now.insert(go->GetInstanceID());
        for (std::int32_t id : _alive)
            if (!now.contains(id)) ++_gone;  // gone since the last look
        _alive = std::move(now);
    }
    std::uint64_t changes() const { return Tessel::SceneObject::madeCount() - _madeAtStart + _gone; }

private:
    std::unordered_set<std::int32_t> _alive;
    std::uint64_t _madeAtStart;
    std::uint64_t _gone = 0;
};

struct Churn {
    Tessel::ScriptMachine lua;
    Census* census = nullptr;

    void Frame() {
        CrowdWorld::Frame();
        if (census) census->Look();
    }

    explicit Churn(const Cast& c) {
        lua.Run(CrowdWorld::kPrelude);
        lua.Run("cast = {hero = " + std::to_string(c.hero) + ", sword = " + std::to_string(c.sword) + ", wing = " +
                std::to_string(c.wing) + ", horse = " + std::to_string(c.horse) + ", grey = " + std::to_string(c.grey) +
                ", heroAnim = " + std::to_string(c.heroAnim) + ", horseAnim = " + std::to_string(c.horseAnim) + "}");
        lua.Run(kRound);
    }

    /// One round; false when the character was not assembled within 300 frames.
    bool Round() {
        lua.CallGlobal<void>("Show");
        auto done = [this] { return lua.Globals().Get<bool>("done").value_or(false); };
        for (int i = 0; i < 300 && !done(); ++i) Frame();
        if (!done()) return false;
        lua.CallGlobal<void>("Ride");
        Frame();
        lua.CallGlobal<void>("Go");
        Frame();
        return true;
    }

    double ObjectsMadeOverRounds() {
        for (int i = 0; i < 20; ++i)
            if (!Round()) return 1e9;
        Census counted;
        census = &counted;
        for (int i = 0; i < 1000; ++i)
            if (!Round()) return 1e9;
        census = nullptr;
        return static_cast<double>(counted.changes());
    }
};

}  // namespace

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    const fs::path dir = fs::temp_directory_path() / ("vesk-bench-churn-" + std::to_string(::getpid()));
    const fs::path packageRoot = dir / "pkg";
    fs::create_directories(packageRoot);
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(dir.string());
    Vesk::Plugins::PlatformPaths::SetStreamingAssetsPath(packageRoot.string());
    Tessel::BundleCache::Instance().SetDirectory(dir / "Cache");
    CrowdWorld world(packageRoot);
    Churn churn(world.SetUp());
    Figure("crowd.churn", 0, [&churn] { return churn.ObjectsMadeOverRounds(); });
    const int status = Main(argc, argv);
    fs::remove_all(dir);
    return status;
}
