#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/reflect/Object.h"
#include "resources/BaseContent.h"
#include "resources/ResSetParam.h"

namespace Vesk::VeskEngine::Base {

/// One loaded resource as the resource manager hands it out: a count of its users, the time it
/// was last requested, the items of its dependency bundles that it holds, and a content. The
/// count is the game's bookkeeping, not memory: every reference taken or released on an item is
/// taken or released on its dependencies too. Destroy does not look at the count and does not
/// leave the cache; its callers do both. Main thread only.
class ResItem : public std::enable_shared_from_this<ResItem> {
public:
    virtual ~ResItem() = default;

    int refCount() const { return _refCount; }
    /// TimeHelper.curRealtime of the last request; 0 until stamped.
    float requestTime() const { return _requestTime; }
    const std::shared_ptr<BaseContent>& content() const { return _content; }
    /// What the requester uses; null without content.
    Tessel::Object* res() const { return _content ? _content->GetObj() : nullptr; }
    /// The object the content was built from; null without content and once it is unloaded.
    Tessel::Object* basicRes() const { return _content ? _content->GetBasicRes() : nullptr; }
    RIContentType GetContentType() const { return _content ? _content->contentType() : RIContentType::RICT_UNDEFINE; }
    const std::vector<std::shared_ptr<ResItem>>& dependedResItems() const { return _dependedResItems; }

    void AddRef();
    /// Never destroys.
    void ReleaseRef();
    /// One more reference and a fresh request time.
    void RequestUse();
    void UpdateRequestTime();
    void AddRefSelf() { ++_refCount; }
    void ReleaseRefSelf() { --_refCount; }
    /// A reference of the manager's own while it hands the item out, so that a receiver who
    /// releases it at once cannot have it destroyed under the receivers after it. It holds no
    /// dependencies.
    void Pin() {
        ++_refCount;
        ++_pins;
    }
    void Unpin() {
        --_refCount;
        --_pins;
    }
    int pins() const { return _pins; }
    /// DelRes found no user left while the item was pinned: whoever unpins it last takes it out of
    /// the cache and destroys it, unless a receiver after that DelRes kept a reference.
    void AskDropWhenUnpinned() { _dropAsked = true; }
    /// Whether a drop was asked since the last call; the request is cleared.
    bool TakeDropAsked() { return std::exchange(_dropAsked, false); }
    /// Keeps the items as this one's dependencies (replacing earlier ones without releasing them)
    /// and takes one reference on each.
    void SetDependedResItems(std::vector<std::shared_ptr<ResItem>> dependedResItems);

    /// Builds the content of `rsParam->ricType` from `obj`, replacing the current one (whose
    /// object stays loaded); `onResSetted(rsParam)` comes when it is built, at once or later.
    void ResSet(Tessel::Object* obj, std::shared_ptr<ResSetParam> rsParam, ResSetFinished onResSetted);

    /// Releases each dependency once and destroys the content; once only, a second call does nothing.
    virtual void Destroy();
    bool destroyed() const { return _destroyed; }
    /// Releases as many references as it has, then Destroy.
    virtual void ReleaseDestroy();

private:
    void ContentSetFinished(bool setResult);

    int _refCount = 0;
    int _pins = 0;
    bool _dropAsked = false;
    bool _destroyed = false;
    float _requestTime = 0;
    std::vector<std::shared_ptr<ResItem>> _dependedResItems;
    std::shared_ptr<BaseContent> _content;
    std::shared_ptr<ResSetParam> _rsParam;
    ResSetFinished _onResSetted;
};

/// Holds one reference on a cached item while an upgrade of its content waits, so that the cache
/// does not evict it meanwhile; one entry per path. Main thread only.
class ResUpRICTLoadHelper {
public:
    static ResUpRICTLoadHelper& Instance();

    void AddUpRICTLoadTask(const std::string& resPath, const std::shared_ptr<ResItem>& curRI);
    void EndUpRICTLoadTask(const std::string& resPath);
    std::size_t size() const { return upRICTLoadData.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<ResItem>> upRICTLoadData;
};

}  // namespace Vesk::VeskEngine::Base
