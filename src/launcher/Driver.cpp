/*
 * Drives the start-up of the launcher: it shows the loading view, brings the launcher's own files
 * up to the server's version, then loads the game scene and removes itself. Awake prepares paths
 * and canvas, and Start runs OnStart, which awaits HandleDrive and then asks the native side
 * whether the app is ready; the answer enters through callback_checkAppReady and leads to
 * GameStart. Downloads run as steps under UntilDone, which waits until an attempt succeeds or
 * gives way. The steps share DriverConfig's url list and the flag _tableInDoubt, which sends
 * HandleDrive back to download the server's version table again, so their order matters.
 */
#include "launcher/Driver.h"

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "engine/assets/BundleCache.h"
#include "engine/assets/Template.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "launcher/AssetList.h"
#include "launcher/DriverConfig.h"
#include "launcher/DriverLoadView.h"
#include "launcher/DriverUpdater.h"
#include "launcher/DriverVersionMgr.h"
#include "platform/ApmSystem.h"
#include "platform/BVHelper.h"
#include "platform/BaseLogger.h"
#include "platform/BaseNativeProxy.h"
#include "platform/CommonBG.h"
#include "platform/FileUtils.h"
#include "platform/PathUtils.h"
#include "platform/PlatformPaths.h"
#include "platform/ScreenResizeHelper.h"
#include "platform/SimpleDownloader.h"
#include "platform/SimpleLoader.h"

using Tessel::NextFrame;
using Tessel::Ref;
using Tessel::Routine;
using Vesk::Plugins::PlatformPaths;
using Vesk::Plugins::Base::BaseLogger;
using Vesk::Plugins::Common::BVHelper;
using Vesk::Plugins::Common::DriverCommPaths;
using Vesk::Plugins::Common::DriverConfig;
using Vesk::Plugins::Common::UrlList;
using Vesk::Plugins::UI::CommonBG;
using Vesk::Plugins::UpdateSys::DriverUpdater;
using Vesk::Plugins::UpdateSys::DriverVersionEntry;
using Vesk::Plugins::UpdateSys::DriverVersionMgr;
using Vesk::Plugins::Utils::ApmSystem;
using Vesk::Plugins::Utils::BaseNativeProxy;
using Vesk::Plugins::Utils::DriverDownloadStatusUtil;
using Vesk::Plugins::Utils::FileUtils;
using Vesk::Plugins::Utils::LogRespondData;
using Vesk::Plugins::Utils::PathUtils;
using Vesk::Plugins::Utils::ScreenResizeHelper;
using Vesk::Plugins::Utils::SimpleDownloader;
using Vesk::Plugins::Utils::SimpleLoader;

namespace {

// Positions on the progress bar, except PROG_FILES, which is a span: the file downloads start at
// PROG_TABLESDONE, 40, and cover 32 more, ending at 72, which is PROG_CRITFILES. Change the three
// together or the bar will jump.
constexpr float PROG_URLLIST = 2, PROG_CONFIG = 5, PROG_SEED = 20, PROG_SERVERTABLE = 25, PROG_TABLESREAD = 36,
                PROG_TABLESDONE = 40, PROG_FILES = 32, PROG_CRITFILES = 72, PROG_DONE = 86, PROG_HANDOVER = 92;

/// The engine object a load handed over, or null.
Tessel::Object* ObjectOf(const SimpleLoader::LoadedObject& obj) {
    // Callers dynamic_cast the result, and a null pointer stays null through that cast, so their
    // one check covers both a wrong kind of load and a wrong object type.
    const auto* object = std::get_if<Ref<Tessel::Object>>(&obj);
    return object ? object->Get() : nullptr;
}

/// Whether one download of a step has succeeded; shared by the step and its callbacks, which may
/// outlive it.
struct StepDone {
    bool done = false;
};

using Retry = BaseNativeProxy::ShowConfirmCallback;
/// Starts one download of a step: it sets `done` on success, and a failure dialog offers `retry`.
using Attempt =
    std::function<void(Driver& driver, const std::shared_ptr<StepDone>& done, const std::weak_ptr<Retry>& retry)>;

/// Makes the first attempt at once and another each time the player answers Retry, until one
/// succeeds. An attempt asked for after the driver has gone is not made.
Routine UntilDone(Ref<Driver> self, Attempt attempt) {
    // The coroutine holds the only strong reference to `retry`; the retry lambda and the download
    // callbacks hold weak ones. A strong one inside the lambda would make it own itself and never
    // be freed. Once the step is over, lock() gives null and a late failure opens no dialog.
    auto done = std::make_shared<StepDone>();
    auto retry = std::make_shared<Retry>();
    *retry = Retry::FromLambda([self, done, attempt, weakRetry = std::weak_ptr(retry)] {
        // `self` is tested at call time because a dialog can be answered long after it was opened,
        // when the driver may already be destroyed.
        if (self) attempt(*self, done, weakRetry);
    });
    (*retry)();
    while (!done->done) co_await NextFrame();
}

}  // namespace

