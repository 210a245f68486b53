/*
 * Turns the engine's virtual pointer handlers into calls on plain delegates that scripts and
 * widgets assign. Get finds or adds the listener on an object, the caller fills in the delegates
 * it wants, and each handler then passes its own delegate to Call, which skips an empty one. The
 * event data is dropped on the way, so a callback learns only which object was hit.
 */
#include "ui/UEventListener.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::UI {

UEventListener* UEventListener::Get(Tessel::SceneObject* go) {
    // The check comes before the first use of the pointer, and a bad object raises rather than
    // giving null.
    if (!Tessel::Object::IsAlive(go)) throw Tessel::ArgumentError("UEventListener.Get needs a live object");
    if (auto* listener = go->GetComponent<UEventListener>()) return listener;
    return go->AddComponent<UEventListener>();
}

void UEventListener::OnPointerEnter(Tessel::PointerEventData&) {
    Call(onEnter);
}
void UEventListener::OnPointerExit(Tessel::PointerEventData&) {
    Call(onExit);
}
void UEventListener::OnPointerDown(Tessel::PointerEventData&) {
    Call(onDown);
}
void UEventListener::OnPointerUp(Tessel::PointerEventData&) {
    Call(onUp);
}
void UEventListener::OnPointerClick(Tessel::PointerEventData&) {
    Call(onClick);
}

// The lambdas call the handlers virtually, so a subclass override also runs when a script calls
// them.
void DescribeUEventListener(Tessel::TypeRegistry& types) {
    using E = Tessel::PointerEventData&;
    Tessel::DescribeComponent<UEventListener>(types, "Vesk.VeskEngine.UI.UEventListener")
        .Base<Tessel::EventTrigger>()
        .Function<&UEventListener::Get>("Get")
        .Method<[](UEventListener& l, E e) { l.OnPointerEnter(e); }>("OnPointerEnter")
        .Method<[](UEventListener& l, E e) { l.OnPointerExit(e); }>("OnPointerExit")
        .Method<[](UEventListener& l, E e) { l.OnPointerDown(e); }>("OnPointerDown")
        .Method<[](UEventListener& l, E e) { l.OnPointerUp(e); }>("OnPointerUp")
        .Method<[](UEventListener& l, E e) { l.OnPointerClick(e); }>("OnPointerClick")
        .Field<&UEventListener::onClick>("onClick")
        .Field<&UEventListener::onDown>("onDown")
        .Field<&UEventListener::onEnter>("onEnter")
        .Field<&UEventListener::onExit>("onExit")
        .Field<&UEventListener::onUp>("onUp")
        .Field<&UEventListener::onSelect>("onSelect");
}

}  // namespace Vesk::VeskEngine::UI
