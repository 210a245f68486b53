#include "engine/animation/SpringBone.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Transform.h"

namespace Tessel {

Transform* SpringBone::Tip() const {
    const auto& children = transform()->children();
    return children.empty() ? nullptr : children.front();
}

void SpringBone::OnDisable() {
    if (_running) transform()->set_localRotation(_rest);
    _running = false;
}

void SpringBone::LateUpdate() {
    Transform& bone = *transform();
    Transform* tip = Tip();
    if (!tip) return;
    if (!globalEnabled) {
        if (_running) bone.set_localRotation(_rest);
        _running = false;
        return;
    }
    // What the animation wrote this frame is the pose to spring back to; a rotation that is still
    // the one written last frame was not animated, so the pose is the one from before.
    if (!_running || bone.localRotation() != _written) _rest = bone.localRotation();
    bone.set_localRotation(_rest);
    const Vector3 root = bone.position(), target = tip->position();
    const float length = Vector3::Distance(root, target);
    if (!_running) {
        _tip = _previous = target;
        _running = true;
    }
    const float dt = Clock::Instance().deltaTime();
    const Vector3 moved = (_tip - _previous) * (1 - std::clamp(drag, 0.0f, 1.0f));
    Vector3 next = _tip + moved + (target - _tip) * std::clamp(stiffness, 0.0f, 1.0f) + gravity * (dt * dt);
    if (!std::isfinite(next.x + next.y + next.z)) next = target;  // settings that are no numbers hold still
    const Vector3 out = next - root;
    next = out.sqrMagnitude() > 1e-12f ? root + out.normalized() * length : target;
    _previous = _tip;
    _tip = next;
    if (length > 1e-6f) bone.set_rotation(Quaternion::FromToRotation(target - root, _tip - root) * bone.rotation());
    _written = bone.localRotation();
}

void DescribeSpringBone(TypeRegistry& types) {
    DescribeComponent<SpringBone>(types, "Tessel.SpringBone")
        .Base<Component>()
        .Field<&SpringBone::stiffness>("stiffness")
        .Field<&SpringBone::drag>("drag")
        .Field<&SpringBone::gravity>("gravity")
        .Property<&SpringBone::tipPosition>("tipPosition")
        .StaticField<&SpringBone::globalEnabled>("globalEnabled");
}

}  // namespace Tessel
