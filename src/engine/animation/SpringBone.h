#pragma once

#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {

class TypeRegistry;

/// Lets a bone sway: after animation each frame, the tip of the bone (its first child) is a
/// weight on a spring that pulls it back to where the animation puts it, slowed by `drag` and
/// pulled by `gravity` (metres a second squared), and the bone turns to point at it. Hair, tails
/// and cloth hang on chains of them, each link turning after its parent. `globalEnabled` switches
/// every spring bone at once: while it is off they leave the animated pose alone and forget their
/// motion. Main thread only.
class SpringBone : public Component {
public:
    /// 0..1: the share of the way back to the animated tip taken each frame.
    float stiffness = 0.1f;
    /// 0..1: the share of its speed the tip loses each frame.
    float drag = 0.2f;
    Vector3 gravity;

    static inline bool globalEnabled = true;

    /// Where the simulated tip is now, in world space.
    Vector3 tipPosition() const { return _tip; }
    void LateUpdate() override;
    void OnDisable() override;

private:
    Transform* Tip() const;

    Vector3 _tip, _previous;
    Quaternion _rest, _written;
    bool _running = false;
};

void DescribeSpringBone(TypeRegistry& types);

}  // namespace Tessel
