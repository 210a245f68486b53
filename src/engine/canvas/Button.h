#pragma once

#include <memory>

#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/foundation/Delegate.h"

namespace Tessel {

struct CanvasFields;

/// Listeners called in order with the value; scripts add functions to it.
template <class... A>
class SignalOf {
public:
    void AddListener(Delegate<void(A...)> listener) { _listeners.Add(std::move(listener)); }
    void RemoveListener(Delegate<void(A...)> listener) { _listeners.Remove(listener); }
    void RemoveAllListeners() { _listeners.Clear(); }
    void Invoke(A... args) const { _listeners(args...); }

private:
    Multicast<void(A...)> _listeners;
};
using Signal = SignalOf<>;

/// Something the pointer can press, which tints its target graphic for its state: normal,
/// highlighted while the pointer is over it, pressed while held on it, disabled when not
/// interactable.
class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler {
public:
    bool interactable() const { return _interactable; }
    void set_interactable(bool on);
    Graphic* targetGraphic() const;
    void set_targetGraphic(Graphic* g) { _target = g; }
    Color normalColor = Color::white(), highlightedColor{0.96f, 0.96f, 0.96f, 1}, pressedColor{0.78f, 0.78f, 0.78f, 1},
          disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Held down with the pointer still inside.
    bool IsPressed() const { return _interactable && _down && _inside; }

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    void Tint();

private:
    friend struct CanvasFields;
    Ref<Graphic> _target;
    bool _interactable = true, _down = false, _inside = false;
};

/// Calls its onClick listeners when clicked while interactable.
class Button : public Selectable, public PointerClickHandler {
public:
    std::shared_ptr<Signal> onClick = std::make_shared<Signal>();
    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace Tessel
