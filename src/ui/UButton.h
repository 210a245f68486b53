#pragma once

#include <vector>

#include "engine/canvas/Button.h"
#include "engine/foundation/Delegate.h"

namespace Vesk::VeskEngine::UI {

using Tessel::PointerEventData;
using Tessel::SceneObject;

/// A button that also tells a click from a double click and a long press, and reports every frame
/// of a press. A single click waits until more than doubleClickSpacingTime has passed since its
/// press began, so that a second press can turn it into a double click. Times are the scaled game
/// time. Main thread only.
class UButton : public Tessel::Button {
public:
    using VoidDelegate = Tessel::Delegate<void(SceneObject*)>;

    /// Every listener of onClick as one callback, or none.
    VoidDelegate onClick() const;
    /// Replaces the listeners with this one (none clears them).
    void set_onClick(VoidDelegate handler);
    void AddListener(VoidDelegate handler);
    /// Takes away the last listener equal to the handler.
    void RemoveListener(const VoidDelegate& handler);
    void RemoveAllListeners() { _onClick.clear(); }

    VoidDelegate onDoubleClick, onLongClick, onEnter, onExit, onDown, onUp, onPress;
    bool pressed = false, isLongPress = false, allowOnClick = false;
    float lastPressTime = 0, startPressTime = 0;
    float longPressDuration = 0.3f, doubleClickSpacingTime = 0.3f;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void Update() override;

private:
    void TryOnClick(float now);
    void Call(const VoidDelegate& d) {
        if (d) d(sceneObject());
    }
    std::vector<VoidDelegate> _onClick;
};

}  // namespace Vesk::VeskEngine::UI
