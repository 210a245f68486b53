#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"

namespace Tessel {
class TypeRegistry;
}

namespace MMO::SC {
class Zealot;
}

namespace MMO::SC::Flag {

/// Walks an avatar view at a constant speed to a point or along a list of points, turning it to
/// face each leg and blending its animation between idle (0) and run (1) over 0.25 s, or slides it
/// to a point in a given time without turning or animating. Driven by the view's Update with
/// the frame time Lua passes it; pooled by the view manager. The view is held weakly: the view owns
/// its driver. A callback is cleared before it is called, so it may start the next movement.
/// Main thread only.
class MoveFlag : public std::enable_shared_from_this<MoveFlag> {
public:
    using Callback = Tessel::Delegate<void()>;

    /// Binds the view; not walking, not sliding; speed 5 (units per second).
    std::shared_ptr<MoveFlag> SetInfo(const std::shared_ptr<Zealot>& scv);

    bool shift() const { return _shift; }
    /// Set up and not given back yet.
    bool live() const { return _live; }
    /// Walking to a point or along a list.
    bool moving() const { return _move || _moveList; }
    /// Whether Update has anything to do: a walk or a slide runs.
    bool busy() const { return _move || _moveList || _shift; }
    float speed() const { return _speed; }
    void ChangeSpeed(float speed) { _speed = speed; }

    /// Ends a slide or a list walk and walks to `dest`.
    void MoveTo(Tessel::Vector3 dest, Callback callback);
    /// Ends a slide or a single walk and walks along `dest` in order. Raises for an empty list.
    void MoveList(const std::vector<Tessel::Vector3>& dest, Callback callback);
    /// Ends any walk (without blending to idle) and slides to `dest` in `time` seconds.
    void Shift(Tessel::Vector3 dest, float time, Callback callback);
    /// Ends any walk, drops the callback and blends to idle; a slide goes on.
    void Stop();
    /// Stop, and ends a slide too.
    void ForceStop();
    /// Advances the slide, the single walk and the list walk, in that order.
    void Update(float deltaTime);
    /// Forgets the view, the list and the callback and goes back to the view manager.
    void Del();

private:
    void UpdateShift(float deltaTime);
    void UpdateMove(float deltaTime);
    void UpdateMoveList(float deltaTime);
    /// The bound view; raises once it has gone.
    Zealot& View() const;
    void TurnTo(Zealot& view, Tessel::Vector3 from, Tessel::Vector3 to) const;
    void Finish();

    // What a walking frame reads lies together at the start.
    bool _live = false;
    bool _move = false;
    bool _moveList = false;
    bool _shift = false;
    float _speed = 5;
    Tessel::Vector3 _nowPos;
    Tessel::Vector3 _dest;
    std::weak_ptr<Zealot> _scv;
    float _shiftTimer = 0;
    Tessel::Vector3 _shiftDest;
    std::int32_t _index = 0;
    std::int32_t _length = 0;
    Callback _callback;
    std::vector<Tessel::Vector3> _destList;
};

void DescribeMoveFlag(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
