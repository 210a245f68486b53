/*
 * Counts down frame time from the moment of enabling, with the children switched off until it runs
 * out. OnEnable arms the timer, Start covers a delay of zero or less, and Update does the rest
 * until _done stops it.
 */
#include "world/extend/EffectDelay.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Vesk::Plugins::Extend {

void EffectDelay::ShowChildren(bool show) const {
    const auto children = transform()->children();
    for (Tessel::Transform* child : children) child->sceneObject()->SetActive(show);
}

void EffectDelay::OnEnable() {
    _done = false;
    _timer = delayTime;
    ShowChildren(false);
}

void EffectDelay::Start() {
    if (delayTime > 0) return;
    ShowChildren(true);
    _done = true;
}

void EffectDelay::Update() {
    if (_done) return;
    _timer -= Tessel::Clock::Instance().deltaTime();
    // With a delay of 0.5 and frames of 0.2 the timer reads 0.3, 0.1, then -0.1, so the third
    // frame shows the children.
    if (_timer > 0) return;
    ShowChildren(true);
    _done = true;
}

void DescribeEffectDelay(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<EffectDelay>(types, "Vesk.Plugins.Extend.EffectDelay")
        .Base<Tessel::Component>()
        .Field<&EffectDelay::delayTime>("delayTime");
}

}  // namespace Vesk::Plugins::Extend
