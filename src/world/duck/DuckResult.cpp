/*
 * Lets a client move from one resource to another while the old one stays in use: the current item
 * is kept until the requested one, held as the pending item, has loaded. ReadyToWork files the
 * request, OK reports its end, and the client then calls Combine to release the current item and
 * put the pending one in its place. Dispose empties the handle but leaves it usable, while Del
 * also cuts it from its client and returns it to the loader's free list. SmallDuck is a ready
 * client that combines by itself and passes the object to a callback.
 */
#include "world/duck/DuckResult.h"

#include "base/VLogger.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Transform.h"
#include "luahost/StrForNH.h"
#include "world/duck/DuckLoadMgr.h"

namespace Vesk::VeskEngine::Game {

using Base::VLogger;
using Tessel::Object;

namespace {

// Raises before Init. The Del methods read Instance directly instead, so that deleting still works
// without a loader.
const std::shared_ptr<DuckLoadMgr>& Loader() {
    const auto& mgr = DuckLoadMgr::Instance();
    if (!mgr) throw Tessel::Error("DuckLoadMgr: Init has not been called");
    return mgr;
}

void GiveBack(const std::shared_ptr<DuckItem>& item) {
    if (item) item->Dispose();
}

}  // namespace

// Prepares a handle for a new client. Items are dropped here without being given back, so the
// handle must have been through Dispose or Del if it held any.
std::shared_ptr<DuckResult> DuckResult::SetInfo(const std::shared_ptr<ILen>& iLen, const std::shared_ptr<ILoad>& iLoad,
                                                std::int32_t resType, Tessel::LuaRef param) {
    _free = false;
    _iLen = iLen;
    _iLoad = iLoad;
    _resType = resType;
    _param = std::move(param);
    _duckItem.reset();
    _newDuckItem.reset();
    _ob = nullptr;
    _index = 0;
    _loading = _done = _load = false;
    return shared_from_this();
}

void DuckResult::ReadyToWork(std::int32_t id) {
    const auto self = shared_from_this();  // the client may delete the handle from its callbacks
    // The checks come before any field changes, so a bad id leaves the current request as it was.
    if (id != _index && id != 0) {
        if (id < 0) throw Tessel::IndexError("DuckResult.ReadyToWork: no resource id " + std::to_string(id));
        Utils::StrForNH::GetStr(id);  // raises for an id never handed out
        if (Loader()->destroyed()) throw Tessel::Error("DuckLoadMgr: the loader has been destroyed");
    }
    const std::int32_t previous = _index;
    _loading = false;
    _done = false;
    _load = id != previous;
    _index = id;
    // Asking again for the same id files nothing new. A pending item keeps its progress; without
    // one the handle counts as done with _load false, so the client gets OK and Combine changes
    // nothing.
    if (id == previous) {
        if (_newDuckItem) {
            _load = true;
            _done = _newDuckItem->done();
        } else {
            _done = true;
        }
    } else {
        // Only the pending item goes back here. Going from id 7 to 9, the item of 7 stays current
        // until Combine.
        GiveBack(TakeNewItem());
        if (id != 0) {
            _newDuckItem = Loader()->ReadyToWork(id, self);
            // A callback during StartLoad may clear _newDuckItem, so this copy keeps the item
            // alive through the call.
            auto pending = _newDuckItem;
            pending->StartLoad();
        } else {
            _done = true;
        }
    }
    // If StartLoad served the item at once, OK ran with _loading false and held back the client's
    // OK. It is sent from here, after the fields are settled.
    _loading = true;
    if (_done)
        if (auto client = _iLoad.lock()) client->OK();
}

void DuckResult::OK() {
    // Set for a failed load as well: _done means finished, not succeeded.
    _done = true;
    auto pending = _newDuckItem;
    if (!pending || !Object::IsAlive(pending->ob())) {
        VLogger::Error(
            Tessel::Format("load {0} crash", {pending && pending->res() ? pending->res()->path() : std::string()}));
        if (auto client = _iLoad.lock()) client->Crash("");
    }
    if (_loading && _done)
        if (auto client = _iLoad.lock()) client->OK();
}

void DuckResult::Combine() {
    // Needs a changed or pending request that has not been combined yet, so a second call does
    // nothing. Combining before the load is done clears _loading, and the client's OK is then not
    // called when it finishes.
    if (!_load || !_loading) return;
    _loading = false;
    GiveBack(_duckItem);
    _duckItem.reset();
    if (_index != 0 && _newDuckItem) {
        _duckItem = TakeNewItem();
        _ob = _duckItem->ob();
        _res_ob = _duckItem->res() ? _duckItem->res()->resOb() : nullptr;
    } else {
        _ob = nullptr;
        _res_ob = nullptr;
    }
}

void DuckResult::Dispose() {
    // Both items move to locals and the fields are cleared before anything is given back, so code
    // that re-enters the handle finds it empty. With _index at 0, the same id counts as a new
    // request next time.
    auto current = std::move(_duckItem);
    auto pending = TakeNewItem();
    _duckItem.reset();
    _ob = nullptr;
    _res_ob = nullptr;
    _index = 0;
    _loading = false;
    GiveBack(current);
    GiveBack(pending);
}

void DuckResult::Del() {
    // Keeps a second Del from putting the handle on the free list twice; SetInfo clears the flag
    // on reuse.
    if (_free) return;
    _free = true;
    auto self = shared_from_this();
    _iLen.reset();
    _iLoad.reset();
    _param = {};
    Dispose();
    if (const auto& mgr = DuckLoadMgr::Instance()) mgr->RecycleDuckResult(self);
}

float DuckResult::GetLen(Tessel::Transform* origin) {
    // The handle does not keep its client alive, so the client can be gone by the time a distance
    // is asked for.
    auto client = _iLen.lock();
    if (!client) throw Tessel::Error("DuckResult.GetLen: the handle has no client");
    return client->GetLen(origin);
}

// Reads the current item, not the pending one, so it raises until Combine has taken over a load.
const std::shared_ptr<DuckMat>& DuckResult::duckMat() const {
    if (!_duckItem || !_duckItem->res()) throw Tessel::Error("DuckResult.duckMat: no current item");
    return _duckItem->res()->duckMat();
}

const std::string& DuckResult::using_path() const {
    if (!_duckItem || !_duckItem->res()) throw Tessel::Error("DuckResult.using_path: no current item");
    return _duckItem->res()->path();
}

// The simple client ------------------------------------------------------------------------------------------

void SmallDuck::SetInfo(Tessel::Transform* tr, Callback callback, std::shared_ptr<DuckResult> handle) {
    _tr = tr;
    _callback = std::move(callback);
    _duckResult = std::move(handle);
}

void SmallDuck::ReadyToWork(std::int32_t id) {
    if (!_duckResult) throw Tessel::Error("SmallDuck.ReadyToWork: the client has been deleted");
    auto handle = _duckResult;
    handle->ReadyToWork(id);
}

float SmallDuck::GetLen(Tessel::Transform* origin) {
    // Without a transform or origin the distance is 0, which counts as being right at the origin
    // and so inside the load distance.
    if (!_tr || !Object::IsAlive(origin)) return 0;
    return Tessel::Vector3::Distance(_tr->position(), origin->position());
}

// Combining first makes the new object current before the callback sees it. The copies of the
// client, handle and callback let the callback delete this client.
void SmallDuck::OK() {
    auto self = shared_from_this();
    Object* ob = nullptr;
    if (auto handle = _duckResult) {
        handle->Combine();
        ob = handle->ob();
    }
    if (auto callback = _callback) callback(ob);
}

void SmallDuck::Crash(const std::string& /*log*/) {
    auto self = shared_from_this();
    if (auto callback = _callback) callback(nullptr);
}

void SmallDuck::Dispose() {
    if (auto handle = _duckResult) handle->Dispose();
}

void SmallDuck::Del() {
    if (!_duckResult) return;  // deleted already
    auto self = shared_from_this();
    // The handle is taken out first, so a nested Del returns at the check above.
    if (auto handle = std::exchange(_duckResult, nullptr)) handle->Del();
    _callback = nullptr;
    _tr = nullptr;
    if (const auto& mgr = DuckLoadMgr::Instance()) mgr->RecycleSmallDuck(self);
}

void DescribeDuckResult(Tessel::TypeRegistry& types) {
    // The clients that implement these publish their own members.
    types.Class<ILen>("Vesk.VeskEngine.Game.ILen");
    types.Class<ILoad>("Vesk.VeskEngine.Game.ILoad");
    using R = DuckResult;
    // Only param and resType have a setter; the other properties are state that the handle changes
    // itself.
    types.Class<R>("Vesk.VeskEngine.Game.DuckResult")
        .Method<&R::SetInfo>("SetInfo")
        .Method<&R::GetLen>("GetLen")
        .Method<&R::ReadyToWork>("ReadyToWork")
        .Method<&R::OK>("OK")
        .Method<&R::Combine>("Combine")
        .Method<&R::Dispose>("Dispose")
        .Method<&R::Del>("Del")
        .Property<&R::param, &R::set_param>("param")
        .Property<&R::resType, &R::set_resType>("resType")
        .Property<&R::ob>("ob")
        .Property<&R::res_ob>("res_ob")
        .Property<&R::index>("index")
        .Property<&R::done>("done")
        .Property<&R::load>("load")
        .Property<&R::using_path>("using_path");
    using S = SmallDuck;
    types.Class<S>("Vesk.VeskEngine.Game.SmallDuck")
        .Base<ILen>()
        .Interface<ILoad>()
        .Method<&S::SetInfo>("SetInfo")
        .Method<&S::ReadyToWork>("ReadyToWork")
        .Method<&S::GetLen>("GetLen")
        .Method<&S::OK>("OK")
        .Method<&S::Crash>("Crash")
        .Method<&S::Dispose>("Dispose")
        .Method<&S::Del>("Del");
}

}  // namespace Vesk::VeskEngine::Game