// One row per kind of download, picked with the DOWNLOADTYPE_ constants, so the order of the rows
// must match them. The first two log texts take the url and the error, the third takes the file
// path.
const std::array<Driver::DownLoadTypeData, 3>& Driver::downloadTypeDataAry() {
    static const std::array<DownLoadTypeData, 3> ary = {{
        {1, 524, 525, "DownloadFailedInfo", "config.txt下载失败，真实请求url：{0}，错误信息：{1}"},
        {1, 536, 537, "BasicConfigDownloadFailedInfo", "下载DriverVersion失败，真实请求url：{0}，错误信息：{1}"},
        {1, 538, 539, "UpdateFailedInfo1", "下载DriverVersion中定义的资源失败，文件路径: {0}"},
    }};
    return ary;
}

void Driver::Awake() {
    // The three names go to BVHelper first, since the steps that follow build their file paths and
    // texts through it.
    BVHelper::brookvaleName = brookvaleName;
    BVHelper::brookvaleMapContent = brookvaleMapContent;
    BVHelper::brookvaleCustomContent = brookvaleCustomContent;
    // A full reset on request: it removes everything under the root directory, while the release
    // check further down clears only resRoot. It has to happen here, before a step reads or writes
    // a stored file.
    if (isClearPersistentData) {
        FileUtils::DeleteDir(PathUtils::root(), true);
        Tessel::BundleCache::Instance().Clear();
    }
    BaseLogger::SetLogLevels(60);
    // Overrides whatever value the described field was loaded with.
    isLoadDll = false;
    DriverConfig::isCheckUpdate = isCheckUpdate;
    Tessel::Clock::Instance().set_targetFrameRate(DriverConfig::defaultFrame);
    ScreenResizeHelper::Init();
    // A missing root or canvas component is logged and start-up goes on; only the scaling of the
    // canvas is left out.
    if (!uDriverRoot) {
        BaseLogger::Error("uDriverRoot not set!!!");
    } else {
        _uDriverRootTrans = uDriverRoot->GetComponent<Tessel::RectTransform>();
        _uDriverRootCanvasScaler = uDriverRoot->GetComponent<Tessel::CanvasScaler>();
        if (!_uDriverRootTrans || !_uDriverRootCanvasScaler) {
            BaseLogger::Error("uDriverRoot not have canvas component!!!");
        } else {
            // PreBG is optional: without it _preBGTrans stays null and UpdateCanvasScale adjusts
            // the scaler alone.
            if (Tessel::Transform* preBG = _uDriverRootTrans->Find("PreBG"))
                _preBGTrans = dynamic_cast<Tessel::RectTransform*>(preBG);
            UpdateCanvasScale();
            Ref<Driver> self(this);
            // Kept in a field because removing the callback later needs the same delegate that was
            // added. The first scaling is done by the direct call above, as the callback only
            // serves later changes.
            _updateCanvasScale = Tessel::Delegate<void()>::FromLambda([self] {
                if (self) self->UpdateCanvasScale();
            });
            ScreenResizeHelper::AddCallback(_updateCanvasScale);
        }
    }
    // GameStart loads another scene while its routine runs on this object, so the object must
    // survive the scene change.
    Tessel::SceneObject::DontDestroyOnLoad(sceneObject());
}

void Driver::Start() {
    StartRoutine(OnStart());
}

// The resize helper is polled once a frame, for as long as the driver exists.
void Driver::Update() {
    ScreenResizeHelper::Update();
}

// After a normal handover GameStart has already removed the callback and nulled the field, so this
// acts only when the driver is destroyed earlier.
void Driver::OnDestroy() {
    if (_updateCanvasScale) ScreenResizeHelper::RemoveCallback(_updateCanvasScale);
    _updateCanvasScale = nullptr;
}

void Driver::UpdateCanvasScale() {
    if (!_uDriverRootCanvasScaler) return;
    // 0 makes the canvas scale by the screen's width, 1 by its height.
    _uDriverRootCanvasScaler->matchWidthOrHeight = ScreenResizeHelper::isFitWidth() ? 0.0f : 1.0f;
    if (_preBGTrans) {
        float w = 0, h = 0;
        ScreenResizeHelper::BGSizeDelta(w, h);
        _preBGTrans->set_sizeDelta({w, h});
    }
}

Routine Driver::OnStart() {
    // Started but not awaited, so the loading view is fetched while HandleDrive already works. The
    // two have no fixed order, and a view that fails to load does not hold up the update.
    StartRoutine(ShowDriverLoadUI());
    BaseNativeProxy::Init(sceneObject());
    auto drive = HandleDrive();
    co_await drive;
    // Sent only once HandleDrive has finished. The second argument names the method the native
    // side answers through, so it must equal the name registered in DescribeDriver.
    BaseNativeProxy::CsCallNative(
        "checkAppReady", std::vector<Tessel::Variant>{PlatformPaths::PersistentDataPath(), "callback_checkAppReady"});
}

