#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"
#include "engine/scene/Routine.h"

namespace Tessel {
class WebRequest;
}

namespace Vesk::VeskEngine::UI {

using OnResNetFileLoaded = Tessel::Delegate<void(const std::optional<Tessel::Bytes>&)>;
using OnNetLoaded = Tessel::Delegate<void(const std::string&, const std::optional<Tessel::Bytes>&)>;

/// One HTTP fetch at a time into memory. Plain object, main thread only.
class NetLoader : public std::enable_shared_from_this<NetLoader> {
public:
    /// The fetch as a routine: GET the URL (no time-out), then `onLoaded(inLoadResName, body)`, or
    /// none after logging when the request reports an error; then the loader is idle again.
    Tessel::Routine Load(std::string url, OnNetLoaded onLoaded);

    bool isInLoad = false;
    std::optional<std::string> inLoadResName;

private:
    std::shared_ptr<Tessel::WebRequest> _uwr;  // the fetch under way
};

/// A pool of `maxLoadNum` loaders fetching named files under one base URL. Requests queue first in,
/// first out and merge by name; Update starts at most one fetch per frame, on the resource routine
/// core. Every listener of a name gets the same bytes, or none when the fetch failed. Main thread only.
class ResNetFileHelper {
public:
    ResNetFileHelper(std::string netBaseUrl, std::int32_t maxLoadNum);

    void GetFileContent(const std::string& resFileName, OnResNetFileLoaded onLoaded);
    /// Withdraws one listener; a name left without listeners leaves the queue. A running fetch
    /// runs on, and its bytes go nowhere.
    void CancelGetFileContent(const std::string& resFileName, const OnResNetFileLoaded& onLoaded);
    void Update();
    void SetNetLoadedCallback(OnNetLoaded onNetLoaded) { _onNetLoaded = std::move(onNetLoaded); }
    std::int32_t GetAllTaskNum() const;

private:
    std::shared_ptr<NetLoader> GetIdleLoader() const;
    void OnResFileLoaded(const std::string& resFileName, const std::optional<Tessel::Bytes>& content);

    std::string _netBaseUrl;
    std::int32_t _maxLoadNum;
    std::vector<std::shared_ptr<NetLoader>> _loaders;
    std::vector<std::string> _waitLoads;
    std::map<std::string, std::vector<OnResNetFileLoaded>> _tasks;
    OnNetLoaded _onNetLoaded;
    // Completions come back through this, so a loader that outlives the pool calls nothing.
    std::shared_ptr<ResNetFileHelper*> _self;
};

}  // namespace Vesk::VeskEngine::UI
