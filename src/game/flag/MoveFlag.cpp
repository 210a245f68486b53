/*
 * Moves a bound view frame by frame in one of three modes: a slide, a walk to a point or a walk
 * along a list. Each starter sets its own flag, clears the other two and stores the one callback
 * that all modes share; Update then advances the mode whose flag is set. Walks keep their position
 * in _nowPos, while a slide reads the view's position anew each frame. SetInfo has to bind a view
 * before a movement starts, and Del unbinds it and returns the driver for reuse.
 */
#include "game/flag/MoveFlag.h"

#include <stdexcept>

#include "engine/reflect/ClassBuilder.h"
#include "game/sc/SCVMgr.h"
#include "game/sc/Zealot.h"

namespace MMO::SC::Flag {

using Tessel::Vector3;

namespace {

constexpr float TurnThreshold = 0.001f;  // squared distance below which a leg is too short to face
constexpr float BlendTime = 0.25f;       // seconds to blend between idle and run

/// Seconds still needed to cover `from` to `to` at `speed`. A speed of 0 or less stands still: a
/// point already reached takes no time, any other never arrives.
float TimeNeeded(Vector3 from, Vector3 to, float speed) {
    const float distance = Vector3::Distance(from, to);
    if (distance == 0) return 0;
    // Written as a negated test so that a NaN speed also counts as standing still. Infinity then
    // fails every "deltaTime >= needed" test, so the walk stays pending until ChangeSpeed gives a
    // positive speed.
    if (!(speed > 0)) return std::numeric_limits<float>::infinity();
    return distance / speed;
}

}  // namespace

std::shared_ptr<MoveFlag> MoveFlag::SetInfo(const std::shared_ptr<Zealot>& scv) {
    _scv = scv;
    _live = true;
    _move = _moveList = _shift = false;
    // A pooled driver may still carry the speed that its last user set through ChangeSpeed.
    _speed = 5;
    _callback = nullptr;
    _destList.clear();
    return shared_from_this();
}

Zealot& MoveFlag::View() const {
    auto view = _scv.lock();
    if (!view) throw std::runtime_error("MoveFlag: the driver is bound to no view");
    return *view;
}

void MoveFlag::TurnTo(Zealot& view, Vector3 from, Vector3 to) const {
    // The threshold is on the squared length, so legs under about 0.032 units keep the old
    // direction.
    if ((to - from).sqrMagnitude() > TurnThreshold) view.set_dir(to - from);
}

void MoveFlag::MoveTo(Vector3 dest, Callback callback) {
    Zealot& view = View();
    _shift = false;
    _moveList = false;
    _move = true;
    _dest = dest;
    _callback = std::move(callback);
    _nowPos = view.pos();
    TurnTo(view, _nowPos, dest);
    view.SetMixValue(1, BlendTime);
}

void MoveFlag::MoveList(const std::vector<Vector3>& dest, Callback callback) {
    // Raised before any field changes, so a movement already running goes on undisturbed.
    if (dest.empty()) throw std::invalid_argument("MoveFlag.MoveList: the list of points is empty");
    Zealot& view = View();
    _shift = false;
    _move = false;
    _moveList = true;
    _destList = dest;
    _index = 0;
    // Holds the last index, not the count: three points give 2.
    _length = static_cast<std::int32_t>(dest.size()) - 1;
    _callback = std::move(callback);
    _nowPos = view.pos();
    TurnTo(view, _nowPos, _destList[0]);
    view.SetMixValue(1, BlendTime);
}

void MoveFlag::Shift(Vector3 dest, float time, Callback callback) {
    // Called only for its exception: without a view, the current movement stays as it was.
    View();
    _move = false;
    _moveList = false;
    _shift = true;
    _shiftDest = dest;
    _shiftTimer = time;
    _callback = std::move(callback);
}

void MoveFlag::Stop() {
    _move = false;
    _moveList = false;
    // The slide shares this callback, so a slide that outlives Stop ends without calling anything.
    _callback = nullptr;
    // Locks directly instead of using View(), so stopping does not raise when the view has gone.
    if (auto view = _scv.lock()) view->SetMixValue(0, BlendTime);
}

void MoveFlag::ForceStop() {
    Stop();
    _shift = false;
}

void MoveFlag::Finish() {
    if (!_callback) return;
    // The callback runs from a local, so it can store a new one in _callback without destroying
    // the one being run.
    Callback callback = std::move(_callback);
    _callback = nullptr;
    callback();
}

void MoveFlag::Update(float deltaTime) {
    // The flags are tested in turn, so a walk started by the slide's callback already advances in
    // this call, by the full deltaTime.
    if (_shift) UpdateShift(deltaTime);
    if (_move) UpdateMove(deltaTime);
    if (_moveList) UpdateMoveList(deltaTime);
}

void MoveFlag::UpdateShift(float deltaTime) {
    Zealot& view = View();
    if (deltaTime < _shiftTimer) {
        // The fraction is of the time left, which keeps the pace even: with 1 s left, a 0.25 s
        // frame covers a quarter of the way, and the next one a third of the remaining three
        // quarters.
        view.set_pos(Vector3::LerpUnclamped(view.pos(), _shiftDest, deltaTime / _shiftTimer));
        _shiftTimer -= deltaTime;
        return;
    }
    _shift = false;
    view.set_pos(_shiftDest);
    Finish();
}

void MoveFlag::UpdateMove(float deltaTime) {
    Zealot& view = View();
    const float needed = TimeNeeded(_nowPos, _dest, _speed);
    if (deltaTime >= needed) {
        view.set_pos(_dest);
        // The flag and the blend are settled before Finish; done afterwards, they would cancel a
        // walk that the callback has just started.
        _move = false;
        view.SetMixValue(0, BlendTime);
        Finish();
        return;
    }
    if (!(_speed > 0)) return;  // standing still short of the point
    _nowPos = Vector3::LerpUnclamped(_nowPos, _dest, deltaTime / needed);
    view.set_pos(_nowPos);
}

void MoveFlag::UpdateMoveList(float deltaTime) {
    Zealot& view = View();
    // One frame may pass several points, so corners cost no time. At speed 5 with 1 unit left, a
    // 0.5 s frame spends 0.2 s reaching the point and 0.3 s, or 1.5 units, on the next leg. A
    // repeated point needs 0 s and is passed at once.
    for (;;) {
        const Vector3 target = _destList[static_cast<std::size_t>(_index)];
        const float needed = TimeNeeded(_nowPos, target, _speed);
        if (deltaTime < needed) {
            if (!(_speed > 0)) return;
            _nowPos = Vector3::LerpUnclamped(_nowPos, target, deltaTime / needed);
            view.set_pos(_nowPos);
            return;
        }
        if (_index >= _length) {
            view.set_pos(target);
            _moveList = false;
            view.SetMixValue(0, BlendTime);
            Finish();
            return;
        }
        _nowPos = target;
        ++_index;
        TurnTo(view, target, _destList[static_cast<std::size_t>(_index)]);
        deltaTime -= needed;
    }
}

void MoveFlag::Del() {
    if (!_live) return;  // already back in the pool
    _live = false;
    _destList.clear();
    _move = _moveList = _shift = false;
    _scv.reset();
    _callback = nullptr;
    if (const auto& mgr = SCVMgr::Instance()) mgr->RecycleMoveFlag(shared_from_this());
}

void DescribeMoveFlag(Tessel::TypeRegistry& types) {
    using M = MoveFlag;
    types.Class<M>("MMO.SC.Flag.MoveFlag")
        .Method<&M::SetInfo>("SetInfo")
        .Property<&M::shift>("shift")
        .Property<&M::moving>("moving")
        .Method<&M::ChangeSpeed>("ChangeSpeed")
        .Method<&M::MoveTo>("MoveTo")
        .Method<&M::MoveList>("MoveList")
        .Method<&M::Shift>("Shift")
        .Method<&M::Stop>("Stop")
        .Method<&M::ForceStop>("ForceStop")
        .Method<&M::Update>("Update")
        .Method<&M::Del>("Del");
}

}  // namespace MMO::SC::Flag
