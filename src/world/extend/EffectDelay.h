#pragma once

#include "engine/scene/Component.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::Plugins::Extend {

/// Shows its object's children only `delayTime` seconds of game time after the object is enabled;
/// enabling it again hides them and starts the delay again.
class EffectDelay : public Tessel::Component {
public:
    float delayTime = 0;

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void ShowChildren(bool show) const;
    float _timer = 0;
    bool _done = false;
};

void DescribeEffectDelay(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Extend
