#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "engine/reflect/Object.h"
#include "game/sc/FrameArena.h"

namespace Tessel {
class SceneObject;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {
class ILen;
class ILoad;
}  // namespace Vesk::VeskEngine::Game

namespace MMO::SC::Flag {
class AnimFlag;
class AvatarFlag;
class JumpFlag;
class MoveFlag;
}  // namespace MMO::SC::Flag

namespace MMO::SC {

class OB;
class SCV;
class Zealot;

/// Hands out and takes back the character views of the three kinds, their load orders and their
/// per-view state components. Every pool is a first-in first-out queue; pooled objects live until
/// Destroy, so showing and deleting characters allocates nothing once the pools are warm. Every
/// view's root object is a child of the pool root. Created by the Duck module after the pooled
/// loader and destroyed before it. Main thread only.
class SCVMgr {
public:
    /// A new manager becomes the instance; an earlier one is dropped without being destroyed. The
    /// pool root goes under the keep-alive root (UMainData::keepme_tr) when there is one, else it is
    /// kept across scene loads by itself.
    static void Init();
    static const std::shared_ptr<SCVMgr>& Instance() { return _instance; }

    SCVMgr();

    Tessel::Transform* scvPool() const;
    /// Empties the pools and destroys the pool root at once, with every view object under it.
    void Destroy();

    /// A load order with every number 0 and no callback.
    std::shared_ptr<OB> GenOB();
    /// Clears only the callback.
    void RecycleOB(const std::shared_ptr<OB>& ob);
    /// A set-up view of kind 0, 1 or 2; raises for any other kind.
    std::shared_ptr<SCV> GenSCV(std::int32_t scvType);
    // The Recycle operations take back what a Del gave up. Given a live object (set up and not
    // deleted), they delete it first, so that nothing is ever pooled while it is still in use; an
    // object already in its pool is not pooled twice.
    void RecycleSCV(const std::shared_ptr<SCV>& scv);
    std::shared_ptr<Flag::AvatarFlag> GenAvatarFlag(const std::shared_ptr<Vesk::VeskEngine::Game::ILen>& iLen,
                                                    const std::shared_ptr<Vesk::VeskEngine::Game::ILoad>& iLoad);
    void RecycleAvatarFlag(const std::shared_ptr<Flag::AvatarFlag>& flag);
    std::shared_ptr<Flag::AnimFlag> GenAnimFlag(const std::shared_ptr<Vesk::VeskEngine::Game::ILen>& iLen,
                                                const std::shared_ptr<Vesk::VeskEngine::Game::ILoad>& iLoad);
    void RecycleAnimFlag(const std::shared_ptr<Flag::AnimFlag>& flag);
    /// A movement driver bound to the avatar view: not moving, not shifting, speed 5.
    std::shared_ptr<Flag::MoveFlag> GenMoveFlag(const std::shared_ptr<Zealot>& scv);
    std::shared_ptr<Flag::JumpFlag> GenJumpFlag(const std::shared_ptr<SCV>& scv);
    /// A movement driver goes to the movement pool, a jump driver to the jump pool.
    void RecycleMoveFlag(const std::shared_ptr<Flag::MoveFlag>& flag);
    void RecycleMoveFlag(const std::shared_ptr<Flag::JumpFlag>& flag);

    /// Pooled objects waiting to be handed out again.
    std::int32_t obCount() const { return static_cast<std::int32_t>(_obList.size()); }
    /// Raises for a kind out of range.
    std::int32_t scvCount(std::int32_t scvType) const;
    std::int32_t avatarCount() const { return static_cast<std::int32_t>(_avatarList.size()); }
    std::int32_t animCount() const { return static_cast<std::int32_t>(_animList.size()); }
    std::int32_t moveCount() const { return static_cast<std::int32_t>(_moveList.size()); }
    std::int32_t jumpCount() const { return static_cast<std::int32_t>(_jumpList.size()); }

private:
    static inline std::shared_ptr<SCVMgr> _instance;

    // Avatar views and the drivers their frames run are made here, each new view beside the
    // drivers it takes when it is set up.
    std::shared_ptr<FrameArena> _arena = std::make_shared<FrameArena>();

    Tessel::Ref<Tessel::SceneObject> _scvPool;
    std::deque<std::shared_ptr<OB>> _obList;
    std::array<std::deque<std::shared_ptr<SCV>>, 3> _scvList;
    std::deque<std::shared_ptr<Flag::AvatarFlag>> _avatarList;
    std::deque<std::shared_ptr<Flag::AnimFlag>> _animList;
    std::deque<std::shared_ptr<Flag::MoveFlag>> _moveList;
    std::deque<std::shared_ptr<Flag::JumpFlag>> _jumpList;
};

void DescribeSCVMgr(Tessel::TypeRegistry& types);

}  // namespace MMO::SC
