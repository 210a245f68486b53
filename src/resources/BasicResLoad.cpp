/*
 * Loads a resource by path in a coroutine and hands the object, or null on failure, to a callback.
 * BeginLoad starts the routine on the shared host, while DoLoad returns it for the caller to run;
 * both go through the virtual DoLoadInner, where a subclass chooses bundle files or built-in
 * resources. For bundles, LoadBundleFile looks the file up in the version table, reads it locally
 * or downloads and verifies it, and leaves the bundle in a shared cell. The delivery closure holds
 * the loader alive until the callback has run.
 */
#include "resources/BasicResLoad.h"

#include "base/CoroutineHelper.h"
#include "base/VLogger.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "platform/FileUtils.h"
#include "platform/MD5Hash.h"
#include "resources/ResDownloadHelper.h"
#include "resources/ResManager.h"
#include "resources/ResManagerConfig.h"
#include "resources/ResVersion.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Utils::FileUtils;
using Plugins::Utils::MD5Hash;
using Tessel::Bundle;
using Tessel::Ref;

namespace {

/// How a loader of bundle files fetches them; the two kinds differ only in the engine cache.
enum class Source { Device, DownloadToFile, DownloadToMemory };

// Types 2 and 3 download to a file, 4 and 5 to memory. All others give Device, not just 1, which
// is why LoadBundleFile tests for 1 separately to notice an unlisted type.
Source SourceOf(std::int32_t type) {
    switch (type) {
        case 1:
            return Source::Device;
        case 2:
        case 3:
            return Source::DownloadToFile;
        case 4:
        case 5:
            return Source::DownloadToMemory;
        default:
            return Source::Device;
    }
}

/// A bundle of a finished asynchronous load, into `out`; the reason it failed into `error`.
Tessel::Routine AwaitBundle(std::shared_ptr<Tessel::BundleRequest> request, std::shared_ptr<Ref<Bundle>> out,
                            std::shared_ptr<std::string> error = nullptr) {
    // The results go into shared cells because the awaiting routine reads them only after this one
    // has finished. They are written once the request is done.
    co_await *request;
    *out = request->bundle();
    if (error) *error = request->error();
}

/// The engine cache's request of a cached loader, whose failure is logged with its reason.
Tessel::Routine AwaitCacheRequest(std::shared_ptr<Tessel::BundleRequest> request, std::string realPath,
                                  std::shared_ptr<Ref<Bundle>> out) {
    auto error = std::make_shared<std::string>();
    // The cell is copied rather than moved, since it is read again below to see whether the load
    // failed.
    auto load = AwaitBundle(std::move(request), out, error);
    co_await load;
    if (!*out) UpdateLog::Error("[ABResCacheLoad] www load {0} error: {1}", realPath, *error);
}

/// The bundle file of a loader of kind BRLT_ABCacheLoad (`useCache`) or BRLT_ABLoad.
Tessel::Routine LoadBundleFile(std::string resPath, bool useCache, std::shared_ptr<Ref<Bundle>> result) {
    // The path is taken by value: the coroutine keeps its own copy across suspensions, when a
    // caller's string might be gone.
    const char* const who = useCache ? "[ABResCacheLoad]" : "[ABResLoad]";
    const std::string filePath = ResManagerConfig::FilePathCheckConvert(resPath);
    const ResVersion& versions = ResManager::Instance().resVersion();
    std::string version;
    // The starting type 0 is no listed type, so a lookup that leaves it alone ends in the error
    // below and a local try. The revision matters only with the engine cache.
    std::int32_t ver = -1, type = 0;
    if (useCache) {
        versions.GetResVVT(filePath, version, ver, type);
    } else {
        versions.GetResVT(filePath, version, type);
    }
    // Type 0 or 9 maps to Device without being 1: it is logged, set to 1 and tried from local
    // storage. Type 1 goes there without a log line, and type 2 passes on to its download.
    if (type != 1 && SourceOf(type) == Source::Device) {
        const std::string local =
            useCache ? ResManagerConfig::GetResURI(resPath) : ResManagerConfig::GetAutoResRealFilePath(resPath);
        UpdateLog::Error(std::string(who) + " {0} not in res version, try load {1} res, mainly can't load!", resPath,
                         local);
        type = 1;
    }

    // A local bundle: through the engine's cache under the file's revision, or read directly.
    const auto loadLocal = [useCache, ver](const std::string& path) {
        return useCache ? Tessel::BundleCache::Instance().LoadFromFileAsync(path, ver)
                        : Bundle::LoadFromFileAsync(path);
    };

    switch (SourceOf(type)) {
        case Source::Device: {
            const std::string realPath =
                useCache ? ResManagerConfig::GetResURI(resPath) : ResManagerConfig::GetAutoResRealFilePath(resPath);
            // Both ways leave the cell null on failure, but only the cached one logs the reason.
            if (useCache) {
                auto load = AwaitCacheRequest(loadLocal(realPath), realPath, result);
                co_await load;
            } else {
                auto load = AwaitBundle(loadLocal(realPath), result);
                co_await load;
            }
            break;
        }
        case Source::DownloadToFile: {
            const std::string realPath =
                ResDownloadHelper::CreateURDownloadUrl(ResManagerConfig::GetResUrl(resPath), version);
            const std::string pdRealFilePath = ResManagerConfig::GetPDResRealFilePath(filePath);
            // The download goes to a temporary path and is moved only after its hash matches, so a
            // broken or partial transfer does not take the place of the final file.
            const std::string tmpPDRealFilePath = ResManagerConfig::GetResTmpFilePath(pdRealFilePath);
            // The folder has to exist before the request's handler writes into it. A path without
            // a folder part skips this.
            if (auto dir = FileUtils::GetFileDir(tmpPDRealFilePath)) FileUtils::CreateDir(*dir);
            auto helper = std::make_shared<ResDownloadHelper>(
                ResDownloadHelper::CreateDownloadUWRDelegate::FromLambda([realPath, tmpPDRealFilePath] {
                    // A call of the delegate builds a new request with its own file handler, both
                    // from copies of the two paths.
                    auto request = std::make_shared<Tessel::WebRequest>(realPath, "GET");
                    request->set_downloadHandler(std::make_shared<Tessel::DownloadHandlerFile>(tmpPDRealFilePath));
                    return request;
                }));
            auto download = helper->StartDownload();
            co_await download;
            // Without a request left after the download there is nothing to verify; the cell stays
            // null and the callback receives null.
            if (!helper->uwr) break;
            // The request is let go before its file is hashed, deleted or moved.
            helper->DisposeUWR();
            // The version string doubles as the expected MD5 of the file. On a mismatch the
            // temporary file is removed and the load ends with null.
            if (FileUtils::GenFileMD5(tmpPDRealFilePath) != version) {
                FileUtils::DeleteFile(tmpPDRealFilePath);
                break;
            }
            const std::int32_t moved = versions.MovePDRes(filePath, tmpPDRealFilePath, pdRealFilePath);
            if (moved == ResVersion::MPDR_FAILED) break;
            // The verified file itself fills the engine's cache under the file's revision, with the key
            // that later loads of the now current copy use: the server is not asked twice.
            // A file that already stood there is read as it is, and its failure is the load's own line.
            if (moved == ResVersion::MPDR_SUCCESS && useCache) {
                const std::string kept = ResManagerConfig::GetResURI(resPath);
                auto load = AwaitCacheRequest(loadLocal(kept), kept, result);
                co_await load;
            } else {
                // Reached by the plain loader after a move, and by both kinds when the move
                // reported neither success nor failure. The file is read directly, past the
                // engine's cache.
                auto load = AwaitBundle(Bundle::LoadFromFileAsync(pdRealFilePath), result);
                co_await load;
            }
            break;
        }
        case Source::DownloadToMemory: {
            const std::string realPath =
                ResDownloadHelper::CreateURDownloadUrl(ResManagerConfig::GetResUrl(resPath), version);
            // This request keeps the body in memory, and the branch writes no file. The cache
            // choice makes no difference from here on.
            auto helper = std::make_shared<ResDownloadHelper>(ResDownloadHelper::CreateDownloadUWRDelegate::FromLambda(
                [realPath] { return Tessel::WebRequest::Get(realPath); }));
            auto download = helper->StartDownload();
            co_await download;
            if (!helper->uwr) break;
            auto* buffer = dynamic_cast<Tessel::DownloadHandlerBuffer*>(helper->uwr->downloadHandler().get());
            // The handler must be the buffering kind and its data must match the version as MD5;
            // otherwise the request is released and the result stays null.
            if (!buffer || !MD5Hash::Verify(buffer->data(), version)) {
                helper->DisposeUWR();
                break;
            }
            // Order matters: the data is verified first, then taken out, and only then is the
            // request disposed of, because the buffer belongs to it. The bytes move on into the
            // bundle load.
            Tessel::Bytes bytes = buffer->TakeData();
            helper->DisposeUWR();
            auto load = AwaitBundle(Bundle::LoadFromMemoryAsync(std::move(bytes)), result);
            co_await load;
            break;
        }
    }
}

}  // namespace

