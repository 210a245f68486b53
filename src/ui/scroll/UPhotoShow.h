#pragma once

#include "engine/canvas/EventSystem.h"
#include "engine/foundation/Maths.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

namespace Tessel {
class RectTransform;
class ScrollRect;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// A display strip (the child "ViewPoint/Content") that pans back and forth along one axis by
/// itself, resting at each end, and that the player may drag; let go, it glides back to where it
/// was before the first drag of the series and starts its sweep over. The sweep length is the
/// minimum size of the layout element on the strip's first child less this rectangle's size.
/// Times are unscaled seconds. Main thread only.
class UPhotoShow : public Tessel::Component,
                   public Tessel::BeginDragHandler,
                   public Tessel::DragHandler,
                   public Tessel::EndDragHandler {
public:
    /// The interface's camera, for pointer positions; none for a canvas drawn straight on the screen.
    Tessel::Ref<Tessel::Camera> uiCamera;
    bool vertical = true;
    float MoveOnceTime = 10;
    float WaitMoveTime = 3;
    float PressedWaitTime = 0.3f;

    /// Stops all movement; resuming does not count the paused time.
    void Pause(bool active);
    void SetCamera(Tessel::Camera* camera) { uiCamera = camera; }

    void OnBeginDrag(Tessel::PointerEventData& e) override;
    void OnDrag(Tessel::PointerEventData& e) override;
    void OnEndDrag(Tessel::PointerEventData& e) override;
    void Start() override;
    void Update() override;

    Tessel::RectTransform* strip() const { return content.Get(); }
    float sweepLength() const { return moveLength; }
    bool resting() const { return moveWait; }

private:
    Tessel::Vector2 PointerLocal(const Tessel::PointerEventData& e) const;
    void Sweep(float q);
    void MoveBack(float q);
    void SetAxis(float v);

    Tessel::Ref<Tessel::RectTransform> content;
    bool pressed = false;
    bool pressedFree = false;
    bool movingDirection = false;
    bool moveWait = false;
    Tessel::Vector3 startDragInitPos, startDragInit2Pos, endDragPos;
    Tessel::Vector2 startDragPos;
    float moveLength = 0;
    float lastTime = 0;
    float deltaTime = 0;
    float totalTimeMoving = 0;
    float totalTimePressedFree = 0;
    float totalTimeMoveWait = 0;
    bool pause = false;
    Tessel::Ref<Tessel::ScrollRect> scrollRect;
    Tessel::Ref<Tessel::RectTransform> selfTran;
};

void DescribeUPhotoShow(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
