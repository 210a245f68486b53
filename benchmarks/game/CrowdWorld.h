/*
 * Stands up a complete headless game world in the running process and fills a package directory
 * with small generated assets for it. SetUp configures the display, registers the types, builds
 * the cameras and canvas, starts the managers, packs the bundles, runs 30 frames and returns the
 * ids of the cast. After that the scripts start from kPrelude, which takes those ids as a Lua
 * table, and each later step of the world is a call to Frame. Nearly all the state lives in
 * process-wide singletons, so a second SetUp in one process would add a second set of scene
 * objects to the same world.
 */
#pragma once

// The world of the character benchmarks, set up as the game sets it up: a headless 1280x720 screen
// on the fixed step, the world camera, "URoot/UICamera" drawing "URoot/Canvas/NickLayer", the game
// camera, the pooled loader and both managers. The cast is packed the way the packer packs a game's
// characters: a skinned body with its weapon bones, "back" and an animator, whose controller blends
// idle and run; a sword, a wing and a horse with its seat and controller; a material; two plate
// templates and the digit sprites 100 to 109.

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ModelSource.h"
#include "base/RegisterBaseTypes.h"
#include "base/TimeHelper.h"
#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/foundation/Bytes.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "game/RegisterGameTypes.h"
#include "game/nick/NickDefine.h"
#include "game/nick/NickMgr.h"
#include "game/sc/SCVMgr.h"
#include "launcher/AssetList.h"
#include "luahost/RegisterLuahostTypes.h"
#include "luahost/StrForNH.h"
#include "pack/BundleWriter.h"
#include "pack/ModelImport.h"
#include "platform/RegisterPlatformTypes.h"
#include "resources/ResManager.h"
#include "ui/RegisterUiTypes.h"
#include "world/RegisterWorldTypes.h"
#include "world/camera/GameCameraManager.h"
#include "world/duck/DuckDefine.h"
#include "world/duck/DuckLoadMgr.h"

namespace VeskBench {

/// Resource ids of the packed cast.
struct Cast {
    // Each id is what StrForNH::AddStr returned for a bundle path without ".ab". Scripts receive
    // them as plain numbers and use 0 for no resource, which is how CrowdBench leaves out the
    // horse.
    int hero, sword, wing, horse, grey, heroAnim, horseAnim;
};

class CrowdWorld {
public:
    // Seconds per step. Frame hands it to the loader and the plate manager, and CrowdBench passes
    // the same value to its Lua Tick, so views, loading and plates advance together.
    static constexpr float kFrame = 1.0f / 30;

    // Only stores the path; nothing is written until SetUp packs the first atlas.
    explicit CrowdWorld(std::filesystem::path packageRoot) : _root(std::move(packageRoot)) {}

    /// Everything but the scripts; returns the cast.
    Cast SetUp() {
        Tessel::DisplayOptions options;
        options.width = 1280;
        options.height = 720;
        options.headless = true;
        Tessel::Display::Instance().Configure(options);
        // The packed templates name their components by strings such as "Tessel.Animator" or
        // "Vesk.Plugins.Components.AssetList", so the types are registered before any template can
        // be loaded.
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Tessel::RegisterDeviceTypes(types);
        Tessel::RegisterRenderTypes(types);
        Tessel::RegisterCanvasTypes(types);
        Tessel::RegisterAnimationTypes(types);
        Tessel::RegisterPhysicsTypes(types);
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
        // Looks along +z, the way the lanes of CrowdBench run: from (40, 30, -30) to (40, 0, 20)
        // the view falls 30 over 50, about 31 degrees.
        main->transform()->set_position({40, 30, -30});
        main->transform()->LookAt({40, 0, 20});
        auto* uroot = Tessel::SceneObject::Create("URoot");
        auto* uiGo = Tessel::SceneObject::Create("UICamera");
        uiGo->transform()->SetParent(uroot->transform(), false);
        auto* ui = uiGo->AddComponent<Tessel::Camera>();
        ui->orthographic = true;
        // Half of the 720 set as the display height above; change the two together.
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
        // The Init calls come before the packing because InitSprite below already goes through
        // NickMgr::Instance(), and the closing Frame calls use the loader's instance as well.
        Vesk::VeskEngine::Game::DuckLoadMgr::Init();
        // Every character stands within the load distance: a steady frame waits for no copy.
        Vesk::VeskEngine::Game::DuckDefine::loadDis = 1000;
        MMO::SC::SCVMgr::Init();
        MMO::NickUI::NickMgr::Init();

        // Has to precede every Bundle call, since their ids come from the same AddStr: a resource
        // added first could take the id that scripts use for none.
        Vesk::VeskEngine::Utils::StrForNH::AddStr("");  // id 0 is none
        PackAtlas("Icon_PreSprite", {"PreSprite_default"});
        PackAtlas("Global_Common", {"main_task_team_bg", "main_task_pro"});
        std::vector<std::string> digits;
        for (int d = 0; d < 10; ++d) digits.push_back("n" + std::to_string(d));
        PackAtlas("Nums", digits);
        // Index 0 is the plate with ordinary texts and index 1 the one with mesh texts. CrowdBench
        // waits for both ids before it measures.
        MMO::NickUI::NickDefine::resPath = {PackPlate("HeadPad", false), PackPlate("HeadPad1", true)};
        // The sprite id is 100 plus the digit, so 107 is sprite "n7" of the atlas "Nums".
        // CrowdBench passes 100, the first of these ids, to FlyNum.
        for (int d = 0; d < 10; ++d) MMO::NickUI::NickMgr::Instance()->InitSprite(100 + d, "Nums", digits[d]);
        const Cast cast = PackCast();
        // Runs once all bundles are on disk, so whatever the managers load in these frames has its
        // file. It gives them 30 * 1/30, or one second, before the first avatar exists.
        for (int i = 0; i < 30; ++i) Frame();
        return cast;
    }