Routine Driver::ShowDriverLoadUI() {
    BaseLogger::Info("显示DriverLoad UI");
    CommonBG::Instance()->Init(BVHelper::GetBVPath(DriverCommPaths::DriverLoadingBGFilePath));
    Ref<Driver> self(this);
    // Captures a Ref and not `this`, since the load can finish after the driver has been
    // destroyed; in that case no view is created.
    auto onLoaded = SimpleLoader::OnLoadFinished::FromLambda([self](const SimpleLoader::LoadedObject& obj) {
        if (std::holds_alternative<std::monostate>(obj) || !self) return;
        auto* view = dynamic_cast<Tessel::Template*>(ObjectOf(obj));
        if (!view) {
            BaseLogger::Error("LoadView文件数据获取错误 ({0})", SimpleLoader::KindName(obj));
            return;
        }
        // The template itself stays untouched. The copy is handed to DriverLoadView, placed under
        // the driver's canvas and then given the common background.
        Tessel::SceneObject* copy = view->Instantiate();
        DriverLoadView::Instance().Init(copy);
        DriverLoadView::Instance().SetParent(self->_uDriverRootTrans.Get());
        CommonBG::Instance()->AddBG(*copy->transform());
    });
    auto load = SimpleLoader::Load(std::string(DriverCommPaths::DriverLoadViewFilePath), onLoaded, nullptr, true);
    co_await load;
}

// Runs the update steps strictly one after another, as each depends on what the one before left:
// the url list gives the addresses, the release check may empty the stored files, the seeding
// refills the local table, and only then are tables compared and files fetched.
Routine Driver::HandleDrive() {
    BaseLogger::Info("InitI18NContent");
    auto texts = BVHelper::InitI18NContent();
    co_await texts;
    DriverLoadView::Instance().SetProgress(PROG_URLLIST);
    BaseLogger::Info("LoadUrlList");
    auto urlList = LoadUrlList();
    co_await urlList;
    DriverLoadView::Instance().SetProgress(PROG_CONFIG);
    // With update checks off nothing is compared or fetched, and the bar goes straight from 5 to
    // 86.
    if (!isCheckUpdate) {
        DriverLoadView::Instance().SetProgress(PROG_DONE);
        co_return;
    }
    BaseLogger::Info("CheckAndHandleClearPersistentDataPath");
    auto releaseCheck = CheckAndHandleClearPersistentDataPath();
    co_await releaseCheck;
    DriverLoadView::Instance().SetProgress(PROG_SEED);
    BaseLogger::Info("HandleExtractDriverVerFileAndClearPersistentDataPath");
    auto seed = HandleExtractDriverVerFileAndClearPersistentDataPath();
    co_await seed;
    // One round downloads the server table, updates the listed files and verifies the critical
    // ones. It is repeated as a whole when a file does not match the table, because then the table
    // itself may be out of date.
    do {
        _tableInDoubt = false;
        DriverLoadView::Instance().SetProgress(PROG_SERVERTABLE);
        BaseLogger::Info("DownloadDriverVersionFile");
        auto serverTable = DownloadDriverVersionFile();
        co_await serverTable;
        DriverLoadView::Instance().SetProgress(PROG_TABLESREAD);
        BaseLogger::Info("DriverVersionMgr.Init");
        // Must follow the download, which has just written the server table to disk, and is
        // repeated each round so that a fresh table replaces the one in doubt.
        DriverVersionMgr::Instance().Init();
        DriverLoadView::Instance().SetProgress(PROG_TABLESDONE);
        DriverUpdater::simLogRespond = LogRespondData::SimLogRespond(&ApmSystem::Send);
        BaseLogger::Info("UpdateDriverReses");
        auto files = UpdateDriverReses(PROG_TABLESDONE, PROG_FILES);
        co_await files;
        // In a do-while loop `continue` jumps to the condition, not to the top of the body. The
        // flag is still true there, so a new round starts and the critical files are not checked
        // against the doubtful table.
        if (_tableInDoubt) continue;
        DriverLoadView::Instance().SetProgress(PROG_CRITFILES);
        BaseLogger::Info("VerifyCritFiles");
        auto crit = VerifyCritFiles();
        co_await crit;
    } while (_tableInDoubt);
    DriverLoadView::Instance().SetProgress(PROG_DONE);
    // The reporter set inside the loop serves the launcher's update only and is taken away when
    // that ends.
    DriverUpdater::simLogRespond = nullptr;
}

