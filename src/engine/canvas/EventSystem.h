#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

class Graphic;

/// What one pointer is doing, handed to every handler. Objects are the ones the handlers sit on.
struct PointerEventData {
    std::int32_t pointerId = 0;
    Vector2 position, delta, pressPosition;
    Ref<SceneObject> pointerEnter, pointerPress, rawPointerPress, pointerDrag, currentRaycast;
    /// The object the last press went to, kept after release: a press on it again soon after
    /// counts on from its clickCount.
    Ref<SceneObject> lastPress;
    std::int32_t clickCount = 0;
    float clickTime = 0;
    bool dragging = false, eligibleForClick = false;
};

// Components that react to a pointer implement these; the event goes to the first object from the
// one hit upwards that has a handler for it.
struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

/// One hit of a ray cast, front first.
struct RaycastResult {
    Ref<SceneObject> sceneObject;
    Graphic* graphic = nullptr;
    std::int32_t sortingLayer = 0, sortingOrder = 0, depth = 0;
    /// The place of the hit's canvas in the frame's drawing order (higher is on top); -1 when
    /// the canvas is not drawn on the screen.
    std::int32_t drawRank = -1;
};

/// Finds the graphics of its canvas under a screen point (ray-cast targets only, each filter
/// agreeing), front first. Every canvas gets one when it wakes, unless its object has one already;
/// switching it off takes the canvas out of pointer hits. The graphics of a canvas nested without
/// sorting of its own are its root's to find.
class GraphicRaycaster : public Component {
public:
    void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results);
};

/// Turns the frame's touches into pointer events on interface objects: enter, down, up, click,
/// begin drag, drag, end drag and exit. The mouse is finger 0. The last enabled one is current.
/// Main thread only.
class EventSystem : public Component {
public:
    static EventSystem* current();
    /// Pixels a pointer moves before a drag begins.
    std::int32_t pixelDragThreshold = 10;

    /// Every hit of every ray caster at a screen point, front first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;
    bool IsPointerOverGameObject(std::int32_t pointerId = -1) const;

    /// Sends an event from `target` upwards to the first handler; returns the object it reached.
    template <class Handler>
    static SceneObject* Execute(SceneObject* target, PointerEventData& e, void (Handler::*method)(PointerEventData&));
    template <class Handler>
    static SceneObject* FindHandler(SceneObject* target);

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Process(std::int32_t id, Vector2 position, std::int32_t phase);
    std::map<std::int32_t, PointerEventData> _pointers;
};

template <class Handler>
SceneObject* EventSystem::FindHandler(SceneObject* target) {
    for (SceneObject* o = target; o; o = o->transform()->parent() ? o->transform()->parent()->sceneObject() : nullptr)
        for (Component* c : o->components())
            if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c)) return o;
    return nullptr;
}

template <class Handler>
SceneObject* EventSystem::Execute(SceneObject* target, PointerEventData& e,
                                  void (Handler::*method)(PointerEventData&)) {
    SceneObject* at = FindHandler<Handler>(target);
    if (!at) return nullptr;
    const auto components = at->components();
    for (Component* c : components)
        if (Object::IsAlive(c) && c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<Handler*>(c)) (h->*method)(e);
    return at;
}

/// Calls back for pointer events, from scripts: each callback receives the event.
class EventTrigger : public Component,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler {
public:
    using Callback = Delegate<void(std::shared_ptr<PointerEventData>)>;
    Callback onEnter, onExit, onDown, onUp, onClick, onBeginDrag, onDrag, onEndDrag;

    void OnPointerEnter(PointerEventData& e) override { Call(onEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Call(onExit, e); }
    void OnPointerDown(PointerEventData& e) override { Call(onDown, e); }
    void OnPointerUp(PointerEventData& e) override { Call(onUp, e); }
    void OnPointerClick(PointerEventData& e) override { Call(onClick, e); }
    void OnBeginDrag(PointerEventData& e) override { Call(onBeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Call(onDrag, e); }
    void OnEndDrag(PointerEventData& e) override { Call(onEndDrag, e); }

private:
    static void Call(const Callback& c, const PointerEventData& e) {
        if (c) c(std::make_shared<PointerEventData>(e));
    }
};

}  // namespace Tessel
