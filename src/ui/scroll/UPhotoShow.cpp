/*
 * Moves a strip through a small state machine that Update steps once a frame: held by a pointer,
 * gliding back after a release, sweeping, or resting at an end. Start measures the sweep length,
 * the drag handlers switch the held and released flags, and MoveBack hands control back to the
 * sweep. Each phase has its own elapsed time, fed from one frame difference, so a phase is
 * restarted by setting its total to 0.
 */
#include "ui/scroll/UPhotoShow.h"

#include <cmath>

#include "base/VLogger.h"
#include "engine/canvas/Layout.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Widgets.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::UI {

namespace {

float Now() {
    return Tessel::Clock::Instance().unscaledTime();
}

}  // namespace

void UPhotoShow::Start() {
    scrollRect = sceneObject()->GetComponent<Tessel::ScrollRect>();
    selfTran = dynamic_cast<Tessel::RectTransform*>(transform());
    content = dynamic_cast<Tessel::RectTransform*>(transform()->Find("ViewPoint/Content"));
    if (!content) return;
    content->set_anchorMin({0, 1});
    content->set_anchorMax({1, 1});
    content->set_pivot({0, 1});
    // With a minimum height of 1500 on the first child and an own height of 600, the sweep covers
    // 900. Without a layout element it stays 0.
    moveLength = 0;
    if (content->childCount() > 0)
        if (auto* element = content->GetChild(0)->sceneObject()->GetComponent<Tessel::LayoutElement>()) {
            const float own = selfTran ? (vertical ? selfTran->sizeDelta().y : selfTran->sizeDelta().x) : 0.0f;
            moveLength = (vertical ? element->minHeight : element->minWidth) - own;
        }
    content->set_localPosition({0, 0, 0});
}

void UPhotoShow::SetAxis(float v) {
    Tessel::Vector3 p = content->localPosition();
    (vertical ? p.y : p.x) = v;
    content->set_localPosition(p);
}

// q is the share of MoveOnceTime that has passed. With a length of 900 and q at 0.4, the strip is
// at 360 on the way out and at 540 on the way back.
void UPhotoShow::Sweep(float q) {
    q = std::min(q, 1.0f);
    if (!movingDirection) q = 1 - q;
    SetAxis(moveLength * q);
    // Tested after the reversal, so either value may mark the end of a sweep, depending on the
    // direction.
    if (q >= 1 || q <= 0) {
        moveWait = true;
        totalTimeMoveWait = 0;
        movingDirection = !movingDirection;
    }
}

// Lands exactly on the stored position at the end. The direction is kept, and a rest that the drag
// interrupted goes on from where it was.
void UPhotoShow::MoveBack(float q) {
    if (q >= 1) {
        content->set_localPosition(startDragInit2Pos);
        totalTimeMoving = 0;
        pressedFree = false;
        return;
    }
    const float from = vertical ? endDragPos.y : endDragPos.x;
    const float to = vertical ? startDragInit2Pos.y : startDragInit2Pos.x;
    SetAxis(from + (to - from) * q);
}

void UPhotoShow::Update() {
    if (pause) return;
    const float now = Now();
    deltaTime = now - lastTime;
    // Updated even while the strip is held, so the time of a drag does not enter the first step
    // after release.
    lastTime = now;
    if (pressed || !content) return;
    if (pressedFree) {
        totalTimePressedFree += deltaTime;
        MoveBack(totalTimePressedFree / PressedWaitTime);
    } else if (!moveWait) {
        totalTimeMoving += deltaTime;
        Sweep(totalTimeMoving / MoveOnceTime);
    } else {
        totalTimeMoveWait += deltaTime;
        if (totalTimeMoveWait >= WaitMoveTime) {
            totalTimeMoving = 0;
            moveWait = false;
        }
    }
}

// Measured in this object's own rectangle, which does not move with the strip; otherwise dragging
// would shift the reference point of the drag itself.
Tessel::Vector2 UPhotoShow::PointerLocal(const Tessel::PointerEventData& e) const {
    Base::VLogger::Assert(static_cast<bool>(uiCamera), "not set uiCamera!");
    if (!selfTran) return {};
    return selfTran->ScreenPointToLocalPoint(e.position, uiCamera.Get()).value_or(Tessel::Vector2{});
}

void UPhotoShow::OnBeginDrag(Tessel::PointerEventData& e) {
    // Leaves OnDrag as the one that moves the strip during the drag.
    if (scrollRect) scrollRect->set_enabled(false);
    pressed = true;
    startDragPos = PointerLocal(e);
    if (!content) return;
    // Two positions are kept: this one is the base for the current drag, the other is where
    // MoveBack ends. Grabbed again at 430 during a return to 360, the strip is dragged from 430
    // and still returns to 360.
    startDragInitPos = content->localPosition();
    // A drag during the glide back keeps the first return position.
    if (!pressedFree) startDragInit2Pos = startDragInitPos;
}

void UPhotoShow::OnDrag(Tessel::PointerEventData& e) {
    if (!content) return;
    const Tessel::Vector2 at = PointerLocal(e);
    const float moved = vertical ? at.y - startDragPos.y : at.x - startDragPos.x;
    // Computed from the start of the drag each time, so the fractions cut off do not add up.
    Tessel::Vector3 p = startDragInitPos;
    (vertical ? p.y : p.x) += std::trunc(moved);  // whole units of movement
    content->set_localPosition(p);
}

void UPhotoShow::OnEndDrag(Tessel::PointerEventData& /*e*/) {
    pressed = false;
    pressedFree = true;
    totalTimePressedFree = 0;
    if (content) endDragPos = content->localPosition();
}

void UPhotoShow::Pause(bool active) {
    pause = active;
    // Update returns before reading the clock while paused, so the old time would otherwise count
    // as one long frame.
    if (!active) lastTime = Now();
}

void DescribeUPhotoShow(Tessel::TypeRegistry& types) {
    using P = UPhotoShow;
    Tessel::DescribeComponent<P>(types, "Vesk.VeskEngine.UI.UPhotoShow")
        .Base<Tessel::Component>()
        .Method<&P::Pause>("Pause")
        .Method<&P::SetCamera>("SetCamera")
        .Field<&P::uiCamera>("uiCamera")
        .Field<&P::vertical>("vertical")
        .Field<&P::MoveOnceTime>("MoveOnceTime", Tessel::Publish::No)
        .Field<&P::WaitMoveTime>("WaitMoveTime", Tessel::Publish::No)
        .Field<&P::PressedWaitTime>("PressedWaitTime", Tessel::Publish::No);
}

}  // namespace Vesk::VeskEngine::UI