// Reads the packaged url list, then completes it with the remote config. Whatever goes wrong with
// the packaged file, urlList is non-null afterwards, which the later steps rely on when they
// dereference it unchecked.
Routine Driver::LoadUrlList() {
    BaseLogger::Info("从包内读取UrlList文件：{0}", std::string(DriverCommPaths::UrlListFilePath));
    auto onLoaded = SimpleLoader::OnLoadFinished::FromLambda([](const SimpleLoader::LoadedObject& obj) {
        if (std::holds_alternative<std::monostate>(obj)) {
            DriverConfig::urlList = std::make_shared<UrlList>();
            BaseLogger::Error("UrlList文件加载失败，UrlList中的值将使用初始化的空值");
            return;
        }
        // The raw bytes are kept besides the parsed list, because the release check writes them to
        // the persistent directory unchanged.
        DriverConfig::urlListContent = SimpleLoader::GetBytes(obj);
        if (DriverConfig::urlListContent && !DriverConfig::urlListContent->empty()) {
            try {
                DriverConfig::urlList = UrlList::FromJson(Tessel::AsText(*DriverConfig::urlListContent));
                BaseLogger::Info("UrlList文件成功，Paths.urlList初始化完毕");
                return;
            } catch (const std::exception& e) {
                // A list that is no JSON object is as unreadable as one without bytes, and the release
                // check then empties the downloaded resources as it does for that.
                BaseLogger::Error("UrlList文件解析失败 ({0})", e.what());
                DriverConfig::urlListContent.reset();
            }
        }
        // Reached in three cases: the load gave no bytes, gave zero bytes, or the text did not
        // parse. All get a default list.
        DriverConfig::urlList = std::make_shared<UrlList>();
        BaseLogger::Error("UrlList文件数据获取错误 ({0})， UrlList中的值将使用初始化的空值",
                          SimpleLoader::KindName(obj));
    });
    auto load = SimpleLoader::Load(std::string(DriverCommPaths::UrlListFilePath), onLoaded, nullptr, false);
    co_await load;
    // Covers a load that ends without having called onLoaded.
    if (!DriverConfig::urlList) DriverConfig::urlList = std::make_shared<UrlList>();
    // No config is downloaded in this mode; LoadConfig is still called, with empty text.
    if (!isCheckUpdate) {
        DriverConfig::urlList->LoadConfig("");
        co_return;
    }
    auto config = DownloadRemoteConfig();
    co_await config;
}

Routine Driver::DownloadRemoteConfig() {
    BaseLogger::Info("下载UrlList的config文件");
    DriverDownloadStatusUtil::SetDownloadConfigData(downloadTypeDataAry()[DOWNLOADTYPE_CONFIG]);
    // Shared between the download callback, which fills it, and this routine, which reads it after
    // the step. The callback may outlive the routine, so it cannot point into the routine's frame.
    auto text = std::make_shared<std::string>();
    Attempt attempt = [text](Driver& driver, const std::shared_ptr<StepDone>& done,
                             const std::weak_ptr<Retry>& weakRetry) {
        auto finished = SimpleDownloader::OnDownloadFinished::FromLambda(
            [done, text, weakRetry](bool ok, const std::shared_ptr<Tessel::WebRequest>& request) {
                auto again = weakRetry.lock();
                // A failure leaves `done` false, so the step keeps waiting; the next attempt comes
                // only from the dialog's Retry.
                if (!ok || !request || !request->downloadHandler()) {
                    if (again) DriverDownloadStatusUtil::OnDownLoadFailed(*again, request, "");
                    return;
                }
                *text = request->downloadHandler()->text();
                done->done = true;
                DriverDownloadStatusUtil::OnDownLoadSuccess();
            });
        Routine download =
            SimpleDownloader::DownloadURFile(DriverConfig::urlList->configFileUrl, std::nullopt, finished, nullptr);
        // A Routine without state has nothing to run and is not started. The download belongs to
        // the driver, not to the waiting step.
        if (download.state()) driver.StartRoutine(download);
    };
    auto step = UntilDone(Ref<Driver>(this), std::move(attempt));
    co_await step;
    // Reached only after a successful attempt, so the text is that of a finished download.
    DriverConfig::urlList->LoadConfig(*text);
}

