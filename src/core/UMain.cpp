/*
 * Boots the game from the main component. Waking redirects script loads to the resource manager
 * and creates the persistent root and the first modules; starting sets up the device and native
 * layers and then launches HandleGameStart. That routine awaits its steps one after another:
 * version tables, font and first view updates, font, loading view, resource update. It ends by
 * calling GameInitLoad. The order matters, since the update steps ask GameVersionMgr, which has to
 * be filled first, and the font and view are loaded only after their files may have been replaced.
 */
#include "core/UMain.h"

#include <variant>

#include "base/GameDefine.h"
#include "base/UMainData.h"
#include "base/VLogger.h"
#include "core/modules/LuaModule.h"
#include "core/modules/Modules.h"
#include "engine/assets/Bundle.h"
#include "engine/canvas/Canvas.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/LightmapSettings.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "launcher/DriverConfig.h"
#include "luahost/LuaFile.h"
#include "luahost/TextBundleManager.h"
#include "platform/ApmSystem.h"
#include "platform/BVHelper.h"
#include "platform/BaseLogger.h"
#include "platform/CommonBG.h"
#include "platform/FileUtils.h"
#include "platform/PathUtils.h"
#include "platform/SimpleLoader.h"
#include "resources/ResItem.h"
#include "resources/ResManager.h"
#include "resources/ResManagerConfig.h"
#include "ui/loading/GameLoadingView.h"
#include "ui/loading/UIResLoadMgr.h"
#include "update/DLCUpdaterVIP.h"
#include "update/GameCommPaths.h"
#include "update/GameUpdater.h"
#include "update/GameVersionMgr.h"
#include "world/device/DeviceInfo.h"
#include "world/device/NativeProxy.h"

