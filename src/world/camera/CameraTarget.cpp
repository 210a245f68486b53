/*
 * Moves a scene object after a followed transform with an eased delay. _SetPos records the start,
 * the end and the times of an ease; Update walks that record each frame and begins a new one when
 * the followed transform has moved. Rotation is copied without easing.
 */
#include "world/camera/CameraTarget.h"

#include <cmath>

#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

using namespace Tessel;

namespace Vesk::VeskEngine::Game {

namespace {

float Now() {
    return Clock::Instance().unscaledTime();
}

constexpr float JumpDistance = 10;  // farther than this, a point does not ease but jumps

}  // namespace

CameraTarget::CameraTarget(const std::string& name, Transform* tr) {
    gameObject = SceneObject::Create(name);
    gameObject->transform()->SetParent(tr, false);
}

Transform* CameraTarget::transform() const {
    return gameObject->transform();
}

void CameraTarget::_SetPos(Vector3 pos, float delaytime) {
    from = transform()->position();
    to = pos;
    const float delay = Vector3::Distance(from, pos) > JumpDistance ? 0 : delaytime;
    startTime = Now();
    endTime = startTime + delay;
    time = delay;
    // A copy, so a new exponent takes effect with the next ease and does not bend the running one.
    actpow = pow;
    move = true;
}

void CameraTarget::SetTarget(Transform* target, bool imm) {
    _target = target;
    if (!target) return;
    _SetPos(target->position(), imm ? 0 : delayTime);
    transform()->set_rotation(target->rotation());
}

void CameraTarget::Update() {
    if (move) {
        const float now = Now();
        float p = 1;
        // With a delay of 0 the end equals the start, so this branch is taken and `time` never
        // divides as 0.
        if (now >= endTime)
            move = false;
        else
            p = (now - startTime) / time;
        transform()->set_position(from + (to - from) * std::pow(p, actpow));
    }
    if (Transform* target = _target.Get()) {
        transform()->set_rotation(target->rotation());
        if (!(to == target->position())) _SetPos(target->position(), delayTime);
    }
}

void CameraTarget::Awkae() {
    if (Transform* target = _target.Get()) {
        transform()->set_position(target->position());
        transform()->set_rotation(target->rotation());
    }
}

}  // namespace Vesk::VeskEngine::Game
