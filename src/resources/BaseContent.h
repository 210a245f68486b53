#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"
#include "resources/ResSetParam.h"

namespace Tessel {
class Bundle;
}

namespace Vesk::VeskEngine::Base {

/// What an item holds, built from the loaded object (as a rule a bundle): the object itself, the
/// bundle, or the bundle's main asset taken at once or asynchronously. A content reports the end
/// of its set once, through the callback given to BasicResSet, which it lets go before calling.
/// A bundle that is not depended (ResDepender) is unloaded, keeping its objects, as soon as its
/// main asset is taken, after the report; a depended one stays loaded for the content's life.
/// Main thread only.
class BaseContent : public std::enable_shared_from_this<BaseContent> {
public:
    virtual ~BaseContent() = default;

    virtual void BasicResSet(const std::string& resPath, Tessel::Object* basicRes, BasicResSetFinished brsCallback);
    /// What the requester uses.
    virtual Tessel::Object* GetObj();
    virtual void Destroy();
    virtual void UpdateStop() {}

    RIContentType contentType() const { return _contentType; }
    /// Null once the object is gone (an unloaded bundle counts as gone).
    Tessel::Object* GetBasicRes() const { return _basicRes.Get(); }

protected:
    explicit BaseContent(RIContentType type) : _contentType(type) {}
    static void UnloadUObj(Tessel::Object* uobj);
    static void DestroyUObj(Tessel::Object* uobj);
    /// Lets go of the callback, then calls it.
    void Report(bool result);
    /// Unloads the bundle with its objects when it is still loaded, and forgets it.
    void UnloadAll();
    /// The rule above for a bundle whose main asset has been taken.
    void KeepOrUnload(const std::string& resPath);

    Tessel::Ref<Tessel::Object> _basicRes;
    RIContentType _contentType;
    BasicResSetFinished _brsCallback;
    Tessel::Ref<Tessel::Bundle> _ab;
};

/// A plain engine object.
class ResObjContent : public BaseContent {
public:
    ResObjContent() : BaseContent(RIContentType::RICT_RESOBJ) {}
    void BasicResSet(const std::string& resPath, Tessel::Object* basicRes, BasicResSetFinished brsCallback) override;
    void Destroy() override;
};

/// The bundle itself.
class ABContent : public BaseContent {
public:
    ABContent() : BaseContent(RIContentType::RICT_AB) {}
    void BasicResSet(const std::string& resPath, Tessel::Object* basicRes, BasicResSetFinished brsCallback) override;
    void Destroy() override;
};

/// The bundle's main asset, taken at once.
class ABResObjContent : public BaseContent {
public:
    ABResObjContent() : BaseContent(RIContentType::RICT_AB_RESOBJ) {}
    void BasicResSet(const std::string& resPath, Tessel::Object* basicRes, BasicResSetFinished brsCallback) override;
    Tessel::Object* GetObj() override { return _mainAsset.Get(); }
    void Destroy() override;

private:
    Tessel::Ref<Tessel::Object> _mainAsset;
};

/// The bundle's main asset, loaded by a routine on the routine host; when that load finds
/// nothing, the bundle's last asset. Destroyed while loading, it never reports.
class ABAsyncResObjContent : public BaseContent {
public:
    ABAsyncResObjContent() : BaseContent(RIContentType::RICT_AB_ASYNC_RESOBJ) {}
    void BasicResSet(const std::string& resPath, Tessel::Object* basicRes, BasicResSetFinished brsCallback) override;
    Tessel::Object* GetObj() override { return _mainAsset.Get(); }
    void Destroy() override;

private:
    static Tessel::Routine ABLoadAsync(std::shared_ptr<ABAsyncResObjContent> self, std::string resPath);

    Tessel::Ref<Tessel::Object> _mainAsset;
    Tessel::RoutineHandle _curCoroutine;
};

/// Every object of the bundle; the first is what the requester uses. Nothing builds it:
/// requests of its type fail.
class ABResObjsContent : public BaseContent {
public:
    ABResObjsContent() : BaseContent(RIContentType::RICT_AB_RESOBJLIST) {}
    void BasicResSet(const std::string& resPath, Tessel::Object* basicRes, BasicResSetFinished brsCallback) override;
    Tessel::Object* GetObj() override;
    void Destroy() override;

private:
    std::vector<Tessel::Ref<Tessel::Object>> _objs;
};

}  // namespace Vesk::VeskEngine::Base
