/*
 * Keeps one queue per sort of object and lends from its head, making a new object when the queue
 * has nothing to give. Each Gen operation ends in the object's SetInfo, so set-up happens on
 * hand-out and new and reused objects go the same way. Recycling sends a live view or driver
 * through its Del and queues it only when it arrives no longer live; load orders have no such
 * state and are queued directly. Init has to run before a Zealot is set up, because its SetInfo
 * comes back here through Instance().
 */
#include "game/sc/SCVMgr.h"

#include <algorithm>

#include <string>

#include "base/UMainData.h"
#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/flag/AnimFlag.h"
#include "game/flag/AvatarFlag.h"
#include "game/flag/JumpFlag.h"
#include "game/flag/MoveFlag.h"
#include "game/sc/Larva.h"
#include "game/sc/OB.h"
#include "game/sc/SCDefine.h"
#include "game/sc/SCV.h"
#include "game/sc/Zealot.h"

namespace MMO::SC {

using Tessel::SceneObject;
using Vesk::VeskEngine::Game::ILen;
using Vesk::VeskEngine::Game::ILoad;

namespace {

// A view counts as in use for as long as it has a root object. Take and RecycleSCV rely on the
// same test, so they agree on which views may sit in a pool.
bool Live(const SCV& scv) {
    return scv.gameObject() != nullptr;
}
// Overload resolution prefers the plain function above for an SCV, which leaves this one to the
// flag types; each of them must offer live().
template <class Flag>
bool Live(const Flag& flag) {
    return flag.live();
}

/// The head of the pool, or null when it is empty. One that a script set up again while it was
/// pooled is in use and leaves the pool to its user.
template <class T>
std::shared_ptr<T> Take(std::deque<std::shared_ptr<T>>& pool) {
    // With a live A ahead of an idle B, A is popped and only the pool's reference to it dropped,
    // then B is returned. A lives on through its user's reference and can be pooled again later.
    while (!pool.empty()) {
        std::shared_ptr<T> taken = std::move(pool.front());
        pool.pop_front();
        if (!Live(*taken)) return taken;
    }
    return nullptr;
}

// An OB has no live state to test, so the head is handed out as it is. Being no template, this
// overload is the one chosen for the queue of orders.
std::shared_ptr<OB> Take(std::deque<std::shared_ptr<OB>>& pool) {
    if (pool.empty()) return nullptr;
    std::shared_ptr<OB> taken = std::move(pool.front());
    pool.pop_front();
    return taken;
}

/// Puts an object back once: a script that gives one back twice must not have it handed out twice.
template <class T>
void PutBack(std::deque<std::shared_ptr<T>>& pool, const std::shared_ptr<T>& item) {
    // Compares pointers, not contents, and walks the whole queue, so the cost of a return grows
    // with the number of objects waiting. Null is ignored here, which lets callers pass it on
    // unchecked.
    if (!item || std::find(pool.begin(), pool.end(), item) != pool.end()) return;
    pool.push_back(item);
}

// Has to run before a kind is cast to an unsigned index: -1 would become a huge one and read far
// outside the three queues.
void CheckKind(std::int32_t scvType) {
    if (scvType < 0 || scvType >= SCDefine::SCVNum)
        throw Tessel::ArgumentError("a view kind is 0, 1 or 2, not " + std::to_string(scvType));
}

}  // namespace

// The new manager is fully constructed before the assignment, so Instance() still gives the
// earlier one, or null, while the constructor runs.
void SCVMgr::Init() {
    _instance = std::make_shared<SCVMgr>();
}

SCVMgr::SCVMgr() {
    SceneObject* pool = SceneObject::Create("SCVPool");
    if (Tessel::Transform* keepme = UMainData::keepme_tr())
        pool->transform()->SetParent(keepme, false);
    else
        SceneObject::DontDestroyOnLoad(pool);
    // Set after the parent is chosen, since this is the world position: the pool root ends up at
    // the origin wherever the keep-alive root stands.
    pool->transform()->set_position({0, 0, 0});
    _scvPool = pool;
}

Tessel::Transform* SCVMgr::scvPool() const {
    return _scvPool ? _scvPool->transform() : nullptr;
}

// Clearing a queue drops only the pool's references; an object that somebody else still holds
// outlives this call. The manager itself stays the instance, with scvPool() null from here on.
void SCVMgr::Destroy() {
    _obList.clear();
    for (auto& list : _scvList) list.clear();
    _avatarList.clear();
    _animList.clear();
    if (_scvPool) Tessel::Object::DestroyImmediate(_scvPool.Get());
    _scvPool = nullptr;
}

std::shared_ptr<OB> SCVMgr::GenOB() {
    std::shared_ptr<OB> ob = Take(_obList);
    if (!ob) ob = std::make_shared<OB>();
    return ob->SetInfo();
}

// The numbers must survive the return, because Zealot::ReadyToWork goes on reading the order after
// it is back in the pool. They are reset by SetInfo at the next GenOB. The callback goes at once,
// so that a waiting order does not keep alive what it captured.
void SCVMgr::RecycleOB(const std::shared_ptr<OB>& ob) {
    if (!ob) return;
    ob->callback = nullptr;
    PutBack(_obList, ob);
}

// The kind selects both the queue and the class made for it, and RecycleSCV files a view by its
// own GetSCVType. That pairing keeps a queue to one kind, so a pooled view can be reused without
// looking at its class.
std::shared_ptr<SCV> SCVMgr::GenSCV(std::int32_t scvType) {
    CheckKind(scvType);
    std::shared_ptr<SCV> scv = Take(_scvList[static_cast<std::size_t>(scvType)]);
    if (!scv) {
        if (scvType == SCDefine::LarvaType)
            scv = std::make_shared<Larva>();
        else if (scvType == SCDefine::ZealotType)
            scv = std::allocate_shared<Zealot>(FrameAllocator<Zealot>(_arena));
        else
            scv = std::make_shared<SCV>();
    }
    // For a Zealot this re-enters the manager: its SetInfo takes six avatar flags, three animation
    // flags and one movement flag, from the pools where they have any.
    return scv->SetInfo();
}

void SCVMgr::RecycleSCV(const std::shared_ptr<SCV>& scv) {
    if (!scv) return;
    if (scv->gameObject()) return scv->Del();  // live: Del releases it and brings it back here
    // The view names its own queue, and the answer is checked like a caller's argument before it
    // is used as an index.
    const std::int32_t kind = scv->GetSCVType();
    CheckKind(kind);
    PutBack(_scvList[static_cast<std::size_t>(kind)], scv);
}

std::int32_t SCVMgr::scvCount(std::int32_t scvType) const {
    CheckKind(scvType);
    return static_cast<std::int32_t>(_scvList[static_cast<std::size_t>(scvType)].size());
}

std::shared_ptr<Flag::AvatarFlag> SCVMgr::GenAvatarFlag(const std::shared_ptr<ILen>& iLen,
                                                        const std::shared_ptr<ILoad>& iLoad) {
    std::shared_ptr<Flag::AvatarFlag> flag = Take(_avatarList);
    if (!flag) flag = std::make_shared<Flag::AvatarFlag>();
    return flag->SetInfo(iLen, iLoad);
}

// A null flag skips the live test and is then ignored by PutBack, so returning nothing is allowed.
void SCVMgr::RecycleAvatarFlag(const std::shared_ptr<Flag::AvatarFlag>& flag) {
    if (flag && flag->live()) return flag->Del();
    PutBack(_avatarList, flag);
}

std::shared_ptr<Flag::AnimFlag> SCVMgr::GenAnimFlag(const std::shared_ptr<ILen>& iLen,
                                                    const std::shared_ptr<ILoad>& iLoad) {
    std::shared_ptr<Flag::AnimFlag> flag = Take(_animList);
    // A Zealot runs this driver from its Update, hence the arena; allocate_shared puts the object
    // and its reference count into one block there. The avatar flags come from the ordinary heap.
    if (!flag) flag = std::allocate_shared<Flag::AnimFlag>(FrameAllocator<Flag::AnimFlag>(_arena));
    return flag->SetInfo(iLen, iLoad);
}

void SCVMgr::RecycleAnimFlag(const std::shared_ptr<Flag::AnimFlag>& flag) {
    if (flag && flag->live()) return flag->Del();
    PutBack(_animList, flag);
}

std::shared_ptr<Flag::MoveFlag> SCVMgr::GenMoveFlag(const std::shared_ptr<Zealot>& scv) {
    std::shared_ptr<Flag::MoveFlag> flag = Take(_moveList);
    if (!flag) flag = std::allocate_shared<Flag::MoveFlag>(FrameAllocator<Flag::MoveFlag>(_arena));
    return flag->SetInfo(scv);
}

// Accepts a view of any kind, whereas GenMoveFlag asks for a Zealot.
std::shared_ptr<Flag::JumpFlag> SCVMgr::GenJumpFlag(const std::shared_ptr<SCV>& scv) {
    std::shared_ptr<Flag::JumpFlag> flag = Take(_jumpList);
    if (!flag) flag = std::make_shared<Flag::JumpFlag>();
    return flag->SetInfo(scv);
}

void SCVMgr::RecycleMoveFlag(const std::shared_ptr<Flag::MoveFlag>& flag) {
    if (flag && flag->live()) return flag->Del();
    PutBack(_moveList, flag);
}

// Shares its name with the movement overload, and the static type of the pointer picks the queue.
// A bare nullptr fits both and does not compile; a null must be a typed pointer.
void SCVMgr::RecycleMoveFlag(const std::shared_ptr<Flag::JumpFlag>& flag) {
    if (flag && flag->live()) return flag->Del();
    PutBack(_jumpList, flag);
}

// The casts on RecycleMoveFlag are needed because the address of an overloaded method is ambiguous
// by itself. Both overloads are registered under the one name.
void DescribeSCVMgr(Tessel::TypeRegistry& types) {
    using M = SCVMgr;
    types.Class<M>("MMO.SC.SCVMgr")
        .Function<&M::Init>("Init")
        .StaticProperty<&M::Instance>("Instance")
        .Property<&M::scvPool>("scvPool")
        .Method<&M::Destroy>("Destroy")
        .Method<&M::GenOB>("GenOB")
        .Method<&M::RecycleOB>("RecycleOB")
        .Method<&M::GenSCV>("GenSCV")
        .Method<&M::RecycleSCV>("RecycleSCV")
        .Method<&M::GenAvatarFlag>("GenAvatarFlag")
        .Method<&M::RecycleAvatarFlag>("RecycleAvatarFlag")
        .Method<&M::GenAnimFlag>("GenAnimFlag")
        .Method<&M::RecycleAnimFlag>("RecycleAnimFlag")
        .Method<&M::GenMoveFlag>("GenMoveFlag")
        .Method<&M::GenJumpFlag>("GenJumpFlag")
        .Method<static_cast<void (M::*)(const std::shared_ptr<Flag::MoveFlag>&)>(&M::RecycleMoveFlag)>(
            "RecycleMoveFlag")
        .Method<static_cast<void (M::*)(const std::shared_ptr<Flag::JumpFlag>&)>(&M::RecycleMoveFlag)>(
            "RecycleMoveFlag")
        .Property<&M::obCount>("obCount", Tessel::Publish::No)
        .Method<&M::scvCount>("scvCount", Tessel::Publish::No)
        .Property<&M::avatarCount>("avatarCount", Tessel::Publish::No)
        .Property<&M::animCount>("animCount", Tessel::Publish::No)
        .Property<&M::moveCount>("moveCount", Tessel::Publish::No)
        .Property<&M::jumpCount>("jumpCount", Tessel::Publish::No);
}

}  // namespace MMO::SC
