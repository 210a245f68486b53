/*
 * Queues requests for named files and hands each answer to everyone who asked. GetFileContent
 * stores a listener under its name in _tasks and queues a new name in _waitLoads. Update moves one
 * waiting name to an idle loader and starts its routine, whose result comes back to
 * OnResFileLoaded. A loader counts as busy from Update until the end of Load, after the callback
 * has run.
 */
#include "ui/head/ResNetFileHelper.h"

#include <algorithm>
#include <exception>

#include "base/VLogger.h"
#include "engine/web/WebRequest.h"
#include "platform/BaseCoroutineHelper.h"
#include "resources/ResManagerConfig.h"

namespace Vesk::VeskEngine::UI {

using Base::VLogger;
using Tessel::FormatArg;

Tessel::Routine NetLoader::Load(std::string url, OnNetLoaded onLoaded) {
    // Keeps the loader alive across the wait even if the pool has gone. It requires the loader to
    // be owned by a shared_ptr, as the pool's are.
    auto self = shared_from_this();
    _uwr = Tessel::WebRequest::Get(url);
    auto operation = _uwr->SendWebRequest();
    co_await *operation;
    std::optional<Tessel::Bytes> content;
    if (_uwr->error()) {
        const FormatArg args[] = {url, *_uwr->error()};
        VLogger::Error("[ResNetFileHelper] www load {0} error: {1}", args);
    } else {
        content = _uwr->downloadHandler()->data();
    }
    // An exception escaping here would skip the lines below and leave the loader marked busy for
    // good.
    try {
        onLoaded(inLoadResName.value_or(""), content);
    } catch (const std::exception& e) {
        const FormatArg args[] = {url, e.what()};
        VLogger::Error("NetLoader onLoaded error, {0} ({1})", args);
    }
    isInLoad = false;
    inLoadResName.reset();
    _uwr->Dispose();
    _uwr.reset();
}

ResNetFileHelper::ResNetFileHelper(std::string netBaseUrl, std::int32_t maxLoadNum)
    : _netBaseUrl(std::move(netBaseUrl)), _maxLoadNum(maxLoadNum), _self(std::make_shared<ResNetFileHelper*>(this)) {
    VLogger::Assert(!_netBaseUrl.empty(), "ResNetFileHelper netBaseUrl is null");
    VLogger::Assert(_maxLoadNum > 0, "ResNetFileHelper maxLoadNum must be above 0");
    for (std::int32_t i = 0; i < _maxLoadNum; ++i) _loaders.push_back(std::make_shared<NetLoader>());
}

void ResNetFileHelper::GetFileContent(const std::string& resFileName, OnResNetFileLoaded onLoaded) {
    // Only a new name is queued. A second request for it, waiting or already being fetched, just
    // adds a listener to the same task.
    auto [task, added] = _tasks.try_emplace(resFileName);
    if (added) _waitLoads.push_back(resFileName);
    task->second.push_back(std::move(onLoaded));
}

void ResNetFileHelper::CancelGetFileContent(const std::string& resFileName, const OnResNetFileLoaded& onLoaded) {
    auto task = _tasks.find(resFileName);
    if (task == _tasks.end()) return;
    auto& listeners = task->second;
    // Takes out one match, so a listener registered twice has to be withdrawn twice.
    if (auto it = std::find(listeners.begin(), listeners.end(), onLoaded); it != listeners.end()) listeners.erase(it);
    if (!listeners.empty()) return;
    // A name being fetched has already left the queue. Only its task goes then, and
    // OnResFileLoaded will find none when the answer comes.
    if (auto it = std::find(_waitLoads.begin(), _waitLoads.end(), resFileName); it != _waitLoads.end())
        _waitLoads.erase(it);
    _tasks.erase(task);
}

std::shared_ptr<NetLoader> ResNetFileHelper::GetIdleLoader() const {
    for (const auto& loader : _loaders)
        if (!loader->isInLoad) return loader;
    return nullptr;
}

void ResNetFileHelper::Update() {
    if (_waitLoads.empty()) return;
    auto loader = GetIdleLoader();
    if (!loader) return;
    // A name whose fetch is running (withdrawn, then asked for again) waits for that fetch's answer.
    const auto next = std::find_if(_waitLoads.begin(), _waitLoads.end(), [this](const std::string& waiting) {
        return std::none_of(_loaders.begin(), _loaders.end(),
                            [&](const auto& l) { return l->isInLoad && l->inLoadResName == waiting; });
    });
    // The search steps over blocked names, so a later one may overtake: with a blocked and b free,
    // b starts. Nothing starts when all are blocked.
    if (next == _waitLoads.end()) return;
    // Copied because the erase destroys the string that next points to.
    const std::string name = *next;
    _waitLoads.erase(next);
    VLogger::Assert(_tasks.contains(name), "ResNetFileHelper a waiting name has no task");
    // Both fields are set before the routine starts: Load passes the name to the callback, and
    // later Updates must see this loader as taken.
    loader->inLoadResName = name;
    loader->isInLoad = true;
    std::weak_ptr<ResNetFileHelper*> pool = _self;
    auto done = OnNetLoaded::FromLambda([pool](const std::string& n, const std::optional<Tessel::Bytes>& content) {
        if (auto self = pool.lock()) (*self)->OnResFileLoaded(n, content);
    });
    auto routine = loader->Load(_netBaseUrl + name, std::move(done));
    Plugins::Base::BaseCoroutineHelper::Instance().StartCoroutine(Base::ResManagerConfig::coroutineName,
                                                                  std::move(routine));
}

// Counts names, not listeners: three waiting and two being fetched give 5. A fetch whose listeners
// have all withdrawn still counts while it runs.
std::int32_t ResNetFileHelper::GetAllTaskNum() const {
    const auto running = std::count_if(_loaders.begin(), _loaders.end(), [](const auto& l) { return l->isInLoad; });
    return static_cast<std::int32_t>(_waitLoads.size() + static_cast<std::size_t>(running));
}

void ResNetFileHelper::OnResFileLoaded(const std::string& resFileName, const std::optional<Tessel::Bytes>& content) {
    // Runs before the task is looked up, so this callback gets the content even when no listener
    // is left. A request it makes for the same name is served by this answer.
    if (_onNetLoaded) {
        try {
            _onNetLoaded(resFileName, content);
        } catch (const std::exception& e) {
            const FormatArg args[] = {e.what()};
            VLogger::Error("OnResFileLoaded onNetLoaded error: {0}", args);
        }
    }
    auto task = _tasks.find(resFileName);
    if (task == _tasks.end()) return;
    // Listeners may ask for or withdraw names while they run, so they are taken out first.
    auto listeners = std::move(task->second);
    _tasks.erase(task);
    // A name asked for again after its fetch was withdrawn waits for a fetch of its own; this answer
    // serves it, so it need not be fetched twice.
    if (auto it = std::find(_waitLoads.begin(), _waitLoads.end(), resFileName); it != _waitLoads.end())
        _waitLoads.erase(it);
    for (const auto& listener : listeners) {
        if (!listener) continue;
        // Caught for each listener, so one that throws does not keep the content from the rest.
        try {
            listener(content);
        } catch (const std::exception& e) {
            const FormatArg args[] = {e.what()};
            VLogger::Error("onLoadeds call error, ({0})", args);
        }
    }
}

}  // namespace Vesk::VeskEngine::UI
