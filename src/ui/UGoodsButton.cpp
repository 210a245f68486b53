/*
 * Turns the engine's pointer events into click, double-click and drag callbacks. The first click
 * starts a routine that waits 0.2 s and then reads how many clicks have arrived; further clicks
 * during the wait only raise the count. The three drag handlers each store a copy of the event
 * they were given, so that a loss of focus in mid-drag can end the drag with the last one.
 */
#include "ui/UGoodsButton.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::UI {

void UGoodsButton::OnApplicationFocus(bool focus) {
    if (!focus && isDraging && curEventData) {
        // OnEndDrag replaces curEventData and reads its argument again afterwards. A local copy
        // keeps that argument alive; a reference into curEventData could dangle by then.
        Tessel::PointerEventData last = *curEventData;
        OnEndDrag(last);
    }
}

void UGoodsButton::OnBeginDrag(Tessel::PointerEventData& e) {
    isDraging = true;
    curEventData = std::make_shared<Tessel::PointerEventData>(e);
    if (onBeginDrag) onBeginDrag(e.position);
}

void UGoodsButton::OnDrag(Tessel::PointerEventData& e) {
    curEventData = std::make_shared<Tessel::PointerEventData>(e);
    if (onDrag) onDrag(e.position);
}

void UGoodsButton::OnEndDrag(Tessel::PointerEventData& e) {
    isDraging = false;
    curEventData = std::make_shared<Tessel::PointerEventData>(e);
    if (onEndDrag) onEndDrag(e.position);
}

void UGoodsButton::OnPointerClick(Tessel::PointerEventData&) {
    // Only the step from 0 to 1 starts a routine: three quick clicks count 1, 2, 3 and end in one
    // double click.
    if (++intClickCount == 1) StartRoutine(TryOnClick());
}

Tessel::Routine UGoodsButton::TryOnClick() {
    // The engine stops the routine when the slot is hidden or destroyed: the count goes back to 0
    // with it, or the next click would never start the routine again.
    struct ResetCount {
        Tessel::Ref<UGoodsButton> button;
        ~ResetCount() {
            if (button) button->intClickCount = 0;
        }
    };
    // Lives in the routine's frame, so the count goes back to 0 after the callback on a normal end
    // as well.
    const ResetCount reset{Tessel::Ref<UGoodsButton>(this)};
    co_await Tessel::Seconds(0.2f);
    if (intClickCount > 1) {
        if (onDoubleClick) onDoubleClick();
    } else if (onClick) {
        onClick();
    }
}

void DescribeUGoodsButton(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<UGoodsButton>(types, "Vesk.VeskEngine.UI.UGoodsButton")
        .Base<Tessel::Component>()
        .Method<&UGoodsButton::OnApplicationFocus>("OnApplicationFocus")
        .Method<[](UGoodsButton& b, Tessel::PointerEventData& e) { b.OnBeginDrag(e); }>("OnBeginDrag")
        .Method<[](UGoodsButton& b, Tessel::PointerEventData& e) { b.OnDrag(e); }>("OnDrag")
        .Method<[](UGoodsButton& b, Tessel::PointerEventData& e) { b.OnEndDrag(e); }>("OnEndDrag")
        .Method<[](UGoodsButton& b, Tessel::PointerEventData& e) { b.OnPointerClick(e); }>("OnPointerClick")
        .Field<&UGoodsButton::onClick>("onClick")
        .Field<&UGoodsButton::onDoubleClick>("onDoubleClick")
        .Field<&UGoodsButton::onBeginDrag>("onBeginDrag")
        .Field<&UGoodsButton::onDrag>("onDrag")
        .Field<&UGoodsButton::onEndDrag>("onEndDrag")
        .Field<&UGoodsButton::intClickCount>("intClickCount", Tessel::Publish::No)
        .Field<&UGoodsButton::isDraging>("isDraging", Tessel::Publish::No);
}

}  // namespace Vesk::VeskEngine::UI
