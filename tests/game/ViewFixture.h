#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ModelSource.h"
#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/assets/Bundle.h"
#include "engine/device/Display.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/script/ScriptMachine.h"
#include "game/RegisterGameTypes.h"
#include "game/sc/SCVMgr.h"
#include "pack/ModelImport.h"
#include "ui/RegisterUiTypes.h"
#include "world/duck/DuckFixture.h"

namespace VeskTest {

/// Character views on the real pooled loader, with packed skinned models, real animator
/// controllers and the game's character shaders, driven from Lua as the game drives them. Scripts
/// see `ids` (the registered resource paths by short name) and `hashes` (the controller's states,
/// from StateFlagUtil.Init); each frame runs the engine, the resource manager and the loader, then
/// calls the script's global `update(deltaTime)` when there is one, as the game's frame does.
struct ViewFixture : DuckFixture {
    ViewFixture() {
        Tessel::DisplayOptions options;
        options.width = options.height = kPixels;
        options.headless = true;
        Tessel::Display::Instance().Configure(options);
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterAnimationTypes(types);
        Tessel::RegisterPhysicsTypes(types);
        Vesk::VeskEngine::UI::RegisterUiTypes(types);
        MMO::RegisterGameTypes(types);
        lua = std::make_unique<Tessel::ScriptMachine>();
        LoadShaders();
        MMO::SC::SCVMgr::Init();
    }

    static constexpr int kPixels = 96;

    /// The character shaders, from the game's all-shader bundle, loaded the way the game keeps it.
    void LoadShaders() {
        const std::filesystem::path dir =
            std::filesystem::path(VESK_TEST_SOURCE_DIR) / "../../sample/Vesk/Shaders/AllShader";
        std::vector<VeskPack::SourceFile> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (entry.path().extension() != ".glsl") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            files.push_back(
                {std::filesystem::relative(entry.path(), dir).generic_string(), Tessel::ToBytes(text.str())});
        }
        shaders = Tessel::Bundle::LoadFromMemory(VeskPack::PackBundle("Vesk/Shaders/AllShader.ab", files).bytes);
        shaders->LoadAllAssets();
    }

    /// Packs a model: imported as the packer imports it, with an animator in place of the legacy
    /// animation on its root when `animator`, as the game's character models carry one.
    int PackModel(const std::string& path, const ModelSource& source, bool animator = true) {
        const std::string stem = path.substr(path.rfind('/') + 1);
        auto files = VeskPack::ImportModels({{stem + ".gltf", Tessel::ToBytes(source.Text())}});
        std::vector<std::pair<std::string, std::string>> texts;
        for (auto& f : files) {
            std::string content(f.content.begin(), f.content.end());
            if (animator && f.path == stem + ".template.json") {
                auto doc = nlohmann::json::parse(content);
                doc["components"] = nlohmann::json::array({{{"type", "Tessel.Animator"}}});
                content = doc.dump();
            }
            texts.emplace_back(f.path, content);
        }
        return Register(stem, Bundle(path, texts));
    }

    /// Packs a controller with the clips of `clipsOf`, which its states name as "<stem>/<clip>".
    int PackController(const std::string& path, const ModelSource& clipsOf, const std::string& clipStem,
                       const std::string& json) {
        const std::string stem = path.substr(path.rfind('/') + 1);
        auto files = VeskPack::ImportModels({{clipStem + ".gltf", Tessel::ToBytes(clipsOf.Text())}});
        std::vector<std::pair<std::string, std::string>> texts;
        for (auto& f : files)
            if (f.path.ends_with(".clip.json"))
                texts.emplace_back(f.path, std::string(f.content.begin(), f.content.end()));
        texts.emplace_back(stem + ".controller.json", json);
        return Register(stem, Bundle(path, texts));
    }

    /// Packs a material of the self-lit character shader in the colour given.
    int PackMaterial(const std::string& path, float r, float g, float b) {
        const std::string stem = path.substr(path.rfind('/') + 1);
        const nlohmann::json doc = {{"shader", "Q5/Character/Monster/MonsterSelfLightingVertex"},
                                    {"colors", {{"_Color", {r, g, b, 1}}}},
                                    {"floats", {{"_SpecIntensity", 0}, {"_Level", 7}}}};
        return Register(stem, Bundle(path, {{stem + ".material.json", doc.dump()}}));
    }

    int Register(const std::string& name, int id) {
        lua->Run("ids = ids or {}; ids['" + name + "'] = " + std::to_string(id));
        return id;
    }

    void Frame() {
        DuckFixture::Frame();
        if (lua->Globals().GetFunction("update"))
            lua->CallGlobal<void>("update", Vesk::VeskEngine::Base::TimeHelper::curDeltaTime());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool FramesUntil(const std::string& condition) {
        for (int i = 0; i < 300; ++i) {
            if (lua->Load("return " + condition, "=until").Call<bool>()) return true;
            Frame();
        }
        return false;
    }

    /// An orthographic camera looking along +z at the origin's neighbourhood, `size` units from the
    /// centre to the top of the picture.
    Tessel::Camera* PictureCamera(float size, Tessel::Vector3 centre) {
        auto* camera = Tessel::SceneObject::Create("Picture Camera")->AddComponent<Tessel::Camera>();
        camera->transform()->set_position({centre.x, centre.y, -10});
        camera->orthographic = true;
        camera->orthographicSize = size;
        camera->backgroundColor = Tessel::Color::black();
        return camera;
    }

    /// Draws a frame and reads it back; saved as `name`.png in the scratch directory.
    Tessel::Texture2D* Picture(const std::string& name) {
        Tessel::RenderPipeline::Instance().RequestPicture();
        Frame();
        Tessel::RenderTexture::set_active(nullptr);
        auto* picture = Tessel::Object::New<Tessel::Texture2D>(kPixels, kPixels);
        picture->ReadPixels(Tessel::Rect(0, 0, kPixels, kPixels), 0, 0);
        picture->Apply();
        const auto png = picture->EncodeToPNG();
        scratch.Write(name + ".png", std::string(png.begin(), png.end()));
        if (const char* keep = std::getenv("VESK_KEEP_PICTURES"))
            std::ofstream(std::filesystem::path(keep) / (name + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return picture;
    }

    std::unique_ptr<Tessel::ScriptMachine> lua;
    Tessel::Ref<Tessel::Bundle> shaders;
};

}  // namespace VeskTest
