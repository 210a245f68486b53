/*
 * Moves, scales or turns a transform by frame time. Start records the resting position and scale,
 * and Update adds a triangle-shaped offset to that record, so errors do not build up over the
 * cycles; rotation instead adds a small turn each frame and uses no cycle.
 */
#include "world/extend/SimpleAnimate.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Vesk::Plugins::Extend {

void SimpleAnimate::Start() {
    if (!_tm) _tm = transform();
    _curCycleTime = 0;
    _origScale = _tm->localScale();
    _origPos = _tm->localPosition();
}

void SimpleAnimate::Update() {
    if (!_tm) return;
    const float dt = Tessel::Clock::Instance().deltaTime();
    if (animType == SimpleAnimateType::ROTATION) {
        _tm->Rotate(speed * dt);
        return;
    }
    _curCycleTime += dt;
    if (_curCycleTime > cycleTime) _curCycleTime -= cycleTime;
    // A cycle of zero gives no offset, so the transform stays at its recorded pose and nothing is
    // divided by zero.
    const float f = cycleTime != 0 ? _curCycleTime / cycleTime : 0;
    // The fraction rises to 0.5 at mid-cycle and falls back. With speed 2 and cycleTime 4, the
    // offset is 4 after 2 s and 2 after 3 s.
    const float tri = f < 0.5f ? f : 1 - f;
    const Tessel::Vector3 offset = speed * (cycleTime * tri);
    if (animType == SimpleAnimateType::TRANSLATION)
        _tm->set_localPosition(_origPos + offset);
    else
        _tm->set_localScale(_origScale + offset);
}

void DescribeSimpleAnimate(Tessel::TypeRegistry& types) {
    types.Enum<SimpleAnimateType>("Vesk.Plugins.Extend.SimpleAnimateType")
        .Value("TRANSLATION", SimpleAnimateType::TRANSLATION)
        .Value("SCALE", SimpleAnimateType::SCALE)
        .Value("ROTATION", SimpleAnimateType::ROTATION);
    Tessel::DescribeComponent<SimpleAnimate>(types, "Vesk.Plugins.Extend.SimpleAnimate")
        .Base<Tessel::Component>()
        .Field<&SimpleAnimate::animType>("animType")
        .Field<&SimpleAnimate::speed>("speed")
        .Field<&SimpleAnimate::cycleTime>("cycleTime")
        .Field<&SimpleAnimate::_tm>("_tm", Tessel::Publish::No)
        .Method<&SimpleAnimate::OnBecameVisible>("OnBecameVisible", Tessel::Publish::No)
        .Method<&SimpleAnimate::OnBecameInvisible>("OnBecameInvisible", Tessel::Publish::No);
}

}  // namespace Vesk::Plugins::Extend
