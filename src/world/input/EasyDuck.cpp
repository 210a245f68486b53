/*
 * Turns the input device's touches into finger records once a frame and hands each finger either
 * to the one widget that claimed it or to the shared start, touch and end events. Update refreshes
 * the fingers before the widgets, so a widget's own update already sees this frame's touches.
 * UpdateTouch marks busy slots, UpdateFinger moves the reported ones on, and slots left marked are
 * ended. The owner is chosen once, in Begin, and stays in the slot's thisDuck until that slot
 * begins again.
 */
#include "world/input/EasyDuck.h"

#include <algorithm>

#include "engine/device/Input.h"
#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"

using namespace Tessel;

namespace Vesk::VeskEngine::Game {

namespace {

float Now() {
    return Clock::Instance().unscaledTime();
}

}  // namespace

// The constructor is private, so make_shared could not reach it; hence the plain new.
const std::shared_ptr<EasyDuck>& EasyDuck::Instance() {
    static const std::shared_ptr<EasyDuck> instance(new EasyDuck());
    return instance;
}

EasyDuck::EasyDuck() {
    for (std::int32_t i = 0; i < maxFingerNum; ++i) {
        touches[static_cast<std::size_t>(i)] = std::make_shared<DuckFinger>();
        touches[static_cast<std::size_t>(i)]->touchIndex = i;
    }
}

void EasyDuck::AddDuck(std::shared_ptr<Duck> duck) {
    if (!duck) throw ArgumentError("EasyDuck.AddDuck needs a touch widget");
    duckList.push_back(std::move(duck));
}

// Fingers the widget already owns are not taken away: their slots keep thisDuck, so it goes on
// receiving OnTouch and the final OnEnd.
void EasyDuck::RemoveDuck(const std::shared_ptr<Duck>& duck) {
    if (auto it = std::find(duckList.begin(), duckList.end(), duck); it != duckList.end()) duckList.erase(it);
}

void EasyDuck::Update() {
    count = Input::Instance().touchCount();
    UpdateTouch();
    // A widget may add, remove or dispose widgets from its update.
    const std::vector<std::shared_ptr<Duck>> ducks = duckList;
    // The live list is checked again because an earlier widget may have removed this one. A widget
    // added during the loop is not in the copy and waits for the next frame.
    for (const auto& duck : ducks)
        if (std::find(duckList.begin(), duckList.end(), duck) != duckList.end()) duck->Update();
}

void EasyDuck::UpdateTouch() {
    // Wait means "not heard of yet this frame". If slot 3 was Touch and the frame holds no touch
    // with id 3, it is still Wait after the loop below and is ended there, so a finger that
    // vanishes without an end phase does not stay busy.
    for (const auto& f : touches)
        if (f->phase != DuckPhase::Ended) f->phase = DuckPhase::Wait;
    // A copy: a callback may queue input or read the touches meanwhile.
    const std::vector<Touch> frame = Input::Instance().touches();
    for (const Touch& touch : frame) UpdateFinger(touch);
    for (const auto& f : touches)
        if (f->phase == DuckPhase::Wait) End(*f);
}

void EasyDuck::UpdateFinger(const Touch& touch) {
    if (touch.fingerId < 0 || touch.fingerId >= maxFingerNum) return;
    DuckFinger& f = *touches[static_cast<std::size_t>(touch.fingerId)];
    const bool over = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    // A free slot begins on any phase that is not an end, so a finger first seen as Moved or
    // Stationary still starts. One first seen already over is dropped without events.
    if (f.phase == DuckPhase::Ended) {
        if (!over) Begin(f, touch.position);
        return;
    }
    if (touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary) {
        f.phase = DuckPhase::Touch;
        // The differences must be taken before nowPosition and nowTime are overwritten. A finger
        // begun at time 10.00 and updated at 10.02 and 10.05 has deltaTime 0.03 and useTime 0.05
        // at the second update.
        f.deltaPosition = touch.position - f.nowPosition;
        f.nowPosition = touch.position;
        const float t = Now();
        f.deltaTime = t - f.nowTime;
        f.nowTime = t;
        f.useTime = t - f.startTime;
        auto keep = f.shared_from_this();
        if (f.onDuck && f.thisDuck)
            f.thisDuck->OnTouch(f);
        else
            onFingerTouch(keep);
        return;
    }
    // Reached by a busy slot whose touch ended, was cancelled or began anew. In the last case the
    // old owner gets its end before the new start is sent.
    End(f);
    // The same id began again without an end in between.
    if (touch.phase == TouchPhase::Began) Begin(f, touch.position);
}

void EasyDuck::Begin(DuckFinger& f, Vector2 position) {
    f.phase = DuckPhase::Began;
    f.startPosition = f.nowPosition = position;
    f.deltaPosition = {};
    f.startTime = f.nowTime = Now();
    f.deltaTime = f.useTime = 0;
    // This call fills the raycast cache that the next line reads, so the two must stay in this
    // order.
    f.onGUI = IsScreenPositionOverUI(f.nowPosition);
    f.uiGO = GetFirstUIElementFromCache();
    f.thisDuck = nullptr;
    // A finger over the interface is not offered to widgets, but it still reaches the shared
    // events; listeners can tell it by onGUI.
    f.onDuck = f.onGUI ? false : IsOverDuck(f);
    auto keep = f.shared_from_this();
    if (f.onDuck && f.thisDuck)
        f.thisDuck->OnStart(f);
    else
        onFingerStart(keep);
}

// nowPosition, nowTime and useTime keep the values of the last update, since the lifting touch's
// own position is not read. The phase is set first, so the callback already sees the slot as
// Ended.
void EasyDuck::End(DuckFinger& f) {
    f.phase = DuckPhase::Ended;
    f.deltaPosition = {};
    f.deltaTime = 0;
    auto keep = f.shared_from_this();
    if (f.onDuck && f.thisDuck)
        f.thisDuck->OnEnd(f);
    else
        onFingerEnd(keep);
}

bool EasyDuck::IsOverDuck(DuckFinger& f) {
    const std::vector<std::shared_ptr<Duck>> ducks = duckList;
    for (const auto& duck : ducks) {
        if (duck->CanDuck(f)) {
            f.thisDuck = duck;
            return true;
        }
    }
    return false;
}

bool EasyDuck::Ignored(const SceneObject* o) const {
    // The mask has one bit per layer, so layers must lie in 0 to 31. With the default mask 4,
    // layer 2 gives 4 & 4, not zero, and is ignored; layer 5 gives 4 & 32, zero, and counts as
    // interface.
    return !o || (static_cast<std::uint32_t>(ignorelayer) & (1u << static_cast<std::uint32_t>(o->layer()))) != 0;
}

bool EasyDuck::IsScreenPositionOverUI(Vector2 position) {
    uiRaycastResultCache.clear();
    const EventSystem* system = EventSystem::current();
    if (!system) return false;
    uiRaycastResultCache = system->RaycastAll(position);
    return GetFirstUIElementFromCache() != nullptr;
}

SceneObject* EasyDuck::GetFirstUIElementFromCache() const {
    for (const RaycastResult& hit : uiRaycastResultCache)
        if (SceneObject* o = hit.sceneObject.Get(); o && !Ignored(o)) return o;
    return nullptr;
}

namespace {

/// The multicast as one delegate: none when empty, the one listener, or a call of them all.
DuckEvent AsDelegate(const Multicast<void(std::shared_ptr<DuckFinger>)>& event) {
    // A lone listener is returned as it is, not wrapped. With several, the lambda holds a copy of
    // the list, so listeners added later are not called through it.
    if (event.empty()) return {};
    if (event.size() == 1) return event.items().front();
    return DuckEvent::FromLambda([listeners = event](std::shared_ptr<DuckFinger> f) { listeners(std::move(f)); });
}

// Assigning the property drops every earlier listener, including those added through AddOnStart
// and its siblings.
void Replace(Multicast<void(std::shared_ptr<DuckFinger>)>& event, DuckEvent listener) {
    event.Clear();
    event.Add(std::move(listener));
}

}  // namespace

void DescribeEasyDuck(TypeRegistry& types) {
    types.Enum<DuckPhase>("Vesk.VeskEngine.Game.DuckPhase")
        .Value("Began", DuckPhase::Began)
        .Value("Touch", DuckPhase::Touch)
        .Value("Wait", DuckPhase::Wait)
        .Value("Ended", DuckPhase::Ended);
    using F = DuckFinger;
    types.Class<F>("Vesk.VeskEngine.Game.DuckFinger")
        .Constructor<>()
        .Field<&F::startPosition>("startPosition")
        .Field<&F::deltaPosition>("deltaPosition")
        .Field<&F::nowPosition>("nowPosition")
        .Field<&F::startTime>("startTime")
        .Field<&F::deltaTime>("deltaTime")
        .Field<&F::useTime>("useTime")
        .Field<&F::nowTime>("nowTime")
        .Field<&F::phase>("phase")
        .Field<&F::onGUI>("onGUI")
        .Field<&F::onDuck>("onDuck")
        .Field<&F::thisDuck>("thisDuck")
        .Field<&F::uiGO>("uiGO")
        .Field<&F::touchIndex>("touchIndex");
    using D = Duck;
    types.Class<D>("Vesk.VeskEngine.Game.Duck")
        .Method<&D::Contains>("Contains")
        .Method<&D::Update>("Update")
        .Method<&D::CanDuck>("CanDuck")
        .Method<&D::OnStart>("OnStart")
        .Method<&D::OnTouch>("OnTouch")
        .Method<&D::OnEnd>("OnEnd");
    using E = EasyDuck;
    types.Class<E>("Vesk.VeskEngine.Game.EasyDuck")
        .StaticProperty<&E::Instance>("Instance")
        .Property<&E::Count>("Count")
        .Property<&E::IgnoreLayer, &E::set_IgnoreLayer>("IgnoreLayer")
        .Property<[](const E& e) { return AsDelegate(e.onFingerStart); },
                  [](E& e, DuckEvent d) { Replace(e.onFingerStart, std::move(d)); }>("onFingerStart")
        .Property<[](const E& e) { return AsDelegate(e.onFingerTouch); },
                  [](E& e, DuckEvent d) { Replace(e.onFingerTouch, std::move(d)); }>("onFingerTouch")
        .Property<[](const E& e) { return AsDelegate(e.onFingerEnd); },
                  [](E& e, DuckEvent d) { Replace(e.onFingerEnd, std::move(d)); }>("onFingerEnd")
        .Method<&E::Update>("Update")
        .Method<&E::AddDuck>("AddDuck")
        .Method<&E::RemoveDuck>("RemoveDuck")
        .Method<&E::AddOnStart>("AddOnStart")
        .Method<&E::RemoveOnStart>("RemoveOnStart")
        .Method<&E::AddOnTouch>("AddOnTouch")
        .Method<&E::RemoveOnTouch>("RemoveOnTouch")
        .Method<&E::AddOnEnd>("AddOnEnd")
        .Method<&E::RemoveOnEnd>("RemoveOnEnd");
}

}  // namespace Vesk::VeskEngine::Game