namespace MMO {

using Tessel::Ref;
using Tessel::Routine;
using Vesk::Plugins::Base::BaseLogger;
using Vesk::Plugins::Common::BVHelper;
using Vesk::Plugins::Common::DriverConfig;
using Vesk::Plugins::UI::CommonBG;
using Vesk::Plugins::Utils::ApmSystem;
using Vesk::Plugins::Utils::FileUtils;
using Vesk::Plugins::Utils::LogRespondData;
using Vesk::Plugins::Utils::PathUtils;
using Vesk::Plugins::Utils::SimpleLoader;
using Vesk::VeskEngine::Base::DLCUpdaterVIP;
using Vesk::VeskEngine::Base::GameCommPaths;
using Vesk::VeskEngine::Base::GameUpdater;
using Vesk::VeskEngine::Base::GameVersionMgr;
using Vesk::VeskEngine::Base::ResManager;
using Vesk::VeskEngine::Base::ResManagerConfig;
using Vesk::VeskEngine::Base::VLogger;
using Vesk::VeskEngine::Game::DevBaseConfig;
using Vesk::VeskEngine::Game::DeviceInfo;
using Vesk::VeskEngine::Game::NativeProxy;
using Vesk::VeskEngine::Game::TextBundleSource;
using Vesk::VeskEngine::UI::GameLoadingView;
using Vesk::VeskEngine::UI::UIResLoadMgr;
using Vesk::VeskEngine::Utils::LuaFile;

namespace {

/// The script and protocol bundles, and the scripts' record files, come through the resource
/// manager from now on, so that they are versioned and updated like every other resource.
void RouteScriptLoadsThroughResources() {
    // The cast gives null when the load brought nothing or something other than a bundle, so
    // onLoaded has to accept null.
    TextBundleSource::SetLoader(TextBundleSource::Loader::FromLambda(
        [](const std::string& resPath, const TextBundleSource::OnLoaded& onLoaded) {
            ResManager::Instance().SimLoadAB(
                resPath, ResManager::SimLoadFinished::FromLambda(
                             [onLoaded](Tessel::Object* loaded) { onLoaded(dynamic_cast<Tessel::Bundle*>(loaded)); }));
        }));
    LuaFile::SetResourceLoader(
        LuaFile::ResourceLoader::FromLambda([](const std::string& path, const LuaFile::ResourceLoaded& done) {
            // The same delegate cancels the request: requests are matched by their callback.
            auto onLoaded = ResManager::LoadFinished::FromLambda([done](const Vesk::VeskEngine::Base::LoadResult& r) {
                // A result without an item is passed on as null, so the requester hears of a
                // failed load too.
                Tessel::Object* resource = r.item ? r.item->res() : nullptr;
                // Runs before ReleaseRef, so the item's reference still holds the resource while
                // the receiver reads it.
                done(resource);
                if (r.item) r.item->ReleaseRef();
            });
            ResManager::Instance().LoadRes(path, onLoaded);
            // Path and callback are captured by value because the returned cancel delegate
            // outlives this call.
            return Tessel::Delegate<void()>::FromLambda(
                [path, onLoaded] { ResManager::Instance().CancelLoadRes(path, onLoaded); });
        }));
}

}  // namespace

void UMain::AwakeProc() {
    BaseLogger::currentLogLevels = 60;
    // Comes before the modules are set up, so a script load they might start already takes the new
    // route.
    RouteScriptLoadsThroughResources();
    // Cameras here send no pointer events to scene objects (only canvases take pointers), so
    // there is no event mask to clear.
    Tessel::SceneObject* keepme = Tessel::SceneObject::Create(std::string(KEEPME_NAME));
    // Keeps the root alive when another scene is loaded.
    Tessel::SceneObject::DontDestroyOnLoad(keepme);
    UMainData::set_keepme(keepme);

    _baseModule = std::make_shared<BaseModule>();
    // Each module here is initialised before it is added, so no pass can reach one that is not
    // ready. All three ask for Update only, and run in the order base, camera, duck; the teardown
    // goes the other way.
    _baseModule->Init();
    AddModule(_baseModule, true, false, false);
    VLogger::Info("GameCamera Init");
    _cameraModule = std::make_shared<CameraModule>();
    _cameraModule->Init();
    AddModule(_cameraModule, true, false, false);
    VLogger::Info("Duck Init");
    _duckModule = std::make_shared<DuckModule>();
    _duckModule->Init();
    AddModule(_duckModule, true, false, false);

    // Without this canvas the boot goes on: no background is added, _canvasBG stays empty and the
    // base module gets no scaler.
    if (Tessel::SceneObject* canvas = Tessel::SceneObject::Find("URoot/Canvas")) {
        _canvasBG = CommonBG::Instance()->AddBG(*canvas->transform());
        _baseModule->SetCanvasScale(canvas->GetComponent<Tessel::CanvasScaler>());
    }
    Tessel::LightmapSettings::set_lightmapsMode(Tessel::LightmapsMode::NonDirectional);
}

void UMain::StartProc() {
    // Without a URL list the prefix is just the path slash. It is set before the boot routine
    // starts, ahead of the update steps.
    ResManagerConfig::SetUrlPrefix((DriverConfig::urlList ? DriverConfig::urlList->updateUrl : std::string()) +
                                   std::string(ResManagerConfig::pathSlash));
    VLogger::Info("DeviceInfo Init");
    DeviceInfo::Init();
    // The application layer's answers (the update's dialogs among them) come to this object from
    // now on: the launcher's object, which took them so far, is gone.
    VLogger::Info("NativeProxy Init");
    Ref<NativeProxy> proxy = NativeProxy::Init(sceneObject());
    // Asks the native side whether a package download is running and feeds the answer to the proxy
    // as if it had called back. This is done before HandleGameStart, which waits for as long as
    // GetIsDowningApk is true.
    proxy->callback_CheckUpdateDownload(NativeProxy::CommonCallNative("SdkManager.getIsDowningApk", ""));
    VLogger::Info("DevBaseConfig Set&Config");
    DevBaseConfig::SetScreenNeverSleep();
    StartRoutine(HandleGameStart());
}

// _luaModule is empty until the boot has created it, and it may exist before it is prepared. Until
// then the notice is dropped, not kept for later; the focus and pause handlers below follow the
// same rule.
void UMain::OnLowMemoryProc() {
    if (_luaModule && _luaModule->IsPrepared()) _luaModule->OnLowMemoryProc();
}

void UMain::OnApplicationFocusProc(bool focus) {
    if (_luaModule && _luaModule->IsPrepared()) _luaModule->OnApplicationFocusProc(focus);
}

void UMain::OnApplicationPauseProc(bool pause) {
    if (_luaModule && _luaModule->IsPrepared()) _luaModule->OnApplicationPauseProc(pause);
}

// Runs across many frames, so other callbacks of this component can arrive between any two steps.
Routine UMain::HandleGameStart() {
    auto versions = InitGameVersionMgr();
    co_await versions;
    while (DevBaseConfig::GetIsDowningApk()) co_await Tessel::NextFrame();
    // Stays set for good, while the GameUpdater counterpart below is set only around each update
    // and cleared after it.
    DLCUpdaterVIP::set_simLogRespond(LogRespondData::SimLogRespond(&ApmSystem::Send));
    if (DriverConfig::isCheckUpdate) {
        GameUpdater::simLogRespond = LogRespondData::SimLogRespond(&ApmSystem::Send);
        auto firstViews = UpdateFontAndFirstLoadView();
        co_await firstViews;
        GameUpdater::simLogRespond = nullptr;
    }
    // Runs with update checking on or off; when it is on, the font's update has finished by now.
    auto font = UIResLoadMgr::Instance()->IEPrepareFont(BVHelper::GetBVMapPath(GameCommPaths::FontFileResPath));
    co_await font;
    auto view = HandleGameLoadingViewShow();
    co_await view;
    // The second update comes after the loading view's step, unlike the first, which fetches the
    // files that view needs.
    if (DriverConfig::isCheckUpdate) {
        GameUpdater::simLogRespond = LogRespondData::SimLogRespond(&ApmSystem::Send);
        auto update = UpdateGameReses();
        co_await update;
        GameUpdater::simLogRespond = nullptr;
    }
    // A plain call, not awaited: this routine ends here and the loading chain carries on through
    // its own callbacks.
    GameInitLoad();
}

Routine UMain::HandleGameLoadingViewShow() {
    GameLoadingView::Instance()->Init();
    // The callback may run frames later, so it holds a reference that it can test instead of a
    // bare this.
    Ref<UMain> self(this);
    // The view brings its own background: the one that covered the canvas since waking goes.
    auto onLoadViewSucceed = UIResLoadMgr::Action::FromLambda([self] {
        if (self) CommonBG::Instance()->DestroyBG(self->_canvasBG.Get());
    });
    auto show = UIResLoadMgr::Instance()->IEPrepareLoadView(
        BVHelper::GetBVMapPath(GameCommPaths::FirstLoadViewFileResPath), std::move(onLoadViewSucceed));
    co_await show;
}

// Fills GameVersionMgr with two tables, local first and then server. Both loads use the same table
// path and differ in the loader's last argument. A table that could not be read is passed on as
// empty text, so the boot does not stop here.
Routine UMain::InitGameVersionMgr() {
    auto& mgr = GameVersionMgr::Instance();
    const std::string localGameVerFilePath =
        PathUtils::GetPDResRealFilePath(BVHelper::GetBVPath(GameCommPaths::GameVersionFilePath_local));
    mgr.InitLocalGameVerionFilePath(localGameVerFilePath);
    const std::string tablePath = BVHelper::GetBVPath(GameCommPaths::GameVersionFilePath);
    // Shared between this routine and the load callback. The inner optional stays empty until text
    // arrives, which keeps "no text" apart from "empty text".
    auto localVersionContent = std::make_shared<std::optional<std::string>>();
    // With no local copy yet, the table is loaded and written to that path, so that the next boot
    // finds the file and takes the other branch.
    if (!FileUtils::IsFileExists(localGameVerFilePath)) {
        auto onLoaded = SimpleLoader::OnLoadFinished::FromLambda(
            [localVersionContent, localGameVerFilePath](const SimpleLoader::LoadedObject& obj) {
                // Nothing loaded: the content stays empty and no error is logged here. An object
                // that has no text is the case reported below.
                if (std::holds_alternative<std::monostate>(obj)) return;
                *localVersionContent = SimpleLoader::GetText(obj);
                if (*localVersionContent)
                    FileUtils::CreateTxtFile(localGameVerFilePath, **localVersionContent);
                else
                    BaseLogger::Error("GameVersion文件数据获取错误 ({0})", SimpleLoader::KindName(obj));
            });
        auto load = SimpleLoader::Load(tablePath, onLoaded, nullptr, false);
        co_await load;
    } else {
        *localVersionContent = FileUtils::ReadTxtFromFile(localGameVerFilePath);
    }
    mgr.InitLocalVersion(localVersionContent->value_or(""));

    auto serverVersionContent = std::make_shared<std::optional<std::string>>();
    auto onServer =
        SimpleLoader::OnLoadFinished::FromLambda([serverVersionContent](const SimpleLoader::LoadedObject& obj) {
            if (std::holds_alternative<std::monostate>(obj)) return;
            *serverVersionContent = SimpleLoader::GetText(obj);
            if (!*serverVersionContent)
                BaseLogger::Error("GameVersion文件数据获取错误 ({0})", SimpleLoader::KindName(obj));
        });
    // Loaded on every boot, and unlike the local table it is not written to a file here.
    auto server = SimpleLoader::Load(tablePath, onServer, nullptr, true);
    co_await server;
    mgr.InitServerVersion(serverVersionContent->value_or(""));

    // Caps the recorded DLC version: with a current value of 5 and a maximum of 3, "dlcVersion" is
    // marked as "3". At or below the maximum nothing is marked.
    if (DLCUpdaterVIP::GetCurrentDLC() > DLCUpdaterVIP::GetMaxDLC())
        mgr.MarkConfig("dlcVersion", std::to_string(DLCUpdaterVIP::GetMaxDLC()));
    // Removes the script list's entry for the running mode only: LuaListFilePath in 64-bit mode,
    // LuaListFileXPath otherwise.
    mgr.RemoveLoadVerDict(std::string(Vesk::VeskEngine::Game::GameDefine::TESSEL_X64MODE()
                                          ? GameCommPaths::LuaListFilePath
                                          : GameCommPaths::LuaListFileXPath));
}

// Starts up to two downloads and drives them from here, one call a frame, until as many callbacks
// have come as downloads were started.
Routine UMain::UpdateFontAndFirstLoadView() {
    // On the heap because the callbacks hold it as well, and so can count even if they outlive
    // this routine.
    auto count = std::make_shared<std::int32_t>(0);
    std::int32_t need = 0;
    GameUpdater::DownloadUpdate load1, load2;
    // The number passed in is ignored, so a callback counts as finished whatever it reports.
    auto onDownload = [count](std::int32_t) { ++*count; };
    auto& mgr = GameVersionMgr::Instance();
    const std::string font = BVHelper::GetBVMapPath(GameCommPaths::FontFilePath);
    if (mgr.IsNeedToUpdate(font)) {
        ++need;
        load1 = GameUpdater::UpdateFile(font, onDownload);
    }
    const std::string view = BVHelper::GetBVMapPath(GameCommPaths::FirstLoadViewFilePath);
    if (mgr.IsNeedToUpdate(view)) {
        ++need;
        load2 = GameUpdater::UpdateFile(view, onDownload);
    }
    // If only the font is out of date, need is 1 and load2 stays empty; load1 is called each frame
    // until its callback raises count to 1. If neither file is, need is 0 and the loop is skipped.
    while (*count < need) {
        if (load1) load1();
        if (load2) load2();
        co_await Tessel::NextFrame();
    }
    // Waits one more frame in every case, even when nothing was downloaded.
    co_await Tessel::NextFrame();
}

std::string GameVersionString(const std::optional<std::string>& versionName,
                              const std::optional<std::string>& revision) {
    const std::string name = versionName && !versionName->empty() ? *versionName : std::string("9.0.0");
    return name + "." + revision.value_or("0");
}

void DescribeUMain(Tessel::TypeRegistry& types) {
    // The restarts are for whoever drives the game from outside, by message; scripts do not see them.
    Tessel::DescribeComponent<UMain>(types, "MMO.UMain")
        .Base<Vesk::VeskEngine::Base::AppBase>()
        .Method<&UMain::RestartLua>("RestartLua", Tessel::Publish::No)
        .Method<&UMain::RestartDriver>("RestartDriver", Tessel::Publish::No);
}

}  // namespace MMO