Tessel::RoutineHandle BasicResLoad::BeginLoad(const std::string& resPath, SimLoadFinished onLoaded) {
    return Start(resPath, std::move(onLoaded));
}

Tessel::RoutineHandle BasicResLoad::BeginLoad(const std::string& resPath, SimLoadWithParamFinished onLoadedWithParam,
                                              std::any param) {
    // Set before the start, because a routine may deliver during its first step. The value lives
    // in the loader, not in the routine, so a loader holds one at a time.
    _param = std::move(param);
    return Start(resPath, std::move(onLoadedWithParam));
}

Tessel::RoutineHandle BasicResLoad::Start(const std::string& resPath, OnLoaded onLoaded) {
    VLogger::Assert(!resPath.empty(), std::string("BeginLoad with an empty path"));
    // The returned handle lets the caller stop the load on the same named routine group.
    return CoroutineHelper::Instance().StartCoroutine(ResManagerConfig::coroutineName,
                                                      DoLoadInner(resPath, std::move(onLoaded)));
}

// Only builds the routine; it is up to the caller to await or start it.
Tessel::Routine BasicResLoad::DoLoad(const std::string& resPath, SimLoadFinished onLoaded) {
    return DoLoadInner(resPath, std::move(onLoaded));
}

Tessel::Routine BasicResLoad::DoLoad(const std::string& resPath, SimLoadWithParamFinished onLoadedWithParams) {
    return DoLoadInner(resPath, std::move(onLoadedWithParams));
}

