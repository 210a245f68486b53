#pragma once

#include <cstdint>

#include "engine/canvas/EventSystem.h"
#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {
class RectTransform;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// A list that follows the finger along one axis while dragged and, when let go fast enough,
/// glides on: a short linear start, then a logarithmic slow-down whose end is snapped to an item
/// boundary and kept inside the scroll range. The view is this component's rectangle; offsets
/// grow forward (content moving up, or left). SetContent must run before anything else.
/// Glide times are in "time units": unscaled seconds times initTimeRate. Main thread only.
class USmoothScrollView : public Tessel::Component,
                          public Tessel::BeginDragHandler,
                          public Tessel::DragHandler,
                          public Tessel::EndDragHandler {
public:
    bool vertical = true;
    Tessel::Ref<Tessel::RectTransform> content;
    float distRate = 50;
    float rateRate = 50;
    float initTimeRate = 60;
    float timeRate = 7;
    float accTime = 0.05f;
    float logB = 2;
    float a = 2;
    float c = 1.5f;

    /// Puts the content's anchors and pivot at the top left and takes the item size from the
    /// preferred size of the layout element on its first child.
    void SetContent(Tessel::RectTransform* ctn);
    /// The 1-based item at the start of the view.
    std::int32_t GetIndex() const;
    /// Jumps to an item at once, without limits.
    void SetIndex(std::int32_t index);
    /// Starts a glide from `startPos` with a release speed (finger travel per drag time unit);
    /// below 5 either way nothing starts, beyond 30 it counts as 30.
    void StartScroll(float startPos, float rate);

    void OnBeginDrag(Tessel::PointerEventData& e) override;
    void OnDrag(Tessel::PointerEventData& e) override;
    void OnEndDrag(Tessel::PointerEventData& e) override;
    void Update() override;

    float offset() const;
    bool finished() const { return mFinished; }
    float finalPos() const { return mFinalPos; }
    float duration() const { return mDuration; }
    float itemSize() const { return _itemSize; }

private:
    float Axis(Tessel::Vector3 p) const { return vertical ? p.y : p.x; }
    void SetOffset(float o);
    /// Largest offset: content length less view length along the axis.
    float Range() const;
    float Curve(double t) const;
    /// A pointer's screen point in the space of the content's parent.
    Tessel::Vector2 PointerAt(Tessel::Vector2 screen) const;

    float contentInitPos = 0;
    float _itemSize = 0;
    bool pressed = false;
    bool movingDirection = true;
    bool mFinished = true;
    float mDuration = 0;
    float mStartTime = 0;
    Tessel::Vector3 startDragInitPos;
    Tessel::Vector2 startDragPos;
    float mBeginDragTime = 0;
    float mDragTime = 0;
    float mStartPos = 0;
    float mFinalPos = 0;
    float mDeltaPos = 0;
    float mCurPos = 0;
    float b = 0;
    float s = 0;
};

void DescribeUSmoothScrollView(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
