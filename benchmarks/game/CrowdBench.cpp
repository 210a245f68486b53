// A crowd of walking avatars with name plates, driven from Lua as a game drives it, in frames that
// update everything but draw nothing:
//   crowd.scale   a frame with 1,000 avatars against a frame with 100 (linear is 10)
//   crowd.allocs  native allocations per steady frame with 200 avatars and 10 new floating numbers

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "base/RegisterBaseTypes.h"
#include "base/TimeHelper.h"
#include "engine/assets/BundleCache.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/foundation/Bytes.h"
#include "engine/reflect/LuaFunction.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "game/RegisterGameTypes.h"
#include "game/nick/NickDefine.h"
#include "game/nick/NickMgr.h"
#include "game/sc/SCVMgr.h"
#include "launcher/AssetList.h"
#include "luahost/RegisterLuahostTypes.h"
#include "luahost/StrForNH.h"
#include "pack/BundleWriter.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "platform/RegisterPlatformTypes.h"
#include "resources/ResManager.h"
#include "support/Figures.h"
#include "ui/RegisterUiTypes.h"
#include "world/RegisterWorldTypes.h"
#include "world/camera/GameCameraManager.h"
#include "world/duck/DuckDefine.h"
#include "world/duck/DuckLoadMgr.h"

using namespace VeskBench;
namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> allocations{0};

constexpr float kFrame = 1.0f / 30;

fs::path packageRoot;

void Write(const std::string& path, const std::vector<VeskPack::SourceFile>& files) {
    const auto packed = VeskPack::PackBundle(path, files);
    fs::create_directories((packageRoot / path).parent_path());
    std::ofstream(packageRoot / path, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.bytes.data()), static_cast<std::streamsize>(packed.bytes.size()));
}

VeskPack::SourceFile File(const std::string& name, const std::string& text) {
    return {name, Tessel::ToBytes(text)};
}

void PackAtlas(const std::string& atlas, const std::vector<std::string>& names) {
    Tessel::DecodedImage image{static_cast<std::int32_t>(8 * names.size()), 8, {}};
    image.rgba.assign(static_cast<std::size_t>(image.width * image.height * 4), 255);
    const auto png = Tessel::EncodePng(image);
    std::string sprites;
    for (std::size_t i = 0; i < names.size(); ++i)
        sprites += (i ? "," : "") + std::string("{\"name\":\"") + names[i] + "\",\"rect\":[" + std::to_string(8 * i) +
                   ",0,8,8]}";
    Write("Vesk/UI/Atlas/" + atlas + ".ab",
          {{atlas + "_tex.png", Tessel::Bytes(png.begin(), png.end())},
           File(atlas + "_sprites.atlas.json",
                "{\"texture\":{\"asset\":\"" + atlas + "_tex\"},\"sprites\":[" + sprites + "]}"),
           File(atlas + ".template.json",
                "{\"components\":[{\"type\":\"Vesk.Plugins.Components.AssetList\","
                "\"fields\":{\"list\":[{\"asset\":\"" +
                    atlas + "_sprites\"}]}}]}")});
}

/// A plate template with the seven rows; the title rows are mesh texts when `mesh`.
int PackPlate(const std::string& name, bool mesh) {
    auto obj = [](const std::string& n, const std::string& comps, const std::string& children = "") {
        return "{\"name\":\"" + n + "\",\"components\":[{\"type\":\"Tessel.RectTransform\"}" +
               (comps.empty() ? "" : "," + comps) + "],\"children\":[" + children + "]}";
    };
    const std::string text = std::string("{\"type\":\"") + (mesh ? "Tessel.MeshText" : "Tessel.Text") + "\"}";
    const std::string image = R"({"type":"Tessel.Image"})";
    const std::string json = obj(name, "",
                                 obj("blood", "",
                                     obj("slider", R"({"type":"Tessel.Slider"})",
                                         obj("bg", image) + "," + obj("area", "", obj("fill", image)))) +
                                     "," + obj("name", "", obj("text", text) + "," + obj("realm", image)) + "," +
                                     obj("title", "", obj("text", text)) + "," + obj("icon", "", obj("image", image)) +
                                     "," + obj("effect", "") + "," + obj("icon1", "", obj("image", image)) + "," +
                                     obj("cloud", "", obj("bg", image, obj("text", R"({"type":"Tessel.MeshText"})"))));
    Write("Vesk/UI/Nick/" + name + ".ab", {File(name + ".template.json", json)});
    return Vesk::VeskEngine::Utils::StrForNH::AddStr("Vesk/UI/Nick/" + name);
}

