#pragma once

#include <memory>

#include "engine/canvas/EventSystem.h"
#include "engine/foundation/Delegate.h"
#include "engine/scene/Routine.h"

namespace Vesk::VeskEngine::UI {

/// An item slot: clicks within 0.2 s of the first make a double click, else one click; drags report
/// the pointer's screen position. Losing focus in a drag ends it at the last known position.
class UGoodsButton : public Tessel::Component,
                     public Tessel::PointerClickHandler,
                     public Tessel::BeginDragHandler,
                     public Tessel::DragHandler,
                     public Tessel::EndDragHandler {
public:
    using Callback = Tessel::Delegate<void()>;
    using PositionCallback = Tessel::Delegate<void(Tessel::Vector2)>;

    Callback onClick, onDoubleClick;
    PositionCallback onBeginDrag, onDrag, onEndDrag;
    std::int32_t intClickCount = 0;
    bool isDraging = false;
    std::shared_ptr<Tessel::PointerEventData> curEventData;

    void OnApplicationFocus(bool focus) override;
    void OnBeginDrag(Tessel::PointerEventData& e) override;
    void OnDrag(Tessel::PointerEventData& e) override;
    void OnEndDrag(Tessel::PointerEventData& e) override;
    void OnPointerClick(Tessel::PointerEventData& e) override;

private:
    Tessel::Routine TryOnClick();
};

}  // namespace Vesk::VeskEngine::UI
