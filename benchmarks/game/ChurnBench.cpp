// Showing and deleting a dressed character over and over once the pools are warm: the engine objects
// made over 1,000 rounds. Every view, order, part, driver, empty object, model copy and material
// comes back from a pool, so the figure is 0.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/TimeHelper.h"
#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/assets/BundleCache.h"
#include "engine/foundation/Bytes.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "game/sc/OB.h"
#include "game/sc/SCV.h"
#include "game/sc/SCVMgr.h"
#include "luahost/StrForNH.h"
#include "pack/BundleWriter.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "resources/ResManager.h"
#include "support/Figures.h"
#include "world/duck/DuckLoadMgr.h"

using namespace VeskBench;
namespace fs = std::filesystem;
using MMO::SC::SCVMgr;
using Vesk::VeskEngine::Game::DuckLoadMgr;

namespace {

constexpr float kFrame = 1.0f / 30;

int Pack(const fs::path& root, const std::string& path, const std::string& file, const std::string& text) {
    const auto packed = VeskPack::PackBundle(path + ".ab", {{file, Tessel::ToBytes(text)}});
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / (path + ".ab"), std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.bytes.data()), static_cast<std::streamsize>(packed.bytes.size()));
    return Vesk::VeskEngine::Utils::StrForNH::AddStr(path);
}

struct Cast {
    int body, weapon, wing, horse, mat, anim;
};

Cast PackCast(const fs::path& root) {
    Vesk::VeskEngine::Utils::StrForNH::AddStr("");
    const std::string drawn =
        R"({"name": "body", "components": [{"type": "Tessel.MeshFilter"}, {"type": "Tessel.MeshRenderer"}]})";
    Cast c{};
    c.body = Pack(
        root, "MMO/Model/Hero", "Hero.template.json",
        R"({"components": [{"type": "Tessel.Animator"}], "children": [)" + drawn +
            R"(, {"name": "Bip001 Prop1"}, {"name": "Bip001 Prop2"}, {"name": "Bip001 Prop3"}, {"name": "back"}]})");
    c.weapon = Pack(root, "MMO/Model/Sword", "Sword.template.json", R"({"children": [)" + drawn + "]}");
    c.wing = Pack(root, "MMO/Model/Wing", "Wing.template.json", R"({"children": [)" + drawn + "]}");
    c.horse =
        Pack(root, "MMO/Model/Horse", "Horse.template.json",
             R"({"components": [{"type": "Tessel.Animator"}], "children": [)" + drawn + R"(, {"name": "back_"}]})");
    c.mat = Pack(root, "MMO/Mat/Grey", "Grey.material.json", R"({"shader": "Unlit/Color"})");
    c.anim =
        Pack(root, "MMO/Anim/HeroAnim", "HeroAnim.controller.json",
             R"({"parameters": [{"name": "trigger", "type": "Int", "default": -1}, {"name": "speed", "type": "Float"}],
                      "layers": [{"name": "Base Layer", "defaultState": "stand", "states": [{"name": "stand"}]}]})");
    return c;
}

void Frame() {
    Tessel::FrameLoop::Instance().RunFrame();
    Vesk::VeskEngine::Base::ResManager::Instance().Update();
    Vesk::VeskEngine::Base::TimeHelper::Update();
    DuckLoadMgr::Instance()->Update(kFrame);
}

/// Shows a dressed, riding character until it has been assembled, then deletes it; false when it
/// was not assembled within 300 frames.
bool Round(const Cast& c) {
    bool done = false;
    auto view = SCVMgr::Instance()->GenSCV(1);
    auto ob = SCVMgr::Instance()->GenOB();
    ob->modelPath = c.body;
    ob->matPath = c.mat;
    ob->animPath = c.anim;
    ob->oneWeaponPath = ob->twoWeaponPath = ob->threeWeaponPath = c.weapon;
    ob->oneWeaponMatPath = ob->twoWeaponMatPath = ob->threeWeaponMatPath = c.mat;
    ob->wingPath = c.wing;
    ob->wingMatPath = c.mat;
    ob->ridePath = c.horse;
    ob->rideMatPath = c.mat;
    ob->rideAnimPath = c.anim;
    ob->callback = MMO::SC::OB::Callback::FromLambda([&done] { done = true; });
    view->ReadyToWork(ob);
    for (int i = 0; i < 300 && !done; ++i) Frame();
    view->Update(kFrame);
    view->Del();
    Frame();
    return done;
}

double ObjectsMadeOverRounds(const Cast& c) {
    for (int i = 0; i < 20; ++i)
        if (!Round(c)) return 1e9;
    Tessel::Object::FlushDestroyed();
    const auto live = static_cast<double>(Tessel::Object::LiveCount());
    const auto destroyed = static_cast<double>(Tessel::Object::DestructionCount());
    for (int i = 0; i < 1000; ++i)
        if (!Round(c)) return 1e9;
    Tessel::Object::FlushDestroyed();
    return (static_cast<double>(Tessel::Object::LiveCount()) - live) +
           (static_cast<double>(Tessel::Object::DestructionCount()) - destroyed);
}

}  // namespace

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    const fs::path dir = fs::temp_directory_path() / ("vesk-bench-churn-" + std::to_string(::getpid()));
    fs::create_directories(dir / "pkg");
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(dir.string());
    Vesk::Plugins::PlatformPaths::SetStreamingAssetsPath((dir / "pkg").string());
    Tessel::BundleCache::Instance().SetDirectory(dir / "Cache");
    auto& types = Tessel::TypeRegistry::Instance();
    Tessel::RegisterSceneTypes(types);
    Tessel::RegisterRenderTypes(types);
    Tessel::RegisterAnimationTypes(types);
    Tessel::RegisterPhysicsTypes(types);
    Tessel::Clock::Instance().SetFixedStep(true);
    const Cast cast = PackCast(dir / "pkg");
    DuckLoadMgr::Init();
    SCVMgr::Init();
    Figure("crowd.churn", 0, [&cast] { return ObjectsMadeOverRounds(cast); });
    const int status = Main(argc, argv);
    fs::remove_all(dir);
    return status;
}
