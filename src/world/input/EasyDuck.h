#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/canvas/EventSystem.h"
#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class SceneObject;
struct Touch;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

enum class DuckPhase : std::int32_t { Began = 0, Touch = 1, Wait = 2, Ended = 3 };

class Duck;

/// One tracked finger. Positions are screen pixels from the lower left, times unscaled seconds.
/// A slot that is free is Ended.
struct DuckFinger : std::enable_shared_from_this<DuckFinger> {
    Tessel::Vector2 startPosition;
    Tessel::Vector2 deltaPosition;  // since the previous frame; 0 at begin and end
    Tessel::Vector2 nowPosition;
    float startTime = 0;
    float deltaTime = 0;  // since this finger's previous update; 0 at begin and end
    float useTime = 0;    // since begin
    float nowTime = 0;    // of the last update
    DuckPhase phase = DuckPhase::Ended;
    bool onGUI = false;                     // began over the interface
    bool onDuck = false;                    // a touch widget owns it
    std::shared_ptr<Duck> thisDuck;         // that widget
    Tessel::Ref<Tessel::SceneObject> uiGO;  // the first interface object under it at begin
    std::int32_t touchIndex = 0;            // its slot, 0 to 9
};

using DuckEvent = Tessel::Delegate<void(std::shared_ptr<DuckFinger>)>;

/// A touch widget: offered each finger that begins off the interface, in registration order; the
/// first that accepts owns it until it ends, and hears of it alone.
class Duck : public std::enable_shared_from_this<Duck> {
public:
    virtual ~Duck() = default;
    virtual bool Contains(Tessel::Vector2 screenPoint) = 0;
    /// Once a frame, after the fingers.
    virtual void Update() = 0;
    virtual bool CanDuck(const DuckFinger& finger) = 0;
    virtual void OnStart(const DuckFinger& finger) = 0;
    virtual void OnTouch(const DuckFinger& finger) = 0;
    virtual void OnEnd(const DuckFinger& finger) = 0;
};

/// Turns the frame's touches into up to ten fingers (finger ids 0 to 9; others are ignored). A new
/// finger that begins over an interface element (one not on an ignored layer) is the interface's;
/// any other is offered to the touch widgets. A finger goes to its widget, or else to the three
/// global events. The Duck module calls Update once a frame. Main thread only.
class EasyDuck : public std::enable_shared_from_this<EasyDuck> {
public:
    /// Made on first use and kept for the whole run.
    static const std::shared_ptr<EasyDuck>& Instance();

    static constexpr std::int32_t maxFingerNum = 10;

    /// Reads this frame's touches, then updates every registered widget.
    void Update();
    std::int32_t Count() const { return count; }
    std::int32_t IgnoreLayer() const { return ignorelayer; }
    void set_IgnoreLayer(std::int32_t mask) { ignorelayer = mask; }

    /// Appends; a widget added twice is updated twice.
    void AddDuck(std::shared_ptr<Duck> duck);
    /// Removes the first occurrence.
    void RemoveDuck(const std::shared_ptr<Duck>& duck);

    void AddOnStart(DuckEvent cb) { onFingerStart.Add(std::move(cb)); }
    void RemoveOnStart(const DuckEvent& cb) { onFingerStart.Remove(cb); }
    void AddOnTouch(DuckEvent cb) { onFingerTouch.Add(std::move(cb)); }
    void RemoveOnTouch(const DuckEvent& cb) { onFingerTouch.Remove(cb); }
    void AddOnEnd(DuckEvent cb) { onFingerEnd.Add(std::move(cb)); }
    void RemoveOnEnd(const DuckEvent& cb) { onFingerEnd.Remove(cb); }

    Tessel::Multicast<void(std::shared_ptr<DuckFinger>)> onFingerStart, onFingerTouch, onFingerEnd;

    /// The finger slots; for tests and tools.
    const std::array<std::shared_ptr<DuckFinger>, maxFingerNum>& fingers() const { return touches; }

private:
    friend void DescribeEasyDuck(Tessel::TypeRegistry& types);
    EasyDuck();

    void UpdateTouch();
    void UpdateFinger(const Tessel::Touch& touch);
    void Begin(DuckFinger& finger, Tessel::Vector2 position);
    void End(DuckFinger& finger);
    bool IsOverDuck(DuckFinger& finger);
    bool IsScreenPositionOverUI(Tessel::Vector2 position);
    Tessel::SceneObject* GetFirstUIElementFromCache() const;
    bool Ignored(const Tessel::SceneObject* o) const;

    std::int32_t count = 0;
    std::array<std::shared_ptr<DuckFinger>, maxFingerNum> touches;
    std::vector<Tessel::RaycastResult> uiRaycastResultCache;
    std::int32_t ignorelayer = 1 << 2;  // "Ignore Raycast"
    std::vector<std::shared_ptr<Duck>> duckList;
};

void DescribeEasyDuck(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