namespace {

// The unnamed parameter does the work: it keeps the loader alive in the coroutine's frame until
// the next frame.
Tessel::Routine WaitAFrame(std::shared_ptr<BasicResLoad>) {
    co_await Tessel::NextFrame();
}

/// A bundle file load of either kind, then the delivery (which holds the loader).
Tessel::Routine FileLoad(std::string resPath, bool useCache, std::function<void(Tessel::Object*)> deliver) {
    auto result = std::make_shared<Ref<Bundle>>();
    auto load = LoadBundleFile(std::move(resPath), useCache, result);
    co_await load;
    // Runs however the load ended, so a failed download or hash check still reaches the callback,
    // as null.
    deliver(result->Get());
}

// Built-in resources need no version lookup or download: the path is converted, and the asset goes
// straight to the delivery, null included.
Tessel::Routine BuiltinLoad(std::string resPath, std::function<void(Tessel::Object*)> deliver) {
    auto request = Tessel::BuiltinResources::Instance().LoadAsync(ResManagerConfig::GetRMResPath(resPath));
    co_await *request;
    deliver(request->asset());
}

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the overrides keep both, so the virtual takes them by value
Tessel::Routine BasicResLoad::DoLoadInner(std::string, OnLoaded) {
    // The base loader has no source, so it waits a frame and does not call the callback.
    // Subclasses override this to deliver something.
    return WaitAFrame(shared_from_this());
}

Tessel::Routine ABResCacheLoad::DoLoadInner(std::string resPath, OnLoaded onLoadedDelegate) {
    // The closure's share of the loader travels with the routine, so a caller may drop its own
    // pointer while the load runs. The loader must already be owned by a shared_ptr, or this call
    // throws.
    auto self = shared_from_this();
    return FileLoad(std::move(resPath), true, [self, onLoadedDelegate](Tessel::Object* asset) {
        self->CallOnLoadedDelegate(asset, onLoadedDelegate);
    });
}

Tessel::Routine ABResLoad::DoLoadInner(std::string resPath, OnLoaded onLoadedDelegate) {
    auto self = shared_from_this();
    // Differs from the cached loader only in the false: the version lookup skips the revision, and
    // bundles are read without the engine's cache.
    return FileLoad(std::move(resPath), false, [self, onLoadedDelegate](Tessel::Object* asset) {
        self->CallOnLoadedDelegate(asset, onLoadedDelegate);
    });
}

Tessel::Routine ResourceResLoad::DoLoadInner(std::string resPath, OnLoaded onLoadedDelegate) {
    auto self = shared_from_this();
    return BuiltinLoad(std::move(resPath), [self, onLoadedDelegate](Tessel::Object* asset) {
        self->CallOnLoadedDelegate(asset, onLoadedDelegate);
    });
}

// The variant holds one of two callback types, and each is also tested for being empty, as calling
// an empty std::function would throw. The asset is passed on unchecked, so callbacks have to
// expect null.
void BasicResLoad::CallOnLoadedDelegate(Tessel::Object* asset, const OnLoaded& onLoadedDelegate) {
    if (const auto* simple = std::get_if<SimLoadFinished>(&onLoadedDelegate); simple && *simple) {
        (*simple)(asset);
    } else if (const auto* withParam = std::get_if<SimLoadWithParamFinished>(&onLoadedDelegate);
               withParam && *withParam) {
        (*withParam)(asset, _param);
    } else {
        VLogger::Assert(false, std::string("CallOnLoadedDelegate without a callback"));
    }
}

// Makes a new loader on each call, so its stored parameter is not shared with other loads. An
// unknown type is logged and gives null, which the caller has to test for.
std::shared_ptr<BasicResLoad> ResLoadConfig::GetResLoad(BaseResLoadType brtype) {
    switch (brtype) {
        case BaseResLoadType::BRLT_ResourceLoad:
            return std::make_shared<ResourceResLoad>();
        case BaseResLoadType::BRLT_ABLoad:
            return std::make_shared<ABResLoad>();
        case BaseResLoadType::BRLT_ABCacheLoad:
            return std::make_shared<ABResCacheLoad>();
        default:
            UpdateLog::Error("not correct ResLoadType");
            return nullptr;
    }
}

std::shared_ptr<BasicResLoad> ResLoadConfig::GetGlobalResLoad(BaseResLoadType brtype) {
    // All three loaders are made on the first call, whichever type is asked for, and live until
    // the program ends. Callers of one type share one loader, and with it the single stored
    // parameter.
    static const std::shared_ptr<BasicResLoad> rrl = std::make_shared<ResourceResLoad>();
    static const std::shared_ptr<BasicResLoad> abrl = std::make_shared<ABResLoad>();
    static const std::shared_ptr<BasicResLoad> abrcl = std::make_shared<ABResCacheLoad>();
    switch (brtype) {
        case BaseResLoadType::BRLT_ResourceLoad:
            return rrl;
        case BaseResLoadType::BRLT_ABLoad:
            return abrl;
        case BaseResLoadType::BRLT_ABCacheLoad:
            return abrcl;
        default:
            UpdateLog::Error("not correct ResLoadType");
            return nullptr;
    }
}

}  // namespace Vesk::VeskEngine::Base
