#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/scene/Component.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::Plugins::Extend {

/// Turns the animation events of its object into callbacks: an event that names VoidCallBackFun,
/// IntCallBackFun or StringCallBackFun runs the callback of that kind, when one is set.
class AnimationEventCallBack : public Tessel::Component {
public:
    Tessel::Delegate<void()> VoidCallBackAction;
    Tessel::Delegate<void(std::int32_t)> IntCallBackAction;
    Tessel::Delegate<void(std::string)> StringCallBackAction;

    void VoidCallBackFun() const;
    void IntCallBackFun(std::int32_t value) const;
    void StringCallBackFun(const std::string& text) const;
};

void DescribeAnimationEventCallBack(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Extend