int PackBody() {
    Write("MMO/Model/Walker.ab",
          {File("Walker.template.json", R"({"children": [{"name": "Bip001 Prop1"}, {"name": "back"}]})")});
    return Vesk::VeskEngine::Utils::StrForNH::AddStr("MMO/Model/Walker");
}

void Frame() {
    Tessel::FrameLoop::Instance().RunFrame();
    Vesk::VeskEngine::Base::ResManager::Instance().Update();
    Vesk::VeskEngine::Base::TimeHelper::Update();
    Vesk::VeskEngine::Game::DuckLoadMgr::Instance()->Update(kFrame);
    MMO::NickUI::NickMgr::Instance()->Update(kFrame);
}

constexpr const char* kCrowd = R"lua(
    local SC, N, V = MMO.SC, MMO.NickUI, Tessel.Vector3
    local shown = { true, true, true, true, true, true, true }
    local none = {}
    crowd = {}
    function Spawn(n, body)
        local views = SC.SCVMgr.Instance
        for i = 1, n do
            local v = views:GenSCV(1)
            local ob = views:GenOB()
            ob.modelPath = body
            v:ReadyToWork(ob)
            -- Lanes 3 apart and rows 40 apart: walkers never meet, so their picking capsules never
            -- overlap (the physics world tracks overlapping pairs, which a dense crowd would measure).
            local home = V((i % 100) * 3, 0, (i // 100) * 40)
            v.pos = home
            v:BindCollider(i)  -- placed first: a thousand capsules made at one point would all overlap
            local pad = N.NickMgr.Instance:BindHeadPad(v, i % 2)
            pad:SetText("Walker " .. i)
            pad:SetBlood(0.75, 0)
            pad:SetShow(shown)
            -- Legs of different lengths, so that walkers turn on different frames.
            crowd[i] = { view = v, a = home, b = home + V(0, 0, 10 + i % 17), out = false }
        end
    end
    function Tick(dt)
        for i = 1, #crowd do
            local c = crowd[i]
            local v = c.view
            if not v.moving then
                c.out = not c.out
                v:MoveTo(c.out and c.b or c.a, nil)
            end
            v:Update(dt)
        end
    end
    local up = V(0, 120, 0)
    function Hits(count)
        local nick = N.NickMgr.Instance
        for k = 1, count do
            local c = crowd[(k * 37) % #crowd + 1]
            nick:FlyNum(k * 1237, 100, none, false, c.view.pos, up, 30, 0.3, k % 3, 1)
        end
    end
    function Clear()
        N.NickMgr.Instance:Clear()
        for i = 1, #crowd do crowd[i].view:Del() end
        crowd = {}
    end
)lua";

struct Crowd {
    Tessel::ScriptMachine lua;
    Tessel::LuaFunction tick, hits;
    int body;

    explicit Crowd(int body_) : body(body_) {
        lua.Run(kCrowd);
        tick = lua.Globals().GetFunction("Tick");
        hits = lua.Globals().GetFunction("Hits");
    }
    /// Spawns and runs frames until every body and plate has its copy (the loader makes one a turn).
    void Spawn(int n) {
        lua.Globals().GetFunction("Spawn").Call<void>(n, body);
        auto waiting = [this] {
            std::size_t count = 0;
            for (int id : {body, MMO::NickUI::NickDefine::resPath[0], MMO::NickUI::NickDefine::resPath[1]})
                if (auto res = Vesk::VeskEngine::Game::DuckLoadMgr::Instance()->FindRes(id))
                    count += res->waitCount();
                else
                    ++count;
            return count;
        };
        for (int i = 0; i < 100; ++i) Step(0);
        for (int i = 0; waiting() > 0 && i < 20000; ++i)
            Vesk::VeskEngine::Game::DuckLoadMgr::Instance()->Update(kFrame);
        for (int i = 0; i < 10; ++i) Step(0);
    }
    void Step(int numbers) {
        tick.Call<void>(kFrame);
        if (numbers) hits.Call<void>(numbers);
        Frame();
    }
    void Clear() {
        lua.Globals().GetFunction("Clear").Call<void>();
        Frame();
    }
};

Crowd* crowd = nullptr;

void Frames(benchmark::State& state, int count) {
    crowd->Spawn(count);
    for (auto _ : state) crowd->Step(0);
    crowd->Clear();
}

double AllocationsPerFrame() {
    crowd->Spawn(200);
    for (int i = 0; i < 300; ++i) crowd->Step(10);  // the pools fill while numbers come and go
    constexpr int frames = 100;
    const auto before = allocations.load();
    for (int i = 0; i < frames; ++i) crowd->Step(10);
    const auto made = allocations.load() - before;
    crowd->Clear();
    return static_cast<double>(made) / frames;
}

void SetUpWorld() {
    Tessel::DisplayOptions options;
    options.width = 1280;
    options.height = 720;
    options.headless = true;
    Tessel::Display::Instance().Configure(options);
    auto& types = Tessel::TypeRegistry::Instance();
    Tessel::RegisterSceneTypes(types);
    Tessel::RegisterDeviceTypes(types);
    Tessel::RegisterRenderTypes(types);
    Tessel::RegisterCanvasTypes(types);
    Vesk::Plugins::Components::DescribeAssetList(types);
    Vesk::Plugins::RegisterPlatformTypes(types);
    Vesk::VeskEngine::Base::RegisterBaseTypes(types);
    Vesk::VeskEngine::Utils::RegisterLuahostTypes(types);
    Vesk::VeskEngine::Game::RegisterWorldTypes(types);
    Vesk::VeskEngine::UI::RegisterUiTypes(types);
    MMO::RegisterGameTypes(types);
    Tessel::InstallDevice();
    Tessel::Clock::Instance().SetFixedStep(true);

    auto* main = Tessel::SceneObject::Create("Main Camera");
    main->AddComponent<Tessel::Camera>();
    main->transform()->set_position({40, 30, -30});
    main->transform()->LookAt({40, 0, 20});
    auto* uroot = Tessel::SceneObject::Create("URoot");
    auto* uiGo = Tessel::SceneObject::Create("UICamera");
    uiGo->transform()->SetParent(uroot->transform(), false);
    auto* ui = uiGo->AddComponent<Tessel::Camera>();
    ui->orthographic = true;
    ui->orthographicSize = 360;
    auto* canvasGo = Tessel::SceneObject::Create("Canvas");
    canvasGo->AddComponent<Tessel::RectTransform>();
    canvasGo->transform()->SetParent(uroot->transform(), false);
    auto* canvas = canvasGo->AddComponent<Tessel::Canvas>();
    canvas->renderMode = Tessel::RenderMode::ScreenSpaceCamera;
    canvas->set_worldCamera(ui);
    auto* layer = Tessel::SceneObject::Create("NickLayer");
    layer->AddComponent<Tessel::RectTransform>();
    layer->transform()->SetParent(canvasGo->transform(), false);
    main->AddComponent<Vesk::VeskEngine::Game::GameCameraManager>()->AwakeProc();
    Vesk::VeskEngine::Game::DuckLoadMgr::Init();
    // The whole crowd stands within the load distance: a steady frame has nothing waiting for a copy.
    Vesk::VeskEngine::Game::DuckDefine::loadDis = 1000;
    MMO::SC::SCVMgr::Init();
    MMO::NickUI::NickMgr::Init();

    Vesk::VeskEngine::Utils::StrForNH::AddStr("");
    PackAtlas("Icon_PreSprite", {"PreSprite_default"});
    PackAtlas("Global_Common", {"main_task_team_bg", "main_task_pro"});
    std::vector<std::string> digits;
    for (int d = 0; d < 10; ++d) digits.push_back("n" + std::to_string(d));
    PackAtlas("Nums", digits);
    MMO::NickUI::NickDefine::resPath = {PackPlate("HeadPad", false), PackPlate("HeadPad1", true)};
    for (int d = 0; d < 10; ++d) MMO::NickUI::NickMgr::Instance()->InitSprite(100 + d, "Nums", digits[d]);
    for (int i = 0; i < 30; ++i) Frame();
}

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    const fs::path dir = fs::temp_directory_path() / ("vesk-bench-crowd-" + std::to_string(::getpid()));
    packageRoot = dir / "pkg";
    fs::create_directories(packageRoot);
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(dir.string());
    Vesk::Plugins::PlatformPaths::SetStreamingAssetsPath(packageRoot.string());
    Tessel::BundleCache::Instance().SetDirectory(dir / "Cache");
    SetUpWorld();
    Crowd lua(PackBody());
    crowd = &lua;
    Figure("crowd.allocs", 0, AllocationsPerFrame);
    Ratio(
        "crowd.scale", 12, [](benchmark::State& s) { Frames(s, 1000); }, [](benchmark::State& s) { Frames(s, 100); });
    const int status = Main(argc, argv);
    crowd = nullptr;
    fs::remove_all(dir);
    return status;
}
