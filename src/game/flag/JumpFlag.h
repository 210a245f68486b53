#pragma once

#include <memory>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::SC {
class SCV;
}

namespace MMO::SC::Flag {

/// Lets a view jump in two phases, a rise and a fall, each with its own constant vertical
/// acceleration, while the ground point under it homes in on a target so that it lands on the
/// target even when the target moves. Times in seconds, distances in world units. Driven by the
/// view's Update; pooled by the view manager; the view is held weakly. The callback is cleared
/// before it is called. Main thread only.
class JumpFlag : public std::enable_shared_from_this<JumpFlag> {
public:
    using Callback = Tessel::Delegate<void()>;

    std::shared_ptr<JumpFlag> SetInfo(const std::shared_ptr<SCV>& scv);

    /// Rises from the view's position with vertical speed `speed` and acceleration `up_a`
    /// (usually negative) for `time`, then falls back with acceleration `down_a` (downwards when
    /// positive). A rise that ends at or below the start has no fall. `tr` may be null.
    void StartToJump(float speed, float up_a, float time, float down_a, Tessel::Transform* tr, Callback callback);
    void Update(float deltaTime);
    /// Ends the jump, forgets the view and the callback and goes back to the view manager.
    void Del();

    bool jumping() const { return _jump; }
    /// Set up and not given back yet.
    bool live() const { return _live; }

private:
    /// Height above the ground point at the end of the current phase.
    float PhaseEndHeight() const { return _height + _v1 * _t1 + _a1 * _t1 * _t1 / 2; }
    void HomeIn(float deltaTime);

    std::weak_ptr<SCV> _scv;
    bool _live = false;
    Tessel::Vector3 _pos;
    float _height = 0;
    float _v1 = 0;
    float _a1 = 0;
    float _t1 = 0;
    float _a2 = 0;
    float _t2 = 0;
    Tessel::Ref<Tessel::Transform> _tr;
    float _t = 0;
    bool _jump = false;
    float _timer = 0;
    Callback _callback;
};

void DescribeJumpFlag(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
