#pragma once

#include "engine/canvas/EventSystem.h"

namespace Vesk::VeskEngine::UI {

/// An event trigger that hands pointer click, down, enter, exit and up to plain callbacks with its
/// scene object, in place of the trigger's own entries. onSelect is there for scripts; no pointer
/// event calls it.
class UEventListener : public Tessel::EventTrigger {
public:
    using VoidDelegate = Tessel::Delegate<void(Tessel::SceneObject*)>;
    VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect;

    /// The object's listener, added when it has none.
    static UEventListener* Get(Tessel::SceneObject* go);

    void OnPointerEnter(Tessel::PointerEventData& e) override;
    void OnPointerExit(Tessel::PointerEventData& e) override;
    void OnPointerDown(Tessel::PointerEventData& e) override;
    void OnPointerUp(Tessel::PointerEventData& e) override;
    void OnPointerClick(Tessel::PointerEventData& e) override;

private:
    void Call(const VoidDelegate& d) {
        if (d) d(sceneObject());
    }
};

}  // namespace Vesk::VeskEngine::UI
