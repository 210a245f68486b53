#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"
#include "game/nick/SpareQueue.h"

namespace Tessel {
class Camera;
class SceneObject;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::SC {
class SCV;
}

namespace MMO::NickUI {

class BaseNickPad;
class NickOne;

/// Owns the interface layer "URoot/Canvas/NickLayer" in which name plates and floating combat
/// numbers are drawn over the world, the two cameras that map world points into it (`main` renders
/// the world, `ui` the layer), and the pools that keep plates, numbers, their root objects and their
/// digit images from being made and destroyed over and over. Spare objects wait under the hidden
/// child "_Nick_" on the layer "NoCamera". The Duck module makes it with Init, calls Update every
/// frame and Destroy at shutdown; the scripts register sprites, fly numbers and bind plates.
/// A manager whose layer was missing ignores Update and Destroy and raises from everything else.
/// Main thread only.
class NickMgr : public std::enable_shared_from_this<NickMgr> {
public:
    static void Init();
    /// The manager made by the last Init; null before.
    static const std::shared_ptr<NickMgr>& Instance() { return _instance; }

    NickMgr();

    /// Registers sprite `id` as sprite `icon` of atlas `atlas`; an id already registered is kept.
    void InitSprite(std::int32_t id, const std::string& atlas, const std::string& icon);
    /// An image object showing sprite `id`, for the caller to reparent. The last pooled image of an
    /// id is never handed out: a copy of it is. Raises for an id that is not registered.
    Tessel::SceneObject* GetImage(std::int32_t id);
    void RecycleImage(std::int32_t id, Tessel::SceneObject& go);
    /// An empty object with a rect component.
    Tessel::SceneObject* GetRect();
    void RecycleRect(Tessel::SceneObject& go);

    /// Flies the digits of `value` after the prefix images `super` from over the world point `from`,
    /// launched along `dir` turned by up to `angle` degrees about the view axis with a speed factor
    /// within 1 ± `rate`, animated by the script of `level` (0 to 2) at `scale`. `flag`: a value of
    /// 0 or less shows the digit 0. Nothing happens while a camera is disabled.
    void FlyNum(std::int64_t value, std::int32_t preIndex, const std::vector<std::int32_t>& super, bool flag,
                Tessel::Vector3 from, Tessel::Vector3 dir, float angle, float rate, std::int32_t level, float scale);
    std::shared_ptr<NickOne> GetNickOne();
    /// Takes back a number given up by its Del; a live one is deleted first.
    void RecycleNickOne(const std::shared_ptr<NickOne>& one);
    /// Takes the number out of the numbers in flight, when it is there.
    void Land(const NickOne& one);

    /// A plate of `type` (0 or 1) bound to the view.
    std::shared_ptr<BaseNickPad> BindHeadPad(const std::shared_ptr<SC::SCV>& scv, std::int32_t type);
    std::shared_ptr<BaseNickPad> GetNickPad(std::int32_t type);
    /// Takes back a plate handed out; nothing for one that is not.
    void RecycleNickPad(const std::shared_ptr<BaseNickPad>& one, Tessel::SceneObject& root, std::int32_t type);

    /// Advances the numbers in flight while both cameras are enabled. Plates are updated by their views.
    void Update(float deltaTime);
    void ClearOne();
    /// ClearOne, and gives back every plate handed out.
    void Clear();
    /// Gives everything back and destroys the pools; the layers stay.
    void Destroy();

    Tessel::Camera* main() const { return _main.Get(); }
    void set_main(Tessel::Camera& camera);
    Tessel::Camera* ui() const { return _ui.Get(); }
    void set_ui(Tessel::Camera& camera);

    Tessel::SceneObject* nickLayer() const { return _nickLayer.Get(); }
    Tessel::SceneObject* numLayer() const { return _numLayer.Get(); }
    Tessel::SceneObject* headLayer() const { return _headLayer.Get(); }
    Tessel::SceneObject* cachePool() const { return _cachePool.Get(); }
    std::int32_t rectCount() const { return static_cast<std::int32_t>(_rectList.size()); }
    std::int32_t nickCount() const { return static_cast<std::int32_t>(_nickList.size()); }
    std::int32_t padCount(std::int32_t type) const;
    std::int32_t spriteCount() const { return _spriteCount; }
    /// Images pooled under the id; 0 for one that is not registered.
    std::int32_t SpriteCountOf(std::int32_t id) const;
    std::int32_t flyingCount() const { return static_cast<std::int32_t>(_updateOneList.size()); }
    std::int32_t padInUseCount() const { return static_cast<std::int32_t>(_updatePadList.size()); }

    /// Where a world point shows in the layer: projected by `main`, back-projected by `ui`.
    static Tessel::Vector3 MapToLayer(Tessel::Vector3 world, Tessel::Camera& main, Tessel::Camera& ui);
    /// Moves `tr` to a local position.
    static void SetLocal(Tessel::Transform& tr, Tessel::Vector3 local);
    /// Places `tr` at the world position, then at local depth 0 in its layer.
    static void PlaceFlat(Tessel::Transform& tr, Tessel::Vector3 world);

private:
    /// Raises for a manager without its layer or after Destroy.
    void Require() const;
    bool CamerasEnabled() const;
    static void Park(Tessel::SceneObject& go, Tessel::Transform* pool);

    static inline std::shared_ptr<NickMgr> _instance;

    Tessel::Ref<Tessel::SceneObject> _nickLayer;
    Tessel::Ref<Tessel::SceneObject> _numLayer;
    Tessel::Ref<Tessel::SceneObject> _headLayer;
    Tessel::Ref<Tessel::SceneObject> _cachePool;
    // Spare objects, handed out in the order they were given back.
    SpareQueue<Tessel::Ref<Tessel::SceneObject>> _rectList;
    SpareQueue<std::shared_ptr<NickOne>> _nickList;
    std::array<SpareQueue<std::shared_ptr<BaseNickPad>>, 2> _padList;
    std::vector<std::shared_ptr<NickOne>> _updateOneList;
    std::vector<std::shared_ptr<BaseNickPad>> _updatePadList;
    /// Per sprite id its images, oldest first.
    std::unordered_map<std::int32_t, SpareQueue<Tessel::Ref<Tessel::SceneObject>>> _spritePool;
    std::int32_t _spriteCount = 0;
    Tessel::Ref<Tessel::Camera> _main;
    Tessel::Ref<Tessel::Camera> _ui;
    bool _destroyed = false;
    std::vector<std::int32_t> _digits;  // FlyNum's check, kept for its capacity
};

void DescribeNickMgr(Tessel::TypeRegistry& types);

}  // namespace MMO::NickUI
