/*
 * Keeps the pointer's state in two flags, inside and down, and recolours the target graphic after
 * each change; a button also fires its signal on a click.
 */
#include "engine/canvas/Button.h"

namespace Tessel {

Graphic* Selectable::targetGraphic() const {
    // An explicit target wins; otherwise the graphic on the same object is looked up each time.
    if (_target) return _target.Get();
    return sceneObject()->GetComponent<Graphic>();
}

void Selectable::set_interactable(bool on) {
    _interactable = on;
    Tint();
}

void Selectable::Tint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    // The order decides: disabled beats pressed, and pressed beats highlighted. Dragging off while
    // held shows the normal colour.
    const Color tint = !_interactable ? disabledColor
                       : IsPressed()  ? pressedColor
                       : _inside      ? highlightedColor
                                      : normalColor;
    g->set_color(tint);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _inside = true;
    Tint();
}
void Selectable::OnPointerExit(PointerEventData&) {
    _inside = false;
    Tint();
}
void Selectable::OnPointerDown(PointerEventData&) {
    _down = true;
    Tint();
}
void Selectable::OnPointerUp(PointerEventData&) {
    _down = false;
    Tint();
}

void Button::OnPointerClick(PointerEventData&) {
    if (!interactable() || !isActiveAndEnabled()) return;
    const auto signal = onClick;  // a listener may replace it
    signal->Invoke();
}

}  // namespace Tessel
