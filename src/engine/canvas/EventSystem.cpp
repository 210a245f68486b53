/*
 * Turns each frame's touches into handler calls on scene objects. For every touch, Process casts
 * through the canvases, takes the front hit, settles enter and exit, and then acts on the phase:
 * press, move or release. What must last between frames, such as the pressed object, the drag
 * target and the click count, stays in one PointerEventData for each pointer id, and handlers
 * receive that same record.
 */
#include "engine/canvas/EventSystem.h"

#include <algorithm>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Graphic.h"
#include "engine/device/Input.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {
// Enabled systems, in the order they were enabled.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> systems;
    return systems;
}
}  // namespace

// Appends hits in the canvas's drawing order, back first, and leaves drawRank at -1. RaycastAll
// sets the rank and sorts. The depth is the index in the canvas's whole list, so it grows towards
// the front and may have gaps.
void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) {
    auto* canvas = sceneObject()->GetComponent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled()) return;
    const auto graphics = canvas->graphics();
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        Graphic* g = graphics[i];
        if (!g->raycastTarget || !g->isActiveAndEnabled() || !g->Raycast(screenPoint, canvas->eventCamera())) continue;
        results.push_back({g->sceneObject(), g, canvas->sortingLayerValue(), canvas->effectiveSortingOrder(),
                           static_cast<std::int32_t>(i)});
    }
}

// With A enabled and then B, B is current; disabling B makes A current again.
EventSystem* EventSystem::current() {
    return Systems().empty() ? nullptr : Systems().back();
}
void EventSystem::OnEnable() {
    Systems().push_back(this);
}
void EventSystem::OnDisable() {
    std::erase(Systems(), this);
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
    std::vector<RaycastResult> results;
    const auto drawn = Canvas::drawOrder();
    std::vector<const Canvas*> cast;
    for (GraphicRaycaster* r : Object::FindObjectsOfType<GraphicRaycaster>()) {
        if (!r->isActiveAndEnabled()) continue;
        // A canvas is cast once however many ray casters it has; one nested in another without
        // sorting of its own is drawn, and so cast, by its root.
        const auto* canvas = r->sceneObject()->GetComponent<Canvas>();
        if (!canvas || std::find(cast.begin(), cast.end(), canvas) != cast.end()) continue;
        if (!canvas->isRootCanvas() && !canvas->overrideSorting) continue;
        cast.push_back(canvas);
        // Raycast only appends, so everything from this index on belongs to this canvas and gets
        // its rank.
        const std::size_t first = results.size();
        r->Raycast(screenPoint, results);
        const auto at = std::find(drawn.begin(), drawn.end(), canvas);
        const auto rank = at == drawn.end() ? -1 : static_cast<std::int32_t>(at - drawn.begin());
        for (std::size_t i = first; i < results.size(); ++i) results[i].drawRank = rank;
    }
    // Front first, as drawn: a later canvas lies over an earlier one whatever their sorting.
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        // Depth counts within a canvas, so it decides only between equal ranks: rank 3 with depth
        // 0 lies before rank 1 with depth 9. Canvases that are not drawn, at -1, come last.
        if (a.drawRank != b.drawRank) return a.drawRank > b.drawRank;
        return a.depth > b.depth;
    });
    return results;
}

// Any negative id asks about all pointers. The answer is what the last Process left in
// pointerEnter; nothing is cast here.
bool EventSystem::IsPointerOverGameObject(std::int32_t pointerId) const {
    for (const auto& [id, p] : _pointers)
        if ((pointerId < 0 || id == pointerId) && p.pointerEnter) return true;
    return false;
}

void EventSystem::Update() {
    for (const Touch& t : Input::Instance().touches())
        Process(t.fingerId, t.position, static_cast<std::int32_t>(t.phase));
}

