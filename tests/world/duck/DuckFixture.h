#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/RegisterBaseTypes.h"
#include "base/TimeHelper.h"
#include "engine/assets/BundleCache.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/foundation/Bytes.h"
#include "engine/render/Camera.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "luahost/RegisterLuahostTypes.h"
#include "luahost/StrForNH.h"
#include "pack/BundleWriter.h"
#include "platform/RegisterPlatformTypes.h"
#include "platform/WebTest.h"
#include "resources/ResManager.h"
#include "world/RegisterWorldTypes.h"
#include "world/camera/GameCameraManager.h"
#include "world/duck/DuckDefine.h"
#include "world/duck/DuckLoadMgr.h"
#include "world/duck/DuckResult.h"

namespace VeskTest {

/// What a simple client's callback received, in order ("null" for nothing).
struct Received {
    std::vector<Tessel::Ref<Tessel::Object>> objects;
    int nulls = 0;
    void On(Tessel::Object* ob) {
        objects.emplace_back(ob);
        if (!ob) ++nulls;
    }
};

/// A client that records what the loader tells it; its distance is set by the test.
struct RecordingClient : Vesk::VeskEngine::Game::ILen, Vesk::VeskEngine::Game::ILoad {
    float distance = 0;
    int oks = 0, crashes = 0;
    std::function<void()> onOK;
    float GetLen(Tessel::Transform*) override { return distance; }
    void OK() override {
        ++oks;
        if (onOK) onOK();
    }
    void Crash(const std::string&) override { ++crashes; }
};

/// The pooled loader over real bundles packed into the packaged root and loaded through the
/// resource manager, on the fixed step. A game camera follows nothing, so its followed point, the
/// origin of every distance, stays at the world origin. Frames run the resource manager and then
/// the loader, as the base and Duck modules do.
struct DuckFixture : PlatformFrameTest {
    using Mgr = Vesk::VeskEngine::Game::DuckLoadMgr;
    using Define = Vesk::VeskEngine::Game::DuckDefine;

    DuckFixture() {
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Tessel::RegisterDeviceTypes(types);
        Tessel::RegisterRenderTypes(types);
        Tessel::RegisterCanvasTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Utils::RegisterLuahostTypes(types);
        Vesk::VeskEngine::Game::RegisterWorldTypes(types);
        Tessel::BundleCache::Instance().SetDirectory(scratch / "Cache");
        auto* main = Tessel::SceneObject::Create("Main Camera");
        main->AddComponent<Tessel::Camera>();
        main->AddComponent<Vesk::VeskEngine::Game::GameCameraManager>()->AwakeProc();
        Vesk::VeskEngine::Utils::StrForNH::AddStr("");  // id 0 means none
        Mgr::Init();
    }

    static Mgr& Loader() { return *Mgr::Instance(); }

    /// Packs the files into a packaged bundle at `path` + ".ab" and registers the path; its id.
    int Bundle(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<VeskPack::SourceFile> sources;
        for (const auto& [name, text] : files) sources.push_back({name, Tessel::ToBytes(text)});
        const auto packed = VeskPack::PackBundle(path + ".ab", sources);
        scratch.Write("pkg/" + path + ".ab", std::string(packed.bytes.begin(), packed.bytes.end()));
        return Vesk::VeskEngine::Utils::StrForNH::AddStr(path);
    }
    /// A model: a template named after the path's last part with the given children.
    int Model(const std::string& path, const std::vector<std::string>& children = {"a"}) {
        std::string list;
        for (const auto& c : children) list += (list.empty() ? "" : ",") + std::string(R"({"name": ")") + c + "\"}";
        const std::string stem = path.substr(path.rfind('/') + 1);
        return Bundle(path, {{stem + ".template.json", R"({"children": [)" + list + "]}"}});
    }

    static void Frame() {
        Tessel::FrameLoop::Instance().RunFrame();
        Vesk::VeskEngine::Base::ResManager::Instance().Update();
        Vesk::VeskEngine::Base::TimeHelper::Update();
        if (const auto& mgr = Mgr::Instance()) mgr->Update(Vesk::VeskEngine::Base::TimeHelper::curDeltaTime());
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    /// Frames until `done` holds; false after 300 frames.
    static bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) Frame();
        return done();
    }

    /// A simple client at `distance` along x from the origin.
    std::shared_ptr<Vesk::VeskEngine::Game::SmallDuck> Client(float distance, const std::shared_ptr<Received>& into,
                                                              int resType = Define::ResType_Normal) {
        auto* at = Tessel::SceneObject::Create("client");
        at->transform()->set_position({distance, 0, 0});
        return Loader().SimpleLoad(at->transform(), Tessel::Delegate<void(Tessel::Object*)>(into, &Received::On),
                                   resType);
    }
};

}  // namespace VeskTest
