#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/LuaRef.h"
#include "engine/reflect/Object.h"
#include "resources/LoadParam.h"

namespace Tessel {
class SceneObject;
class Template;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Base {
class ResItem;
}

namespace Vesk::VeskEngine::Game {

class DuckLoadDict;
class DuckMat;
class DuckRes;
class DuckResult;
class ILen;
class ILoad;
class SmallDuck;

/// One client's claim on one record: waiting, then served with its own copy, the shared object or
/// nothing, then given back. Pooled by the loader.
class DuckItem : public std::enable_shared_from_this<DuckItem> {
public:
    /// Hands the item to its record, which may serve it at once.
    void StartLoad();
    /// DuckDefine.loadDis minus the client's distance: positive inside the load distance.
    float GetLen(Tessel::Transform* origin) const;
    void OK(Tessel::Object* ob);
    /// Gives the item back to its record (a copy is parked or destroyed) and to the free list.
    void Dispose();

    bool done() const { return _done; }
    Tessel::Object* ob() const { return _ob.Get(); }
    /// Null once given back, or once the loader that made it is destroyed.
    std::shared_ptr<DuckRes> res() const { return _res.lock(); }

private:
    friend class DuckLoadMgr;
    friend class DuckLoadDict;
    friend class DuckRes;

    std::weak_ptr<DuckRes> _res;  // the shard owns the record
    std::weak_ptr<DuckResult> _dr;
    bool _done = false;
    Tessel::Ref<Tessel::Object> _ob;
};

/// The record of one resource id: its load, its waiting and served items and its parked copies.
class DuckRes : public std::enable_shared_from_this<DuckRes> {
public:
    DuckRes(const std::shared_ptr<DuckLoadDict>& dict, std::int32_t id, std::string path, std::int32_t resType);

    const std::string& path() const { return _path; }
    std::int32_t id() const { return _id; }
    std::size_t waitCount() const { return _waitList.size(); }
    std::size_t doneCount() const { return _doneList.size(); }
    std::size_t cacheCount() const { return _cacheList.size(); }
    std::int32_t needCount() const { return _needCount; }
    bool isLoad() const { return _isLoad; }
    bool done() const { return _done; }
    bool isGo() const { return _isGo; }
    bool isEffect() const { return _isEffect; }
    bool needCache() const { return _needCache; }
    Tessel::Object* resOb() const { return _res_ob.Get(); }
    const std::shared_ptr<DuckMat>& duckMat() const { return _duckMat; }

private:
    friend class DuckItem;
    friend class DuckLoadDict;
    friend class DuckLoadMgr;

    void StartLoad(const std::shared_ptr<DuckItem>& item);
    void Dispose(const std::shared_ptr<DuckItem>& item);
    void _StartLoad();
    void _OK(const Base::LoadResult& result);
    void _Dispose(bool recycle);
    void GiveBack(const std::shared_ptr<Base::ResItem>& item) const;
    Base::LoadFinished Callback();
    /// Moves the item from the wait list to the served list and completes it.
    void Serve(std::size_t waitIndex, Tessel::Object* ob);
    void ServeAllWaiting(Tessel::Object* ob);
    bool CacheForNew();
    bool NewGo();
    bool Recycle();
    void DestroyOldestParked(bool now);
    void Destroy();

    std::weak_ptr<DuckLoadDict> _myDict;
    std::int32_t _id;
    std::string _path;
    std::vector<std::shared_ptr<DuckItem>> _waitList;
    std::vector<std::shared_ptr<DuckItem>> _doneList;
    std::vector<Tessel::Ref<Tessel::SceneObject>> _cacheList;  // oldest first
    std::int32_t _needCount = 0;
    std::int32_t _maxCount = 0;
    bool _isLoad = false;
    bool _done = false;
    bool _isGo = false;
    bool _isUI = false;
    bool _needCache = true;
    bool _isEffect = false;
    bool _needLoad = true;
    Tessel::Ref<Tessel::Template> _go;
    Tessel::Ref<Tessel::Object> _res_ob;
    std::shared_ptr<Base::ResItem> _resItem;
    std::shared_ptr<DuckMat> _duckMat;
};

/// One of the loader's five shards: the records whose id % 5 is its index.
class DuckLoadDict : public std::enable_shared_from_this<DuckLoadDict> {
public:
    std::shared_ptr<DuckItem> ReadyToWork(std::int32_t id, const std::shared_ptr<DuckResult>& handle);
    /// The record of the id, or null.
    std::shared_ptr<DuckRes> Find(std::int32_t id) const;
    std::size_t waitCount() const { return _waitLoadList.size(); }
    std::size_t doneCount() const { return _doneList.size(); }

private:
    friend class DuckLoadMgr;
    friend class DuckRes;