// Decides from the packaged and the stored url list whether the downloaded resources belong to
// another game release. It needs the bytes left by LoadUrlList and drops them at the end; a second
// call without loading them again would take the first branch and wipe.
Routine Driver::CheckAndHandleClearPersistentDataPath() {
    BaseLogger::Info("检查游戏发布标识，若持久化路径中有版本标识、且与发布包中的版本标识不同，则清空持久化路径");
    const std::string listPath = PathUtils::GetPDResRealFilePath(DriverCommPaths::UrlListFilePath);
    auto flags = std::make_shared<std::pair<bool, bool>>(false, false);  // wipe, extract
    // Without readable packaged bytes the release cannot be compared, so the resources are wiped,
    // and there is nothing to extract.
    if (!DriverConfig::urlListContent || DriverConfig::urlListContent->empty()) {
        *flags = {true, false};
    } else if (FileUtils::IsFileExists(listPath)) {
        auto onLoaded = SimpleLoader::OnLoadFinished::FromLambda([flags](const SimpleLoader::LoadedObject& obj) {
            // When the stored list cannot be loaded or parsed, both flags stay false: nothing is
            // wiped and the stored file is not replaced.
            if (std::holds_alternative<std::monostate>(obj)) return;
            const std::optional<Tessel::Bytes> bytes = SimpleLoader::GetBytes(obj);
            if (!bytes) {
                BaseLogger::Error("持久化目录下的UrlList文件数据获取错误 ({0})", SimpleLoader::KindName(obj));
            } else {
                std::string marker;
                try {
                    marker = UrlList::FromJson(Tessel::AsText(*bytes))->gameReleaseVersion;
                } catch (const std::exception& e) {
                    BaseLogger::Error("持久化目录下的UrlList文件数据获取错误 ({0})", e.what());
                    // This early return skips the release of the text asset at the end of the
                    // lambda, so it is done here too.
                    SimpleLoader::DestroyTextAsset(obj);
                    return;
                }
                // Any difference counts, not just a higher version: stored "1.2" against packaged
                // "1.1" gives wipe and extract, while equal markers give neither.
                const bool changed = marker != DriverConfig::urlList->gameReleaseVersion;
                *flags = {changed, changed};
            }
            SimpleLoader::DestroyTextAsset(obj);
        });
        // Same path as in LoadUrlList but with `true` as the last argument, so that the stored
        // copy is read and not the packaged one.
        auto load = SimpleLoader::Load(std::string(DriverCommPaths::UrlListFilePath), onLoaded, nullptr, true);
        co_await load;
    } else {
        *flags = {false, true};
    }
    const auto [wipe, extract] = *flags;
    if (wipe) {
        BaseLogger::Info("游戏发布版本更新，清空持久化目录中的资源");
        if (FileUtils::ClearDir(PathUtils::resRoot()))
            BaseLogger::Info("清空持久化目录中的资源完毕");
        else
            BaseLogger::Error("清空持久化目录中的资源失败");
        // Cached bundles come from the old release as well, so they go together with the files. A
        // failure of either is logged and start-up continues.
        const bool cleaned = Tessel::BundleCache::Instance().Clear();
        BaseLogger::Warning("Caching Clean State: {0}", cleaned ? "True" : "False");
    } else if (extract) {
        BaseLogger::Info("持久化目录中无UrlList文件，不进行游戏发布版本对比，不清空持久化目录中的资源");
    } else {
        BaseLogger::Info("游戏发布版本不变，不清空持久化目录中的资源");
    }
    // Done after the wipe, so that the new copy remains for the next start to compare with.
    if (extract && DriverConfig::urlListContent) {
        FileUtils::CreateBinFile(listPath, *DriverConfig::urlListContent);
        BaseLogger::Info("将包中的UrlList提取到持久化路径");
    }
    DriverConfig::urlListContent.reset();
}

// Gives the launcher a local version table to start from: if none is stored, the packaged server
// table is copied to the local table's path. It runs after the release check because a wipe may
// have removed the local table. An existing one is left alone, as it records what has been
// downloaded since.
Routine Driver::HandleExtractDriverVerFileAndClearPersistentDataPath() {
    const std::string localPath =
        PathUtils::GetPDResRealFilePath(BVHelper::GetBVPath(DriverCommPaths::LocalDriverVerFilePath));
    if (FileUtils::IsFileExists(localPath)) co_return;
    const std::string packaged = BVHelper::GetBVPath(DriverCommPaths::ServerDriverVerFilePath);
    BaseLogger::Info("将包中的{0}提取到持久化路径", packaged);
    auto onLoaded = SimpleLoader::OnLoadFinished::FromLambda([localPath](const SimpleLoader::LoadedObject& obj) {
        // With no packaged table nothing is written, and the drive goes on without a local one.
        if (std::holds_alternative<std::monostate>(obj)) return;
        if (const std::optional<Tessel::Bytes> bytes = SimpleLoader::GetBytes(obj))
            FileUtils::CreateBinFile(localPath, *bytes);
        else
            BaseLogger::Error("Driver文件数据获取错误 ({0})", SimpleLoader::KindName(obj));
        SimpleLoader::DestroyTextAsset(obj);
    });
    auto load = SimpleLoader::Load(packaged, onLoaded, nullptr, false);
    co_await load;
}

