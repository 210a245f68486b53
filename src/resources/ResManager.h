#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"
#include "resources/BasicResLoad.h"
#include "resources/LoadParam.h"

namespace Vesk::VeskEngine::Base {

class DoTaskDispatcher;
class LoadTaskBatch;
class OpTaskDispatcher;
class ResCachePool;
class ResDepender;
class ResItem;
class ResVarianter;
class ResVersion;

/// The one way the client loads resources from bundles by relative path. A path without any "."
/// gets its variant's extension or ".ab"; other paths are used as they are.
///
/// Queued loads (LoadRes, PreLoadRes) are answered from the cache at once, inside the call, when
/// the cached content is rich enough; otherwise the bundle's dependencies load first, the request
/// joins one of three priority queues merged with every other request for the path, at most one
/// load starts per frame (in Update), and each request is called back once, in arrival order, with
/// a ResItem carrying one reference, or a null item when the load failed. The receiver gives a
/// cached item back with ReleaseRef (the cache evicts it later) or DelRes (destroyed at count 0),
/// and destroys the item of an uncached request itself. A callback that throws is logged; the
/// others are still called.
///
/// Simple loads (SimLoad...) fetch one bundle with no queue, cache, dependencies or counts.
/// Not published to scripts: they reach it through ResCtrl. Main thread only.
class ResManager {
public:
    using LoadFinished = Base::LoadFinished;
    using SimLoadFinished = Base::SimLoadFinished;
    using SimLoadWithParamFinished = Base::SimLoadWithParamFinished;
    using SimMultiLoadFinished = Base::SimMultiLoadFinished;

    static ResManager& Instance();

    const ResVersion& resVersion() const { return *_resVersion; }
    ResVarianter& resVarianter() const { return *_resVarianter; }
    ResDepender& resDepender() const { return *_resDepender; }
    ResCachePool& cachePool() const { return *_cachePool; }
    LoadTaskBatch& loadTaskBatch() const { return *_loadTaskBatch; }
    OpTaskDispatcher& opTaskDispatcher() const { return *_opTaskDispatcher; }
    DoTaskDispatcher& doTaskDispatcher() const { return *_doTaskDispatcher; }

    int LoadRes(const std::string& resPath, LoadFinished onLoaded, std::any param = {},
                LoadPriority prior = LoadPriority::Normal);
    /// The caller's request; its path is replaced by the converted one.
    int LoadRes(const std::shared_ptr<LoadParam>& loadParam);
    /// Loads into the cache with no callback; nobody holds the item.
    int PreLoadRes(const std::string& resPath);
    /// Cancels that caller's requests for the path, also inside the completion being delivered.
    int CancelLoadRes(const std::string& resPath, const LoadFinished& onLoaded);
    /// Drops the path's queued task only when it has not started and every request has this callback.
    int CancelLoadResOnWaitTask(const std::string& resPath, const LoadFinished& onLoaded);
    /// The cached item with one more reference and a fresh request time; null when not cached.
    std::shared_ptr<ResItem> GetRes(const std::string& resPath);
    /// Releases one reference; at 0 or less the item leaves the cache and is destroyed.
    int DelRes(const std::string& resPath);
    int DelRes(const std::shared_ptr<ResItem>& item);
    /// Starts at most one queued load, then runs one eviction step when due.
    void Update();
    /// Destroys every unreferenced cached item, then unloads every asset nothing references.
    void Clearup();
    std::string LogPoolState();
    void SetLoaderCount(int c);
    void AddDependedRes(const std::string& resPath);
    /// Converts each path; the caller's array stays as it is.
    void AddDependedResArray(const std::vector<std::string>& resPaths);
    void SetResVarLevel(int lvl);
    std::string GetResVarName(const std::string& resPath) const;
    std::string GetResVarName(const std::string& resPath, int resVarLevel) const;
    void SetBasePath(std::string basePath);

    /// The main asset, loaded at once from the persistent or packaged file; null when there is none.
    Tessel::Object* SimLoadRes(const std::string& resPath);
    Tessel::RoutineHandle SimLoadRes(const std::string& resPath, const SimLoadFinished& simOnLoaded);
    Tessel::RoutineHandle SimLoadRes(const std::string& resPath, const SimLoadWithParamFinished& simWithParamOnLoaded,
                                     std::any param);
    /// The bundle itself, which the receiver unloads.
    Tessel::RoutineHandle SimLoadAB(const std::string& resPath, const SimLoadFinished& simOnLoaded);
    /// Several bundles, one after another or all at once; the paths are converted in the caller's array.
    void SimLoadResSeq(std::vector<std::string>& resPaths, SimMultiLoadFinished simOnMultiLoaded);
    void SimLoadResCon(std::vector<std::string>& resPaths, SimMultiLoadFinished simOnMultiLoaded);

private:
    ResManager();
    std::string ResPathConvert(const std::string& resPath) const;
    std::vector<std::string>& ResPathConvert(std::vector<std::string>& resPaths) const;
    std::string SafeResPathConvert(const std::string& resPath) const { return ResPathConvert(resPath); }
    static Tessel::Object* MainAssetOf(Tessel::Object* loaded, const std::string& path);

    std::shared_ptr<ResVersion> _resVersion;
    std::shared_ptr<ResVarianter> _resVarianter;
    std::shared_ptr<ResDepender> _resDepender;
    std::shared_ptr<LoadTaskBatch> _loadTaskBatch;
    std::shared_ptr<ResCachePool> _cachePool;
    std::shared_ptr<OpTaskDispatcher> _opTaskDispatcher;
    std::shared_ptr<DoTaskDispatcher> _doTaskDispatcher;
};

}  // namespace Vesk::VeskEngine::Base
