#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/LuaRef.h"
#include "engine/reflect/Object.h"
#include "world/duck/DuckClient.h"

namespace Tessel {
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

class DuckItem;
class DuckMat;

/// A client's reusable handle on the pooled loader, one per thing it shows. The client asks for an
/// id with ReadyToWork, is told OK() (after Crash("") when the request ended with nothing), calls
/// Combine() to make the new object current, and gives it back with another request, Dispose or
/// Del. The current object stays while a new request runs. A copy received through `ob` is the
/// client's until it is given back; a shared object is never changed or destroyed by the client.
/// OK() comes inside ReadyToWork for id 0, for the id already current, for a loaded shared object
/// and for a failed record; a template copy always comes from a later loader turn. The handle
/// keeps its client weakly: a client that has gone is never served. Main thread only.
class DuckResult : public std::enable_shared_from_this<DuckResult> {
public:
    std::shared_ptr<DuckResult> SetInfo(const std::shared_ptr<ILen>& iLen, const std::shared_ptr<ILoad>& iLoad,
                                        std::int32_t resType, Tessel::LuaRef param);
    /// Raises, changing nothing, for a negative or unregistered id.
    void ReadyToWork(std::int32_t id);
    /// Called by the pending item when it is served.
    void OK();
    /// Makes the completed request current; call it only after that request's OK().
    void Combine();
    /// Gives back both items and shows nothing; the handle stays usable with the same client.
    void Dispose();
    /// Forgets the client, gives everything back and returns the handle to the loader's free list.
    void Del();
    /// The client's distance; raises once the client has gone.
    float GetLen(Tessel::Transform* origin);
    bool hasClient() const { return !_iLen.expired(); }

    const Tessel::LuaRef& param() const { return _param; }
    void set_param(Tessel::LuaRef p) { _param = std::move(p); }
    std::int32_t resType() const { return _resType; }
    void set_resType(std::int32_t t) { _resType = t; }
    Tessel::Object* ob() const { return _ob.Get(); }
    Tessel::Object* res_ob() const { return _res_ob.Get(); }
    std::int32_t index() const { return _index; }
    bool done() const { return _done; }
    bool load() const { return _load; }
    bool loading() const { return _loading; }
    /// The material handle of the current item's record, null unless it is a material. Raises
    /// without a current item.
    const std::shared_ptr<DuckMat>& duckMat() const;
    /// The path of the current item's record. Raises without a current item.
    const std::string& using_path() const;

private:
    std::shared_ptr<DuckItem> TakeNewItem() { return std::move(_newDuckItem); }

    std::weak_ptr<ILen> _iLen;
    std::weak_ptr<ILoad> _iLoad;
    Tessel::LuaRef _param;
    std::int32_t _resType = 1;
    std::shared_ptr<DuckItem> _duckItem;
    std::shared_ptr<DuckItem> _newDuckItem;
    Tessel::Ref<Tessel::Object> _ob;
    Tessel::Ref<Tessel::Object> _res_ob;
    std::int32_t _index = 0;
    bool _loading = false;
    bool _done = false;
    bool _load = false;
    bool _free = false;  // in the loader's free list
};

/// The ready-made client through which a script loads one object with a callback: its distance is
/// that of its transform (0 when the transform is missing), and the callback receives the object,
/// or null twice for a failed request (from Crash, then from OK). Pooled by the loader.
class SmallDuck : public ILen, public ILoad, public std::enable_shared_from_this<SmallDuck> {
public:
    using Callback = Tessel::Delegate<void(Tessel::Object*)>;

    void SetInfo(Tessel::Transform* tr, Callback callback, std::shared_ptr<DuckResult> handle);
    void ReadyToWork(std::int32_t id);
    float GetLen(Tessel::Transform* origin) override;
    void OK() override;
    void Crash(const std::string& log) override;
    void Dispose();
    void Del();

    const std::shared_ptr<DuckResult>& duckResult() const { return _duckResult; }

private:
    Tessel::Ref<Tessel::Transform> _tr;
    Callback _callback;
    std::shared_ptr<DuckResult> _duckResult;
};

void DescribeDuckResult(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