    /// One frame as the modules run it: the engine, the resource manager, the frame times, the
    /// loader and the plate manager.
    static void Frame() {
        // Touches singletons only, hence static, but SetUp must have run first. CrowdBench calls
        // its Lua Tick before this, so the walkers' moves are made before the loader and the
        // plates update.
        Tessel::FrameLoop::Instance().RunFrame();
        Vesk::VeskEngine::Base::ResManager::Instance().Update();
        Vesk::VeskEngine::Base::TimeHelper::Update();
        Vesk::VeskEngine::Game::DuckLoadMgr::Instance()->Update(kFrame);
        MMO::NickUI::NickMgr::Instance()->Update(kFrame);
    }

    /// The script prelude: the state table, and `Dressed(cast, callback)`, a load order for a body
    /// with its controller, a sword in each hand, a wing and a horse.
    static constexpr const char* kPrelude = R"lua(
        local Flag = MMO.SC.Flag
        local hashes = Flag.StateFlagUtil.Init({stand = 1, ride = 2})
        Flag.StateFlagUtil.StandID = hashes.stand
        Flag.StateFlagUtil.CityStandID = hashes.stand
        Flag.StateFlagUtil.RideID = hashes.ride
        function Dressed(cast, callback)
            local ob = MMO.SC.SCVMgr.Instance:GenOB()
            ob.modelPath, ob.matPath, ob.animPath = cast.hero, cast.grey, cast.heroAnim
            ob.oneWeaponPath, ob.oneWeaponMatPath = cast.sword, cast.grey
            ob.twoWeaponPath, ob.twoWeaponMatPath = cast.sword, cast.grey
            ob.wingPath, ob.wingMatPath = cast.wing, cast.grey
            ob.ridePath, ob.rideMatPath, ob.rideAnimPath = cast.horse, cast.grey, cast.horseAnim
            ob.callback = callback
            return ob
        end
    )lua";

private:
    // `path` is relative to _root, includes ".ab" and is also given to the packer. A file already
    // at that place is replaced.
    void Write(const std::string& path, const std::vector<VeskPack::SourceFile>& files) const {
        const auto packed = VeskPack::PackBundle(path, files);
        // An output stream does not create missing directories, so the parents are made first.
        std::filesystem::create_directories((_root / path).parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when Write returns.
        std::ofstream(_root / path, std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.bytes.data()),
                   static_cast<std::streamsize>(packed.bytes.size()));
    }

    // The ending of `name`, such as ".template.json" or ".clip.json", marks the kind of asset;
    // PackModel and PackController select files by it.
    static VeskPack::SourceFile File(const std::string& name, const std::string& text) {
        return {name, Tessel::ToBytes(text)};
    }

    /// A bundle of resource `path` (without ".ab"), registered as the game registers its paths.
    int Bundle(const std::string& path, const std::vector<VeskPack::SourceFile>& files) const {
        // The file has the ending and the registered string has not: "MMO/Model/Hero" is written
        // as "MMO/Model/Hero.ab" and registered as "MMO/Model/Hero".
        Write(path + ".ab", files);
        return Vesk::VeskEngine::Utils::StrForNH::AddStr(path);
    }

