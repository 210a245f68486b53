#pragma once

#include <any>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"
#include "resources/LoadParam.h"

namespace Vesk::VeskEngine::Base {

/// Callback of a simple load: the loaded engine object (an asset or a bundle), or null.
using SimLoadFinished = Tessel::Delegate<void(Tessel::Object*)>;
/// The same, handing back the caller's parameter.
using SimLoadWithParamFinished = Tessel::Delegate<void(Tessel::Object*, const std::any&)>;
/// Callback of a load of several bundles: one object per path, null where a load failed.
using SimMultiLoadFinished = Tessel::Delegate<void(const std::vector<Tessel::Object*>&)>;

/// Fetches one bundle by its relative path and hands it, or null, to a callback, exactly once, in
/// the frame in which the load ends. No cache, counts or dependencies: the resource manager does
/// that around it. The receiver owns the bundle and unloads it. One load at a time per loader;
/// each load is a routine on the routine host's "ResManager" core, which keeps the loader alive
/// while it runs. Main thread only.
class BasicResLoad : public std::enable_shared_from_this<BasicResLoad> {
public:
    using OnLoaded = std::variant<SimLoadFinished, SimLoadWithParamFinished>;

    virtual ~BasicResLoad() = default;

    BaseResLoadType curBRLType() const { return _curBRLType; }

    virtual Tessel::RoutineHandle BeginLoad(const std::string& resPath, SimLoadFinished onLoaded);
    virtual Tessel::RoutineHandle BeginLoad(const std::string& resPath, SimLoadWithParamFinished onLoadedWithParam,
                                            std::any param);
    /// The load's routine, not started.
    Tessel::Routine DoLoad(const std::string& resPath, SimLoadFinished onLoaded);
    Tessel::Routine DoLoad(const std::string& resPath, SimLoadWithParamFinished onLoadedWithParams);
    /// Delivers a result to whichever callback the load was given, with this load's parameter.
    void CallOnLoadedDelegate(Tessel::Object* asset, const OnLoaded& onLoadedDelegate);

protected:
    explicit BasicResLoad(BaseResLoadType type) : _curBRLType(type) {}
    /// The base kind waits a frame and delivers nothing; each kind overrides it.
    virtual Tessel::Routine DoLoadInner(std::string resPath, OnLoaded onLoadedDelegate);

    BaseResLoadType _curBRLType;
    std::any _param;

private:
    Tessel::RoutineHandle Start(const std::string& resPath, OnLoaded onLoaded);
};

/// Local files through the engine's version-keyed bundle cache, with the file's revision as the
/// cache version; files the version tables mark for download are fetched from the update server
/// and checked against their MD5 first. What every load of the client uses.
class ABResCacheLoad : public BasicResLoad {
public:
    ABResCacheLoad() : BasicResLoad(BaseResLoadType::BRLT_ABCacheLoad) {}

protected:
    Tessel::Routine DoLoadInner(std::string resPath, OnLoaded onLoadedDelegate) override;
};

/// Local files read directly, or downloaded as above; no engine cache.
class ABResLoad : public BasicResLoad {
public:
    ABResLoad() : BasicResLoad(BaseResLoadType::BRLT_ABLoad) {}

protected:
    Tessel::Routine DoLoadInner(std::string resPath, OnLoaded onLoadedDelegate) override;
};

/// The engine's built-in resources.
class ResourceResLoad : public BasicResLoad {
public:
    ResourceResLoad() : BasicResLoad(BaseResLoadType::BRLT_ResourceLoad) {}

protected:
    Tessel::Routine DoLoadInner(std::string resPath, OnLoaded onLoadedDelegate) override;
};

/// Makes loaders by kind. A kind other than the three logs "not correct ResLoadType" and gives null.
class ResLoadConfig {
public:
    static std::shared_ptr<BasicResLoad> GetResLoad(BaseResLoadType brtype = BaseResLoadType::BRLT_ABCacheLoad);
    /// One shared loader of each kind.
    static std::shared_ptr<BasicResLoad> GetGlobalResLoad(BaseResLoadType brtype = BaseResLoadType::BRLT_ABCacheLoad);
};

}  // namespace Vesk::VeskEngine::Base
