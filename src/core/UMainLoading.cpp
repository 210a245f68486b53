// The loading chain: each step starts one load and that load's completion starts the next.

#include "base/EventDispatcher.h"
#include "base/GameDefine.h"
#include "base/SerializerUtils.h"
#include "base/VLogger.h"
#include "core/UMain.h"
#include "core/modules/LuaModule.h"
#include "engine/assets/TextAsset.h"
#include "engine/reflect/TypeRegistry.h"
#include "launcher/DriverConfig.h"
#include "launcher/DriverVersionMgr.h"
#include "luahost/LuaFileManager.h"
#include "luahost/PBFileManager.h"
#include "platform/ApmSystem.h"
#include "platform/BVHelper.h"
#include "resources/ResDepender.h"
#include "resources/ResManager.h"
#include "resources/ResVarianter.h"
#include "ui/GameLoadingTaskType.h"
#include "ui/loading/GameLoadingView.h"
#include "ui/sprite/USpriteMgr.h"
#include "update/GameCommPaths.h"
#include "world/device/DeviceInfo.h"
#include "world/device/NativeProxy.h"
#include "world/shader/ShaderManager.h"

namespace MMO {

using Tessel::Ref;
using Vesk::Plugins::Common::BVHelper;
using Vesk::Plugins::Common::DriverConfig;
using Vesk::Plugins::UpdateSys::DriverVersionMgr;
using Vesk::Plugins::Utils::ApmSystem;
using Vesk::VeskEngine::Base::GameCommPaths;
using Vesk::VeskEngine::Base::ResManager;
using Vesk::VeskEngine::Base::VLogger;
using Vesk::VeskEngine::Game::BinaryGraph;
using Vesk::VeskEngine::Game::DevProperty;
using Vesk::VeskEngine::Game::GameDefine;
using Vesk::VeskEngine::Game::LuaFileManager;
using Vesk::VeskEngine::Game::NativeProxy;
using Vesk::VeskEngine::Game::PBFileManager;
using Vesk::VeskEngine::Game::SerializerUtils;
using Vesk::VeskEngine::Game::ShaderManager;
using Vesk::VeskEngine::Game::TextListMap;
using Vesk::VeskEngine::UI::GameLoadingEvent;
using Vesk::VeskEngine::UI::GameLoadingTaskType;
using Vesk::VeskEngine::UI::GameLoadingView;
using Vesk::VeskEngine::UI::USpriteMgr;
using Vesk::VeskEngine::Utils::EventDispatcher;

namespace {

// The fraction is the progress of this one task, from 0 to 1, not of the whole bar. The share each
// task has in the bar comes from the weights that GameInitLoad gives the loading view.
void Report(GameLoadingTaskType task, float fraction) {
    EventDispatcher::TriggerEvent(GameLoadingEvent::TaskProgUpdated, task, fraction);
}

// Looks up the object's run-time class, not the declared type of the reference, and falls back to
// "Object" when that class is not registered.
std::string TypeNameOf(const Tessel::Object& object) {
    const Tessel::ClassInfo* info = Tessel::TypeRegistry::Instance().Find(std::type_index(typeid(object)));
    return info ? info->fullName() : "Object";
}

/// What a table bundle's main asset holds. A text asset gives its bytes read as a map from text to
/// a list of texts, or none when they are something else, and is destroyed at once; any other
/// asset is logged with `wrongKind`, kept, and gives no answer at all.
std::optional<std::optional<TextListMap>> ReadTable(Tessel::Object& asset, std::string_view wrongKind) {
    auto* text = dynamic_cast<Tessel::TextAsset*>(&asset);
    if (!text) {
        const Tessel::FormatArg argv[] = {TypeNameOf(asset)};
        VLogger::Error(wrongKind, argv);
        return std::nullopt;
    }
    // The bytes belong to the asset, so they have to be read before the asset is destroyed on the
    // next line.
    std::optional<BinaryGraph> graph = SerializerUtils::BinaryDerialize(text->bytes());
    Tessel::Object::DestroyImmediate(text);
    std::optional<TextListMap> table;
    if (graph)
        if (auto* map = std::get_if<TextListMap>(&*graph)) table = std::move(*map);
    // The outer optional is engaged here even if the table is empty. That lets a caller tell an
    // asset of the wrong kind (nullopt) from a text asset whose bytes hold no such map (engaged,
    // with nothing inside).
    return std::optional<std::optional<TextListMap>>(std::in_place, std::move(table));
}

}  // namespace

void UMain::GameInitLoad() {
    const auto& view = GameLoadingView::Instance();
    view->SetNotice(BVHelper::I18NGetContent("GameNotice"));
    // Tasks and weights pair up by position, so both lists must keep the same length and order.
    // The weights add up to 1: once the shader list is done, 0.05 + 0.05 + 0.1 = 0.2 of the work
    // is behind, and GameCritRes alone stands for the next 0.6.
    view->SetTaskProgresses(
        {GameLoadingTaskType::ResVarFile, GameLoadingTaskType::ResDepFile, GameLoadingTaskType::ShaderList,
         GameLoadingTaskType::GameCritRes, GameLoadingTaskType::GameInit},
        {0.05f, 0.05f, 0.1f, 0.6f, 0.2f});
    view->SetShowNoticeState(true);
    // Stays empty when update checking is off, and GameVersionString then has to build the version
    // without a revision.
    std::optional<std::string> revision;
    if (DriverConfig::isCheckUpdate) {
        revision =
            DriverVersionMgr::Instance().GetLocalSvnVersion(BVHelper::GetBVPath(GameCommPaths::GameVersionFilePath));
        DriverVersionMgr::Release();
    }
    const std::string version =
        GameVersionString(NativeProxy::CommonCallNative("UtilsManager.getVersionName", ""), revision);
    const Tessel::FormatArg argv[] = {version};
    VLogger::WarningNoStack("游戏版本号 {0}", argv);
    // The same string goes to the monitoring system, the game definitions and the loading screen,
    // so the three agree on the version.
    ApmSystem::gameVersion = version;
    GameDefine::set_GAME_VERSION(version);
    view->SetVersion(version);

    Report(GameLoadingTaskType::ResVarFile, 0);
    VLogger::Info("Begin Load VarFile");
    LoadResVarFile();
}

void UMain::LoadResVarFile() {
    // The completion tests this Ref before using it. If it no longer yields an object when the
    // load ends, nothing is called and the chain stops there. The later steps guard their
    // callbacks in the same way.
    Ref<UMain> self(this);
    ResManager::Instance().SimLoadRes(BVHelper::GetBVPath(GameCommPaths::ABVarListFileResPath),
                                      ResManager::SimLoadFinished::FromLambda([self](Tessel::Object* asset) {
                                          if (self) self->OnResVarFileLoaded(asset);
                                      }));
}

// A null asset or one of the wrong kind does not stop the chain: the table is skipped and the
// dependency file is loaded all the same.
void UMain::OnResVarFileLoaded(Tessel::Object* asset) {
    // Only the outer optional is tested, so a text asset without a readable map still reaches
    // SetVariantInfo, as an empty optional. OnResDepFileLoaded differs: it also requires the inner
    // value.
    if (asset)
        if (auto read = ReadTable(*asset, "资源变种文件数据获取错误 ({0})"))
            ResManager::Instance().resVarianter().SetVariantInfo(std::move(*read));
    Report(GameLoadingTaskType::ResVarFile, 1);
    Report(GameLoadingTaskType::ResDepFile, 0);
    VLogger::Info("Begin Load DepFile");
    LoadResDepFile();
}

void UMain::LoadResDepFile() {
    Ref<UMain> self(this);
    ResManager::Instance().SimLoadRes(BVHelper::GetBVPath(GameCommPaths::ABDepListFileResPath),
                                      ResManager::SimLoadFinished::FromLambda([self](Tessel::Object* asset) {
                                          if (self) self->OnResDepFileLoaded(asset);
                                      }));
}

// Hands over the dependency table only when a real map was read. In every other case the resource
// manager's dependency info is left as it was, and loading goes on.
void UMain::OnResDepFileLoaded(Tessel::Object* asset) {
    if (asset)
        if (auto read = ReadTable(*asset, "资源依赖文件数据获取错误 ({0})"); read && *read)
            ResManager::Instance().resDepender().SetDependInfo(std::move(*read));
    // Runs whether or not a table was read, and after SetDependInfo, so these entries are added on
    // top of what the file supplied. The shader list path is passed as it stands, while the two
    // atlas paths go through the map path lookup first.
    ResManager::Instance().AddDependedResArray({std::string(GameCommPaths::ShaderListFileResPath),
                                                BVHelper::GetBVMapPath(GameCommPaths::DependedGCAtlasResPath),
                                                BVHelper::GetBVMapPath(GameCommPaths::DependedGMAtlasResPath)});
    Report(GameLoadingTaskType::ResDepFile, 1);
    Report(GameLoadingTaskType::ShaderList, 0);
    VLogger::Info("Begin Load Shader");
    Ref<UMain> self(this);
    // The completion carries no result, so this step cannot tell a failed shader load from a good
    // one.
    ShaderManager::Instance()->Init(ShaderManager::OnLoaded::FromLambda([self] {
        if (self) self->OnShaderLoaded();
    }));
}

void UMain::OnShaderLoaded() {
    Report(GameLoadingTaskType::ShaderList, 1);
    Report(GameLoadingTaskType::GameCritRes, 0);
    VLogger::Info("Begin Load Atlas");
    LoadAtlas();
}

void UMain::LoadAtlas() {
    // Both counters are set before PrepareAtlas starts, because OnSingleAtlasLoaded divides by the
    // total and may be called from then on. Resetting the count also keeps a second run from going
    // past the total.
    _atlasTotalCount = static_cast<std::int32_t>(GameCommPaths::PrepareAtlasNames.size());
    _atlasCount = 0;
    const auto& sprites = USpriteMgr::Instance();
    sprites->SetAtlasBasePath(std::string(GameCommPaths::AtlasBasePath));
    Ref<UMain> self(this);
    sprites->PrepareAtlas({GameCommPaths::PrepareAtlasNames.begin(), GameCommPaths::PrepareAtlasNames.end()},
                          USpriteMgr::Action::FromLambda([self] {
                              if (self) self->OnAtlasLoaded();
                          }),
                          USpriteMgr::Action::FromLambda([self] {
                              if (self) self->OnSingleAtlasLoaded();
                          }));
}

void UMain::OnSingleAtlasLoaded() {
    ++_atlasCount;
    // Atlases fill the first 0.6 of GameCritRes; the PB files and the Lua files take the rest.
    // With 3 of 4 atlases loaded this reports 3 / 4 * 0.6 = 0.45. The casts keep the division from
    // being done in integers, which would give 0 until the last atlas.
    Report(GameLoadingTaskType::GameCritRes,
           static_cast<float>(_atlasCount) / static_cast<float>(_atlasTotalCount) * 0.6f);
}

void UMain::OnAtlasLoaded() {
    // Reports the end of the atlas part outright, without relying on the count kept by
    // OnSingleAtlasLoaded.
    Report(GameLoadingTaskType::GameCritRes, 0.6f);
    VLogger::Info("Begin Load PB");
    Ref<UMain> self(this);
    PBFileManager::Instance()->Init(Tessel::Delegate<void()>::FromLambda([self] {
        if (self) self->OnPBLoadHandler();
    }));
}

void UMain::OnPBLoadHandler() {
    Report(GameLoadingTaskType::GameCritRes, 0.7f);
    VLogger::Info("Begin Load Lua");
    Ref<UMain> self(this);
    LuaFileManager::Instance()->Init(Tessel::Delegate<void()>::FromLambda([self] {
        if (self) self->OnLuaLoadHandler();
    }));
}

void UMain::OnLuaLoadHandler() {
    Report(GameLoadingTaskType::GameCritRes, 1);
    Report(GameLoadingTaskType::GameInit, 0);
    GameLuaInit();
}

void UMain::GameLuaInit() {
    VLogger::Info("Begin GameLuaInit");
    // The module has to be owned by a shared_ptr before Init runs, since Init takes a
    // weak_from_this for its coroutine. It also has to be stored in the member first: if the start
    // chunk fails, Init calls the finished callback before it returns, and GameBaseInit then
    // already uses _luaModule.
    _luaModule = std::make_shared<LuaModule>();
    Ref<UMain> self(this);
    _luaModule->Init(LuaModule::OnInitFinished::FromLambda([self] {
                         if (self) self->GameBaseInit();
                     }),
                     LuaModule::ProcessBarUpdate::FromLambda([self](float process) {
                         if (self) self->ProcessBarUpdate(process);
                     }));
    AddModule(_luaModule, true, true, true);
}

void UMain::ProcessBarUpdate(float process) {
    // Script start-up fills the first 0.9 of GameInit and GameBaseInit reports the rest. A script
    // progress of 0.5 becomes 0.45 of this task.
    Report(GameLoadingTaskType::GameInit, process * 0.9f);
}

// Reached after a failed Lua start as well as a good one, because LuaModule calls its finished
// callback in both cases. After a failure StartGame finds no environment, logs that and returns,
// so the steps after it still run.
void UMain::GameBaseInit() {
    Report(GameLoadingTaskType::GameInit, 0.9f);
    VLogger::Info("Begin GameBaseInit");
    ResManager::Instance().Clearup();
    Report(GameLoadingTaskType::GameInit, 0.98f);
    VLogger::Info("DeviceInfo Update");
    DevProperty::UpdateDeviceInfo();
    Report(GameLoadingTaskType::GameInit, 0.99f);
    GameLoadingView::Instance()->SetActive(true, false);
    if (_luaModule) _luaModule->StartGame();
    // Sent last, once StartGame has returned.
    NativeProxy::CommonCallNative("LogManager.hkAfterLoad", "");
}

}  // namespace MMO