    // Lays the sprites out as one row of 8x8 cells in the order of `names`. The ten digits give an
    // 80x8 image in which "n3" has the rect [24,0,8,8]. Atlases get no id from AddStr; InitSprite
    // refers to one by its name.
    void PackAtlas(const std::string& atlas, const std::vector<std::string>& names) const {
        Tessel::DecodedImage image{static_cast<std::int32_t>(8 * names.size()), 8, {}};
        // Four bytes a pixel, all 255: opaque white. The digits' 80x8 image takes 2,560 bytes.
        image.rgba.assign(static_cast<std::size_t>(image.width * image.height * 4), 255);
        const auto png = Tessel::EncodePng(image);
        std::string sprites;
        // The comma goes before each entry but the first, which keeps the list valid JSON. Names
        // are inserted as they are, so they must not contain quotes or backslashes.
        for (std::size_t i = 0; i < names.size(); ++i)
            sprites += (i ? "," : "") + std::string("{\"name\":\"") + names[i] + "\",\"rect\":[" +
                       std::to_string(8 * i) + ",0,8,8]}";
        // The three files are linked by asset name without the ending: the template lists
        // "Nums_sprites", whose atlas file points to "Nums_tex". Renaming one file means changing
        // the reference to it.
        Write("Vesk/UI/Atlas/" + atlas + ".ab",
              {{atlas + "_tex.png", Tessel::Bytes(png.begin(), png.end())},
               File(atlas + "_sprites.atlas.json",
                    "{\"texture\":{\"asset\":\"" + atlas + "_tex\"},\"sprites\":[" + sprites + "]}"),
               File(atlas + ".template.json",
                    "{\"components\":[{\"type\":\"Vesk.Plugins.Components.AssetList\","
                    "\"fields\":{\"list\":[{\"asset\":\"" +
                        atlas + "_sprites\"}]}}]}")});
    }

    /// A plate template with the seven rows; the name and title are mesh texts when `mesh`.
    int PackPlate(const std::string& name, bool mesh) const {
        // Builds one node as JSON text, with a RectTransform ahead of its other components.
        // `comps` and `children` are raw fragments, separated by commas but with none at the
        // start; obj("effect", "") gives a node with the RectTransform alone and an empty child
        // list.
        auto obj = [](const std::string& n, const std::string& comps, const std::string& children = "") {
            return "{\"name\":\"" + n + "\",\"components\":[{\"type\":\"Tessel.RectTransform\"}" +
                   (comps.empty() ? "" : "," + comps) + "],\"children\":[" + children + "]}";
        };
        // `mesh` reaches only the name and title rows; the text in the cloud row is a mesh text in
        // both plates.
        const std::string text = std::string("{\"type\":\"") + (mesh ? "Tessel.MeshText" : "Tessel.Text") + "\"}";
        const std::string image = R"({"type":"Tessel.Image"})";
        const std::string json =
            obj(name, "",
                obj("blood", "",
                    obj("slider", R"({"type":"Tessel.Slider"})",
                        obj("bg", image) + "," + obj("area", "", obj("fill", image)))) +
                    "," + obj("name", "", obj("text", text) + "," + obj("realm", image)) + "," +
                    obj("title", "", obj("text", text)) + "," + obj("icon", "", obj("image", image)) + "," +
                    obj("effect", "") + "," + obj("icon1", "", obj("image", image)) + "," +
                    obj("cloud", "", obj("bg", image, obj("text", R"({"type":"Tessel.MeshText"})"))));
        return Bundle("Vesk/UI/Nick/" + name, {File(name + ".template.json", json)});
    }

    /// A model imported as the packer imports it, with an animator on its root when `animator`.
    int PackModel(const std::string& path, const VeskTest::ModelSource& source, bool animator) const {
        // "MMO/Model/Hero" gives "Hero". A path without a slash is kept whole, because npos + 1
        // wraps to 0. The stem names the source file, and the template looked for below must carry
        // it too.
        const std::string stem = path.substr(path.rfind('/') + 1);
        auto files = VeskPack::ImportModels({{stem + ".gltf", Tessel::ToBytes(source.Text())}});
        for (auto& f : files) {
            if (!animator || f.path != stem + ".template.json") continue;
            auto doc = nlohmann::json::parse(std::string(f.content.begin(), f.content.end()));
            // Replaces the root's component list rather than adding to it, so the animator ends up
            // as its only entry.
            doc["components"] = nlohmann::json::array({{{"type", "Tessel.Animator"}}});
            f.content = Tessel::ToBytes(doc.dump());
        }
        return Bundle(path, files);
    }

    /// A controller over the clips of `clipsOf`, which its states name as "<clipStem>/<clip>".
    int PackController(const std::string& path, const VeskTest::ModelSource& clipsOf, const std::string& clipStem,
                       const std::string& json) const {
        const std::string stem = path.substr(path.rfind('/') + 1);
        std::vector<VeskPack::SourceFile> files;
        // Imports the model again and keeps just its clips, so the controller's bundle carries its
        // own copies. `clipStem` must be the prefix used in `json`: "Hero" for "Hero/run".
        for (auto& f : VeskPack::ImportModels({{clipStem + ".gltf", Tessel::ToBytes(clipsOf.Text())}}))
            if (f.path.ends_with(".clip.json")) files.push_back(std::move(f));
        files.push_back(File(stem + ".controller.json", json));
        return Bundle(path, files);
    }