Routine Driver::DownloadDriverVersionFile() {
    BaseLogger::Info("下载DriverVersion文件");
    const std::string filePath = BVHelper::GetBVPath(DriverCommPaths::ServerDriverVerFilePath);
    // The same relative path serves for both ends: appended to updateUrl it is the source,
    // resolved in the persistent directory it is the target.
    const std::string localPath = PathUtils::GetPDResRealFilePath(filePath);
    DriverDownloadStatusUtil::SetDownloadConfigData(downloadTypeDataAry()[DOWNLOADTYPE_DRIVERVERSION]);
    Attempt attempt = [filePath, localPath](Driver& driver, const std::shared_ptr<StepDone>& done,
                                            const std::weak_ptr<Retry>& weakRetry) {
        auto finished = SimpleDownloader::OnDownloadFinished::FromLambda(
            [done, localPath, weakRetry](bool ok, const std::shared_ptr<Tessel::WebRequest>& request) {
                auto again = weakRetry.lock();
                if (!ok || !request || !request->downloadHandler()) {
                    if (again) DriverDownloadStatusUtil::OnDownLoadFailed(*again, request, "");
                    return;
                }
                // Reports that the transfer worked, which is not yet the end of the step: `done`
                // is set only when the table is on disk, since DriverVersionMgr is initialised
                // after this step.
                DriverDownloadStatusUtil::OnDownLoadSuccess();
                if (FileUtils::CreateBinFile(localPath, request->downloadHandler()->data())) {
                    done->done = true;
                    BaseLogger::Info("下载DriverVersion并写入到本地成功");
                    return;
                }
                const Tessel::FormatArg argv[] = {request->url(), localPath, ApmSystem::GetRespHeaderInfo(request)};
                ApmSystem::Send(LogRespondData::RES_WRITE_FAILED,
                                BaseLogger::LoggerStringFormat("url={0} localFilePath={1} 目标资源ip信息:{2}", argv));
                BaseLogger::Error("下载DriverVersion成功、但写入本地失败，写入地址：{0}", localPath);
                // Retry runs the whole attempt again, download included, because the received
                // bytes are not kept.
                if (again) DriverDownloadStatusUtil::ShowConfirm("WriteFileFailedInfo", 526, *again);
            });
        Routine download = SimpleDownloader::DownloadURFile(DriverConfig::urlList->updateUrl + "/" + filePath,
                                                            std::nullopt, finished, nullptr);
        if (download.state()) driver.StartRoutine(download);
    };
    auto step = UntilDone(Ref<Driver>(this), std::move(attempt));
    co_await step;
}

// Downloads the outdated files one at a time, moving the bar from `baseProg` by `updateProg` in
// proportion to the bytes. It returns early, with files left over, when the table falls into
// doubt; HandleDrive then starts a new round that collects the files afresh.
Routine Driver::UpdateDriverReses(float baseProg, float updateProg) {
    BaseLogger::Info("更新driver下的所有资源");
    auto& mgr = DriverVersionMgr::Instance();
    const std::string bgPath = BVHelper::GetBVPath(DriverCommPaths::DriverLoadingBGFilePath);
    // The old value is kept because an earlier round may have fetched the background and then been
    // broken off. In the next round it no longer needs an update, yet the screen still shows the
    // old one.
    _reloadBG = mgr.IsNeedToUpdate(bgPath) || _reloadBG;
    std::vector<std::shared_ptr<DriverVersionEntry>> files;
    std::int64_t total = 0;
    mgr.CollectNeedToUpdateFiles(files, total);
    // Counts finished files only; shared because the callbacks of the download routines add to it
    // and read it.
    auto downloaded = std::make_shared<std::int64_t>(0);
    // With nothing to measure by, a finished file counts as all of it.
    auto progressAt = [baseProg, updateProg, total](double bytes) {
        // With base 40, span 32 and a total of 400 bytes, 100 bytes give 40 + 32 * 0.25 = 48. A
        // total of 0 would divide by zero, hence the fixed 1.0, which gives 72.
        const double part = total > 0 ? bytes / static_cast<double>(total) : 1.0;
        return baseProg + updateProg * static_cast<float>(part);
    };
    for (const auto& entry : files) {
        DriverDownloadStatusUtil::SetDownloadConfigData(downloadTypeDataAry()[DOWNLOADTYPE_DRIVERRES]);
        const std::string filePath = entry->filePath();
        const std::int64_t size = entry->byteSize();
        // One flag per file, kept across its attempts: a failed check in one attempt is seen by
        // the next one, so the first attempt always finds it false.
        auto checkFailed = std::make_shared<bool>(false);
        Attempt attempt = [filePath, size, downloaded, progressAt, checkFailed](Driver& driver,
                                                                                const std::shared_ptr<StepDone>& done,
                                                                                const std::weak_ptr<Retry>& weakRetry) {
            if (driver.DoubtTable(*checkFailed, done->done)) return;
            auto onDownloaded = DriverUpdater::OnDownloaded::FromLambda(
                [done, filePath, size, downloaded, progressAt](const Tessel::Bytes& bytes) {
                    DriverDownloadStatusUtil::OnDownLoadSuccess();
                    done->done = true;
                    // A differing size is only logged. The count goes up by the table's size, not
                    // the received one, so the sum stays in step with `total`.
                    if (static_cast<std::int64_t>(bytes.size()) != size)
                        BaseLogger::Warning("DownloadFile Size Not Consistent ({0}({1}/{2})", filePath,
                                            static_cast<std::int64_t>(bytes.size()), size);
                    *downloaded += size;
                    DriverLoadView::Instance().SetProgress(progressAt(static_cast<double>(*downloaded)));
                });
            auto onFailed = DriverUpdater::OnDownloadFailed::FromLambda([filePath, weakRetry] {
                if (auto again = weakRetry.lock())
                    DriverDownloadStatusUtil::OnDownLoadFailed(*again, nullptr, filePath);
            });
            // Adds the running file's share to the finished ones: with 100 of 400 bytes done and a
            // 300-byte file half loaded, 250 / 400 puts the bar at 60.
            auto onProgress = DriverUpdater::OnDownloadProgress::FromLambda([size, downloaded, progressAt](float p) {
                DriverLoadView::Instance().SetProgress(
                    progressAt(static_cast<double>(*downloaded) + static_cast<double>(size) * p));
            });
            auto onCheckFailed = DriverUpdater::OnCheckFailed::FromLambda([checkFailed] { *checkFailed = true; });
            driver.StartRoutine(DriverUpdater::UpdateFile(filePath, onDownloaded, onFailed, onProgress, onCheckFailed));
        };
        auto step = UntilDone(Ref<Driver>(this), std::move(attempt));
        co_await step;
        // The step also ends when DoubtTable gives it up, so a finished step does not by itself
        // mean that the file arrived.
        if (_tableInDoubt) co_return;
    }
    // Waits until all files are through; an early return above leaves _reloadBG set for the next
    // round.
    if (_reloadBG) CommonBG::Instance()->Reload(bgPath);
    _reloadBG = false;
}

