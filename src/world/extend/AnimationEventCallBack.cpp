/*
 * Passes a call with no argument, an integer or a string on to the delegate of the same kind, and
 * does nothing while that delegate is unset. The registration at the end gives the type system
 * both the delegates and the functions that run them.
 */
#include "world/extend/AnimationEventCallBack.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::Plugins::Extend {

void AnimationEventCallBack::VoidCallBackFun() const {
    if (VoidCallBackAction) VoidCallBackAction();
}

void AnimationEventCallBack::IntCallBackFun(std::int32_t value) const {
    if (IntCallBackAction) IntCallBackAction(value);
}

// The delegate takes its string by value, so a callback may keep or change what it receives.
void AnimationEventCallBack::StringCallBackFun(const std::string& text) const {
    if (StringCallBackAction) StringCallBackAction(text);
}

void DescribeAnimationEventCallBack(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<AnimationEventCallBack>(types, "Vesk.Plugins.Extend.AnimationEventCallBack")
        .Base<Tessel::Component>()
        .Field<&AnimationEventCallBack::VoidCallBackAction>("VoidCallBackAction")
        .Field<&AnimationEventCallBack::IntCallBackAction>("IntCallBackAction")
        .Field<&AnimationEventCallBack::StringCallBackAction>("StringCallBackAction")
        .Method<&AnimationEventCallBack::VoidCallBackFun>("VoidCallBackFun")
        .Method<&AnimationEventCallBack::IntCallBackFun>("IntCallBackFun")
        .Method<&AnimationEventCallBack::StringCallBackFun>("StringCallBackFun");
}

}  // namespace Vesk::Plugins::Extend