void EventSystem::Process(std::int32_t id, Vector2 position, std::int32_t phase) {
    // The entry outlives the touch, so lastPress and clickTime are still there when the same id
    // presses again. Adding other pointers to the map does not move it.
    PointerEventData& e = _pointers[id];
    e.pointerId = id;
    e.delta = position - e.position;
    e.position = position;
    const auto hits = RaycastAll(position);
    SceneObject* hit = hits.empty() ? nullptr : hits.front().sceneObject.Get();
    e.currentRaycast = hit;

    // Enter and exit follow the object under the pointer.
    if (e.pointerEnter.Get() != hit) {
        // The exit goes out while pointerEnter still names the old object. The comparison is
        // between hit objects, not handlers, so moving between two children of one button gives
        // the button an exit and then an enter.
        if (SceneObject* old = e.pointerEnter.Get())
            Execute<PointerExitHandler>(old, e, &PointerExitHandler::OnPointerExit);
        e.pointerEnter = hit;
        if (hit) Execute<PointerEnterHandler>(hit, e, &PointerEnterHandler::OnPointerEnter);
    }
    const auto touchPhase = static_cast<TouchPhase>(phase);
    if (touchPhase == TouchPhase::Began) {
        e.pressPosition = position;
        e.eligibleForClick = true;
        e.dragging = false;
        e.rawPointerPress = hit;
        // The press is counted before it is handed on, so that its handler sees a double press.
        SceneObject* pressed = hit ? FindHandler<PointerDownHandler>(hit) : nullptr;
        // An object that takes only clicks must still become pointerPress, or its release could
        // not count as a click.
        if (!pressed && hit) pressed = FindHandler<PointerClickHandler>(hit);
        const float now = Clock::Instance().unscaledTime();
        // Each press is timed from the one before: presses at 1.0, 1.2 and 1.4 seconds count 1, 2
        // and 3, and one at 1.8 starts again at 1.
        if (pressed && pressed == e.lastPress.Get() && now - e.clickTime < 0.3f)
            ++e.clickCount;
        else
            e.clickCount = 1;
        e.clickTime = now;
        e.pointerPress = e.lastPress = pressed;
        if (hit) Execute<PointerDownHandler>(hit, e, &PointerDownHandler::OnPointerDown);
        // Chosen once at the press, so a drag stays with its object after the pointer has left it.
        e.pointerDrag = hit ? FindHandler<DragHandler>(hit) : nullptr;
        return;
    }
    if (touchPhase == TouchPhase::Moved || touchPhase == TouchPhase::Stationary) {
        if (SceneObject* drag = e.pointerDrag.Get()) {
            // Measured from the press, not from the last frame: with a threshold of 10, a pointer
            // 6 across and 8 up from its press is exactly 10 away and begins the drag. That also
            // gives up the click; without a drag handler, moving does not.
            if (!e.dragging && (position - e.pressPosition).magnitude() >= static_cast<float>(pixelDragThreshold)) {
                e.dragging = true;
                e.eligibleForClick = false;
                Execute<BeginDragHandler>(drag, e, &BeginDragHandler::OnBeginDrag);
            }
            if (e.dragging && touchPhase == TouchPhase::Moved) Execute<DragHandler>(drag, e, &DragHandler::OnDrag);
        }
        return;
    }
    // Ended or cancelled.
    if (SceneObject* pressed = e.pointerPress.Get()) {
        Execute<PointerUpHandler>(pressed, e, &PointerUpHandler::OnPointerUp);
        // Releasing over another child of the pressed object still clicks, because the nearest
        // click handler above it is the same.
        if (e.eligibleForClick && hit && FindHandler<PointerClickHandler>(hit) == pressed)
            Execute<PointerClickHandler>(pressed, e, &PointerClickHandler::OnPointerClick);
    }
    // The state is cleared only below, so the end handler still finds dragging true and
    // pointerDrag set.
    if (e.dragging)
        if (SceneObject* drag = e.pointerDrag.Get()) Execute<EndDragHandler>(drag, e, &EndDragHandler::OnEndDrag);
    e.dragging = false;
    e.eligibleForClick = false;
    e.pointerPress = nullptr;
    e.pointerDrag = nullptr;
    // A finger that lifts leaves; the mouse stays where it is.
    if (id != 0 || !Input::Instance().simulateMouseWithTouches) {
        if (SceneObject* old = e.pointerEnter.Get())
            Execute<PointerExitHandler>(old, e, &PointerExitHandler::OnPointerExit);
        e.pointerEnter = nullptr;
    }
}

}  // namespace Tessel