// Asked at the start of each attempt. If an earlier attempt at the same file failed its check,
// fetching it again by the same table would not help, so the step is ended and true tells the
// caller to start no download.
bool Driver::DoubtTable(bool checkFailed, bool& stepDone) {
    if (!checkFailed) return false;
    BaseLogger::Warning("a launcher file did not match the server table: the table is downloaded again");
    _tableInDoubt = true;
    stepDone = true;  // the step gives way to the table's download
    return true;
}

Routine Driver::VerifyCritFiles() {
    BaseLogger::Info("检查关键资源的版本是否为服务器版本");
    auto game = VerifyFileVersion(BVHelper::GetBVPath(DriverCommPaths::GameVersionFilePath));
    co_await game;
    // A doubtful table makes a second comparison pointless; HandleDrive repeats the round.
    if (_tableInDoubt) co_return;
    auto jar = VerifyFileVersion(std::string(DriverCommPaths::VeskJarFilePath));
    co_await jar;
}

// Compares the version computed from the local file's bytes with the server table, and downloads
// the file if they differ. The path is taken by value because callers pass a temporary that is
// gone before the coroutine is awaited; a reference would dangle.
Routine Driver::VerifyFileVersion(std::string filePath) {
    // Starts as false and turns true only on a proven match, so a file that is missing or gives no
    // bytes is downloaded too.
    auto same = std::make_shared<bool>(false);
    auto onLoaded = SimpleLoader::OnLoadFinished::FromLambda([same, filePath](const SimpleLoader::LoadedObject& obj) {
        if (std::holds_alternative<std::monostate>(obj)) return;
        const auto* bytes = std::get_if<Tessel::Bytes>(&obj);
        if (!bytes) {
            BaseLogger::Error("{0} 数据文件数据获取错误 ({1})", filePath, SimpleLoader::KindName(obj));
            return;
        }
        const std::string local = DriverVersionEntry::GenVersion(*bytes);
        auto& mgr = DriverVersionMgr::Instance();
        if (mgr.IsTheSameVersionWithServer(filePath, local)) {
            *same = true;
            BaseLogger::Info("检查了一次版本，确认了本地文件跟服务器上的版本是一致的，filePath：{0}", filePath);
        } else {
            BaseLogger::Warning(
                "检查了一次版本，本地文件跟服务器上的版本不一致（本地版本：{0}，服务器版本：{1}），filePath：{2}",
                local, mgr.GetServerVersion(filePath).value_or(""), filePath);
        }
    });
    auto load = SimpleLoader::LoadBytes(filePath, onLoaded, nullptr, true);
    co_await load;
    if (*same) co_return;
    BaseLogger::Warning("本地文件跟服务器上的版本不一致，强制下载更新，url：{0}", filePath);
    DriverDownloadStatusUtil::SetDownloadConfigData(downloadTypeDataAry()[DOWNLOADTYPE_DRIVERRES]);
    auto checkFailed = std::make_shared<bool>(false);
    Attempt attempt = [filePath, checkFailed](Driver& driver, const std::shared_ptr<StepDone>& done,
                                              const std::weak_ptr<Retry>& weakRetry) {
        // Same scheme as in UpdateDriverReses: the failed check is noted in one attempt and acted
        // on when the player answers Retry.
        if (driver.DoubtTable(*checkFailed, done->done)) return;
        auto onDownloaded = DriverUpdater::OnDownloaded::FromLambda([done](const Tessel::Bytes&) {
            DriverDownloadStatusUtil::OnDownLoadSuccess();
            done->done = true;
        });
        auto onFailed = DriverUpdater::OnDownloadFailed::FromLambda([filePath, weakRetry] {
            if (auto again = weakRetry.lock()) DriverDownloadStatusUtil::OnDownLoadFailed(*again, nullptr, filePath);
        });
        auto onCheckFailed = DriverUpdater::OnCheckFailed::FromLambda([checkFailed] { *checkFailed = true; });
        // No progress callback here, so the bar rests at 72 while these files load.
        driver.StartRoutine(DriverUpdater::UpdateFile(filePath, onDownloaded, onFailed, nullptr, onCheckFailed));
    };
    auto step = UntilDone(Ref<Driver>(this), std::move(attempt));
    co_await step;
}