    void _WaitLoadUpdate();
    void _DoneUpdate(float deltaTime);
    void RemoveDone(const std::shared_ptr<DuckRes>& res, bool afterWalk);
    void ClearCache();
    void Destroy();

    std::unordered_map<std::int32_t, std::shared_ptr<DuckRes>> _dict;
    std::vector<std::shared_ptr<DuckRes>> _waitLoadList;
    std::vector<std::shared_ptr<DuckRes>> _doneList;
    std::vector<std::shared_ptr<DuckRes>> _decList;
    bool _dec = false;  // walking the done list: releases wait until the walk ends
    std::int32_t _recycleCounter = 1;
    std::int32_t _recycleCount = 1;
    float _recycleUnLoadTimer = 0;
};

/// The pooled loader. Clients ask for resources by string-registry id through reusable handles
/// (DuckResult). Each id is loaded once through the resource manager; a shared object (a material,
/// a texture...) goes to every client as it is, while a template gives each client within
/// DuckDefine.loadDis of the camera's followed point its own copy, and copies given back are
/// parked under an inactive pool object for the next client. Work is spread over frames: each
/// Update visits one of five shards, starts at most one load (two in flight in all), makes at most
/// one copy and destroys at most one surplus parked copy. Handles, items, simple clients and spare
/// empty objects come from free lists, so a warm request, serve and release allocates nothing.
/// Any callback may dispose, delete or request again. Main thread only.
class DuckLoadMgr : public std::enable_shared_from_this<DuckLoadMgr> {
public:
    /// A new loader becomes the instance; an earlier one is dropped without being destroyed.
    static void Init();
    static const std::shared_ptr<DuckLoadMgr>& Instance() { return _instance; }

    DuckLoadMgr();
    ~DuckLoadMgr();

    Tessel::Transform* cachePool() const;

    std::shared_ptr<DuckResult> GenDuckResult(const std::shared_ptr<ILen>& iLen, const std::shared_ptr<ILoad>& iLoad,
                                              std::int32_t resType, Tessel::LuaRef param);
    std::shared_ptr<SmallDuck> SimpleLoad(Tessel::Transform* tr, Tessel::Delegate<void(Tessel::Object*)> callback,
                                          std::int32_t resType);
    /// Files a request of the handle for the id. Raises for an id that is not positive and
    /// registered, and once the loader is destroyed.
    std::shared_ptr<DuckItem> ReadyToWork(std::int32_t id, const std::shared_ptr<DuckResult>& handle);

    /// The frame's turn; the Duck module calls it with the frame's scaled delta.
    void Update(float deltaTime);
    /// Every record destroys parked copies, oldest first, down to its waiting count (at frame end).
    void ClearCache();
    /// Releases everything and destroys the pool object; nothing may use the loader afterwards.
    void Destroy();

    Tessel::SceneObject* GetEmptyGo();
    /// Takes an empty object back; one with children is logged and destroyed instead.
    void RecycleEmptyGo(Tessel::SceneObject* go);

    void RecycleDuckItem(std::shared_ptr<DuckItem> item);
    void RecycleDuckResult(std::shared_ptr<DuckResult> handle);
    void RecycleSmallDuck(std::shared_ptr<SmallDuck> client);
    std::shared_ptr<DuckItem> GetDuckItem();
    std::shared_ptr<DuckResult> GetDuckResult();
    std::shared_ptr<SmallDuck> GetSmallDuck();

    /// The record of the id, or null.
    std::shared_ptr<DuckRes> FindRes(std::int32_t id) const;
    std::size_t emptyCount() const { return _emptyList.size(); }
    bool destroyed() const { return _dicts.empty(); }
    /// The transform of the camera's followed point, or null without a game camera.
    static Tessel::Transform* Origin();

    static constexpr std::int32_t GetKey(std::int32_t id) { return id % 5; }

private:
    static inline std::shared_ptr<DuckLoadMgr> _instance;

    Tessel::Ref<Tessel::SceneObject> _cachePool;
    std::vector<std::shared_ptr<DuckLoadDict>> _dicts;
    std::int32_t _nowLoop = -1;
    std::vector<Tessel::Ref<Tessel::SceneObject>> _emptyList;  // oldest first
    // Free lists: the most recently freed is taken first, which keeps warm reuse free of allocation.
    std::vector<std::shared_ptr<DuckItem>> _duckItemList;
    std::vector<std::shared_ptr<DuckResult>> _duckResultList;
    std::vector<std::shared_ptr<SmallDuck>> _smallList;
};

void DescribeDuckLoadMgr(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
