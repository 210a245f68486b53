#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"
#include "game/HotRef.h"
#include "world/duck/DuckClient.h"

namespace Tessel {
class Camera;
class CapsuleCollider;
class SceneObject;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::NickUI {
class BaseNickPad;
class NickMgr;
}  // namespace MMO::NickUI

namespace MMO::SC {

class OB;

/// A character view: an empty root object in the scene, lent by the pooled loader, under which the
/// subclasses assemble the models a load order asks for. The view caches what it was last given
/// (position, direction, size, layer, visibility, scale), can carry a head object with a capsule
/// collider for picking, and forwards its frame update to a bound name plate. It is the pooled
/// loader's client for all its parts: they measure their distance through it and report to it.
///
/// The load protocol: ReadyToWork takes an order; every part reports once (OK, after Crash when it
/// failed); once all have, the view assembles, calls the order's callback once and, when anything
/// failed, empties itself (height 2, radius 1, no parts) afterwards; the callback may delete the
/// view or send it a new order. A plain view (kind 0) has no parts and assembles inside
/// ReadyToWork. Views are pooled by SCVMgr: Del returns the view to its pool once, and until GenSCV
/// hands it out again every other call on it raises. Main thread only.
class SCV : public Vesk::VeskEngine::Game::ILen,
            public Vesk::VeskEngine::Game::ILoad,
            public std::enable_shared_from_this<SCV> {
public:
    using Callback = Tessel::Delegate<void()>;

    SCV() = default;
    ~SCV() override = default;

    // ILen and ILoad, for the view's parts.
    float GetLen(Tessel::Transform* tr) override;
    void OK() override;
    void Crash(const std::string& log) override;

    /// Takes a root object and resets position, direction, layer, visibility, scale and size.
    virtual std::shared_ptr<SCV> SetInfo();
    virtual Tessel::Vector3 dir() const {
        Root();
        return _dir;
    }
    /// A vector of length 0 changes nothing.
    virtual void set_dir(Tessel::Vector3 value);
    virtual void ReadyToWork(const std::shared_ptr<OB>& ob);
    /// Empties the view without deleting it.
    void Dispose();
    /// Gives parts and objects back and returns the view to its pool (once).
    virtual void Del();
    /// Advances the view by the script's frame time; the scripts call it once a frame per live view.
    virtual void Update(float deltaTime);
    virtual std::uint8_t GetSCVType() const { return 0; }

    /// Raises for a resource id that is negative or was never registered; 0 (none) passes.
    static void CheckResId(std::int32_t id);

    /// Makes the head object and its capsule collider once, and names the collider's object `uid`.
    void BindCollider(std::int32_t uid);
    /// The root when it carries the name, else the descendant found by DuckUtils::FindTr, or null.
    Tessel::Transform* GetMount(const std::string& name) const;

    Tessel::SceneObject* gameObject() const;
    Tessel::SceneObject* headGo() const;
    /// The head object's transform, or null.
    Tessel::Transform* headTr() const;
    void set_myPad(std::shared_ptr<NickUI::BaseNickPad> pad);
    /// Drops the plate when it is the bound one; also on a deleted view, for a plate given back late.
    void ForgetPad(const NickUI::BaseNickPad& pad);
    const std::shared_ptr<NickUI::BaseNickPad>& myPad() const { return _myPad; }

    // The reads raise on a deleted view too: what it cached belongs to no character.
    float radius() const {
        Root();
        return _radius * _scale;
    }
    void set_radius(float value);
    float height() const {
        Root();
        return _height * _scale;
    }
    void set_height(float value);
    std::int32_t layer() const {
        Root();
        return _layer;
    }
    void set_layer(std::int32_t value);
    Tessel::Vector3 pos() const {
        Root();
        return _pos;
    }
    void set_pos(Tessel::Vector3 value);
    float angle() const {
        Root();
        return _angle;
    }
    void set_angle(float value);
    bool visible() const {
        Root();
        return _vis;
    }
    void set_visible(bool value);
    float scale() const {
        Root();
        return _scale;
    }
    void set_scale(float value);
    std::string name() const;
    void set_name(const std::string& value);

    /// True: the view reports distance 0 to the loader and is always served.
    bool forceLoad = false;

protected:
    virtual void _OK();
    virtual void _Done();
    virtual void _Combine();
    virtual void _Dispose();

    /// The root object's transform, or null once it has gone.
    Tessel::Transform* rootTr() const;
    /// The root object's transform; raises once the view has been deleted.
    Tessel::Transform& Root() const;
    void ApplyScale();
    /// The size and the head's capsule, also on a deleted view (an assembly may end after Del).
    void SetHeight(float value);
    void SetRadius(float value);
    void TakePlateManager();
    /// The plate manager's world and interface cameras, or null.
    std::pair<Tessel::Camera*, Tessel::Camera*> PlateCameras() const;

    // What a frame reads first lies together: the root's and the head's transforms, the plate, its
    // manager and the position.
    mutable HotRef<Tessel::Transform> _rootTr;
    mutable HotRef<Tessel::Transform> _headTr;
    std::shared_ptr<NickUI::BaseNickPad> _myPad;
    std::weak_ptr<NickUI::NickMgr> instance;
    Tessel::Vector3 _pos{0, 0, 0};
    Tessel::Ref<Tessel::SceneObject> _gameObject;
    Tessel::Ref<Tessel::SceneObject> _headGo;
    Tessel::Ref<Tessel::CapsuleCollider> _collider;
    float _radius = 1;
    float _s_radius = 0;
    float _height = 2;
    float _s_height = 0;
    std::int32_t _layer = 0;
    Tessel::Vector3 _dir{0, 0, -1};
    float _angle = 180;
    float _visible = 1;
    bool _vis = true;
    float _scale = 1;
    Callback _callback;
    bool _crash = false;
    std::uint64_t _orders = 0;  // orders taken and deletions, to tell whether a callback replaced its order
};

void DescribeSCV(Tessel::TypeRegistry& types);

}  // namespace MMO::SC