// Called by name from the native side. The guard lets only the first answer through, since a
// second handover would load the scene and create the start objects twice.
void Driver::callback_checkAppReady(const std::string& /*data*/) {
    if (_handingOver) return;
    _handingOver = true;
    StartRoutine(HandleDrive_Step2());
}

Routine Driver::HandleDrive_Step2() {
    BaseNativeProxy::CommonCallNative("LogManager.hkBeforeLoad", "");
    DriverLoadView::Instance().SetProgress(PROG_HANDOVER);
    auto start = GameStart();
    co_await start;
}

// Loads the game scene, puts the start objects into it, attaches the game's main component to the
// camera and takes the launcher down. The scene must come first, as both the objects and the
// camera lookup depend on it.
Routine Driver::GameStart() {
    BaseLogger::Info("开始启动游戏");
    auto scene = Tessel::SceneManager::Instance().LoadSceneAsync("UGameStart");
    co_await *scene;
    auto onLoaded = SimpleLoader::OnLoadFinished::FromLambda([](const SimpleLoader::LoadedObject& obj) {
        if (std::holds_alternative<std::monostate>(obj)) return;
        auto* data = dynamic_cast<Tessel::Template*>(ObjectOf(obj));
        if (!data) {
            BaseLogger::Error("GameStartData Load Type Error, ({0})", SimpleLoader::KindName(obj));
            return;
        }
        auto* assets = data->root()->GetComponent<Vesk::Plugins::Components::AssetList>();
        if (!assets) {
            BaseLogger::Error("GameStartData Load Error, AssetList missing");
            return;
        }
        for (const Ref<Tessel::Object>& entry : assets->list) {
            auto* start = dynamic_cast<Tessel::Template*>(entry.Get());
            // Skips empty entries and those that are not templates.
            if (!start) continue;
            const std::string name = start->root()->name();
            // An object of the same name is replaced, not doubled. It is destroyed immediately
            // because a deferred destroy would leave both in the scene for the rest of the frame.
            if (Tessel::SceneObject* existing = Tessel::SceneObject::Find(name))
                Tessel::Object::DestroyImmediate(existing);
            // The copy gets the template's exact name, so that a lookup by that name, like the one
            // above, finds it.
            start->Instantiate()->set_name(name);
        }
    });
    auto load = SimpleLoader::Load(std::string(DriverCommPaths::GameStartDataFilePath), onLoaded, nullptr, true);
    co_await load;
    Tessel::Camera* mainCamera = Tessel::Camera::main();
    // Both failures are only logged; the launcher is taken down all the same.
    if (!mainCamera) {
        BaseLogger::Error("开始游戏失败：启动场景中没有主摄像机");
    } else if (!mainCamera->sceneObject()->AddComponent(STARTGAME_NAME)) {
        BaseLogger::Error("开始游戏失败：找不到游戏主组件 {0}", STARTGAME_NAME);
    }
    // Lets the current frame finish with the loading view still in place before it is removed.
    co_await Tessel::EndOfFrame();
    DriverLoadView::Instance().Destroy();
    // Removed and nulled before the driver is destroyed, so that no resize reaches it on the way
    // out and OnDestroy does not remove it again.
    if (_updateCanvasScale) ScreenResizeHelper::RemoveCallback(_updateCanvasScale);
    _updateCanvasScale = nullptr;
    if (uDriverRoot) Tessel::Object::Destroy(uDriverRoot.Get());
    // Comes last, since this object runs the very routine that is executing.
    Tessel::Object::Destroy(sceneObject());
}

// The names given here are what stored data and callers by name refer to, so renaming a member
// must not change its string. "callback_checkAppReady" must also match the text sent in OnStart.
void DescribeDriver(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<Driver>(types, "Driver")
        .Base<Tessel::Component>()
        .Field<&Driver::brookvaleName>("brookvaleName")
        .Field<&Driver::brookvaleMapContent>("brookvaleMapContent")
        .Field<&Driver::brookvaleCustomContent>("brookvaleCustomContent")
        .Field<&Driver::STARTGAME_NAME>("STARTGAME_NAME")
        .Field<&Driver::isLoadDll>("isLoadDll")
        .Field<&Driver::isCheckUpdate>("isCheckUpdate")
        .Field<&Driver::isClearPersistentData>("isClearPersistentData")
        .Field<&Driver::uDriverRoot>("uDriverRoot")
        .Method<&Driver::callback_checkAppReady>("callback_checkAppReady");
}
