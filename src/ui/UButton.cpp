#include "ui/UButton.h"

#include <algorithm>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::UI {

namespace {
float Now() {
    return Tessel::Clock::Instance().time();
}
}  // namespace

UButton::VoidDelegate UButton::onClick() const {
    if (_onClick.empty()) return nullptr;
    if (_onClick.size() == 1) return _onClick.front();
    auto listeners = _onClick;
    return VoidDelegate::FromLambda([listeners](SceneObject* o) {
        for (const auto& l : listeners) l(o);
    });
}

void UButton::set_onClick(VoidDelegate handler) {
    _onClick.clear();
    if (handler) _onClick.push_back(std::move(handler));
}

void UButton::AddListener(VoidDelegate handler) {
    if (handler) _onClick.push_back(std::move(handler));
}

void UButton::RemoveListener(const VoidDelegate& handler) {
    auto it = std::find(_onClick.rbegin(), _onClick.rend(), handler);
    if (it != _onClick.rend()) _onClick.erase(std::next(it).base());
}

void UButton::OnPointerDown(PointerEventData& e) {
    Button::OnPointerDown(e);
    Call(onDown);
    lastPressTime = startPressTime;
    startPressTime = Now();
    isLongPress = false;
    allowOnClick = false;
}

void UButton::OnPointerUp(PointerEventData& e) {
    Button::OnPointerUp(e);
    Call(onUp);
    if (isLongPress) return;
    if (Now() - lastPressTime <= doubleClickSpacingTime)
        Call(onDoubleClick);
    else
        allowOnClick = true;
}

void UButton::OnPointerEnter(PointerEventData& e) {
    Button::OnPointerEnter(e);
    Call(onEnter);
}

void UButton::OnPointerExit(PointerEventData& e) {
    Button::OnPointerExit(e);
    Call(onExit);
}

void UButton::Update() {
    const float now = Now();
    pressed = IsPressed();
    if (!pressed) return TryOnClick(now);
    Call(onPress);
    if (!isLongPress && now - startPressTime > longPressDuration) {
        isLongPress = true;
        Call(onLongClick);
    }
}

void UButton::TryOnClick(float now) {
    if (_onClick.empty() || !allowOnClick || now - startPressTime <= doubleClickSpacingTime) return;
    allowOnClick = false;
    const auto listeners = _onClick;  // a listener may change them
    for (const auto& l : listeners) l(sceneObject());
}

void DescribeUButton(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<UButton>(types, "Vesk.VeskEngine.UI.UButton")
        .Base<Tessel::Button>()
        .Method<&UButton::OnPointerEnter>("OnPointerEnter")
        .Method<&UButton::OnPointerExit>("OnPointerExit")
        .Method<&UButton::OnPointerDown>("OnPointerDown")
        .Method<&UButton::OnPointerUp>("OnPointerUp")
        .Method<&UButton::AddListener>("AddListener")
        .Method<&UButton::RemoveListener>("RemoveListener")
        .Method<&UButton::RemoveAllListeners>("RemoveAllListeners")
        .Property<&UButton::onClick, &UButton::set_onClick>("onClick")
        .Field<&UButton::onDoubleClick>("onDoubleClick")
        .Field<&UButton::onLongClick>("onLongClick")
        .Field<&UButton::onEnter>("onEnter")
        .Field<&UButton::onExit>("onExit")
        .Field<&UButton::onDown>("onDown")
        .Field<&UButton::onUp>("onUp")
        .Field<&UButton::onPress>("onPress")
        .Field<&UButton::pressed>("pressed", Tessel::Publish::No)
        .Field<&UButton::isLongPress>("isLongPress", Tessel::Publish::No)
        .Field<&UButton::allowOnClick>("allowOnClick", Tessel::Publish::No)
        .Field<&UButton::lastPressTime>("lastPressTime", Tessel::Publish::No)
        .Field<&UButton::startPressTime>("startPressTime", Tessel::Publish::No)
        .Field<&UButton::longPressDuration>("longPressDuration", Tessel::Publish::No)
        .Field<&UButton::doubleClickSpacingTime>("doubleClickSpacingTime", Tessel::Publish::No);
}

}  // namespace Vesk::VeskEngine::UI