    Cast PackCast() const {
        using VeskTest::ModelSource;
        ModelSource hero;
        hero.width = 0.8f;
        hero.top = 1.8f;
        hero.skinned = true;
        // The number after a name is the index of its parent in this list: Spine hangs from 1,
        // Hips, and the props and "back" from 2, Spine. Inserting a node earlier in the list
        // shifts these indices.
        hero.nodes = {{"body"},
                      {"Hips"},
                      {"Spine", 1, 0, 0.9f, 0},
                      {"Bip001 Prop1", 2, -0.5f, 0.1f, 0.1f},
                      {"Bip001 Prop2", 2, 0.5f, 0.1f, 0.1f},
                      {"Bip001 Prop3", 2, 0, 0.9f, 0.1f},
                      {"back", 2, 0, 0.3f, -0.1f}};
        // Idle begins and ends on the same value, while run goes from 0.9 to 0.8, so the blend has
        // two different motions to mix. The controller below refers to these clips by name.
        hero.clips = {{"idle", 2, {0, 0.9f, 0}, {0, 0.9f, 0}},
                      {"run", 2, {0, 0.9f, 0}, {0, 0.8f, 0}},
                      {"ride", 2, {0, 0.9f, 0}, {0, 0.85f, 0}}};
        // A model with the single node "body" and no skinning. It serves as sword and wing
        // directly, and as the base to which the horse adds its seat and clip.
        auto stick = [](float width, float bottom, float top) {
            ModelSource m;
            m.width = width;
            m.bottom = bottom;
            m.top = top;
            m.nodes = {{"body"}};
            return m;
        };
        ModelSource horse = stick(2.0f, 0, 0.9f);
        // The seat is "back_" with an underscore, unlike "back" on the hero. Both values of the
        // idle clip repeat its position, so the two should be changed together.
        horse.nodes.push_back({"back_", -1, 0, 0.9f, 0.1f});
        horse.clips.push_back({"idle", 1, {0, 0.9f, 0.1f}, {0, 0.9f, 0.1f}});
        Cast c{};
        c.hero = PackModel("MMO/Model/Hero", hero, true);
        c.sword = PackModel("MMO/Model/Sword", stick(0.15f, -0.3f, 0.9f), false);
        c.wing = PackModel("MMO/Model/Wing", stick(1.6f, -0.3f, 0.3f), false);
        c.horse = PackModel("MMO/Model/Horse", horse, true);
        // The states "stand" and "ride" are the names kPrelude passes to StateFlagUtil.Init with 1
        // and 2; the default trigger of -1 is neither. In "stand", a speed of 0 is pure idle, 1 is
        // pure run, and values between mix them.
        c.heroAnim = PackController("MMO/Anim/HeroAnim", hero, "Hero", R"({"name": "HeroAnim",
            "parameters": [{"name": "trigger", "type": "Int", "default": -1}, {"name": "speed", "type": "Float"}],
            "layers": [{"name": "Base Layer", "defaultState": "stand",
              "states": [{"name": "stand", "blend": {"parameter": "speed",
                            "motions": [{"clip": "Hero/idle", "threshold": 0}, {"clip": "Hero/run", "threshold": 1}]}},
                         {"name": "ride", "motion": "Hero/ride"}]}]})");
        c.horseAnim = PackController("MMO/Anim/HorseAnim", horse, "Horse", R"({"name": "HorseAnim",
            "parameters": [{"name": "trigger", "type": "Int", "default": -1}, {"name": "speed", "type": "Float"}],
            "layers": [{"name": "Base Layer", "defaultState": "stand",
              "states": [{"name": "stand", "motion": "Horse/idle"}]}]})");
        // The doubled braces round "_Color" make an object; with a single pair the JSON library
        // would build a two-element array. Dressed uses this one material for the body, swords,
        // wing and horse alike.
        const nlohmann::json grey = {{"shader", "Unlit/Color"}, {"colors", {{"_Color", {0.4, 0.4, 0.4, 1}}}}};
        c.grey = Bundle("MMO/Mat/Grey", {File("Grey.material.json", grey.dump())});
        return c;
    }

    // Root of all bundle paths. CrowdBench sets the same directory as the streaming assets path
    // before SetUp and deletes its parent at exit.
    std::filesystem::path _root;
};

}  // namespace VeskBench
