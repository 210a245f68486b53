#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/TimeHelper.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/TextAsset.h"
#include "engine/scene/FrameLoop.h"
#include "pack/BundleWriter.h"
#include "platform/MD5Hash.h"
#include "platform/WebTest.h"
#include "resources/ResDownloadHelper.h"
#include "resources/ResItem.h"
#include "resources/ResManager.h"
#include "resources/ResManagerConfig.h"
#include "update/GameVersionMgr.h"

namespace VeskTest {

/// Who asked for what and what came back, in order. Callbacks made from one recorder and its
/// method compare equal, as a caller's do.
struct Recorder {
    struct Call {
        std::shared_ptr<Vesk::VeskEngine::Base::ResItem> item;
        std::string param;
    };
    std::vector<Call> calls;
    std::function<void(const Vesk::VeskEngine::Base::LoadResult&)> also;

    void OnLoaded(const Vesk::VeskEngine::Base::LoadResult& result) {
        const auto* text = std::any_cast<std::string>(&result.param);
        calls.push_back({result.item, text ? *text : std::string()});
        if (also) also(result);
    }
};

/// Resource tests on the fixed step: bundles packed into the packaged root, the engine's bundle
/// cache in the scratch directory, and frames that run the manager's update before the frame
/// times are read, as the base module does.
struct ResTest : PlatformFrameTest {
    using LoadFinished = Vesk::VeskEngine::Base::LoadFinished;

    ResTest() { Tessel::BundleCache::Instance().SetDirectory(scratch / "Cache"); }

    static Vesk::VeskEngine::Base::ResManager& Res() { return Vesk::VeskEngine::Base::ResManager::Instance(); }

    /// A bundle of one text asset named after the bundle's file, holding `text`.
    void Pack(const std::string& root, const std::string& path, const std::string& text) {
        const auto slash = path.rfind('/');
        const std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::string stem = file.substr(0, file.rfind('.'));
        const auto packed = VeskPack::PackBundle(path, {{stem + ".txt", Tessel::ToBytes(text)}});
        scratch.Write(root + "/" + path, std::string(packed.bytes.begin(), packed.bytes.end()));
    }
    void PackPackaged(const std::string& path, const std::string& text) { Pack("pkg", path, text); }

    /// Installs the version tables; every path listed in `server` as "path,md5,size,rev,type".
    void Tables(const std::string& local, const std::string& server) {
        auto& mgr = Vesk::VeskEngine::Base::GameVersionMgr::Instance();
        mgr.InitLocalGameVerionFilePath(scratch / "res/v/GameVersion_local.txt");
        mgr.InitLocalVersion(local);
        mgr.InitServerVersion(server);
    }

    static void Frame() {
        Tessel::FrameLoop::Instance().RunFrame();
        Res().Update();
        Vesk::VeskEngine::Base::TimeHelper::Update();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    /// Frames until `done` holds; false after 20 s of real time, since loopback transfers take
    /// real time however fast frames pass.
    static bool FramesUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
            std::this_thread::yield();
        }
        return true;
    }

    static LoadFinished Callback(const std::shared_ptr<Recorder>& r) { return LoadFinished(r, &Recorder::OnLoaded); }

    /// The text of an item's main asset, or "<none>".
    static std::string Text(const std::shared_ptr<Vesk::VeskEngine::Base::ResItem>& item) {
        auto* text = item ? dynamic_cast<Tessel::TextAsset*>(item->res()) : nullptr;
        return text ? text->text() : "<none>";
    }

    static std::size_t LoadedBundles() { return Tessel::Bundle::GetAllLoadedBundles().size(); }
};

/// The same with a stand-in update server on loopback over "srv" in the scratch directory, whose
/// "/up/" is the resource download prefix. Transfers are not abandoned for their pace here.
struct ResWebTest : ResTest {
    ResWebTest() : server({.root = (scratch.path() / "srv").string()}) {
        server.Start();
        Vesk::VeskEngine::Base::ResManagerConfig::SetUrlPrefix(server.Url("/up/"));
        Vesk::VeskEngine::Base::ResDownloadHelper::timeOutLimit = 1e6f;
    }
    /// Packs a bundle onto the server; its MD5.
    std::string Serve(const std::string& path, const std::string& text) {
        Pack("srv/up", path, text);
        return Vesk::Plugins::Utils::MD5Hash::Get(Tessel::ToBytes(scratch.Read("srv/up/" + path)));
    }
    int Requests(const std::string& path) const { return server.RequestCount("/up/" + path); }

    Vesk::Serve::StandInServer server;
};

}  // namespace VeskTest
