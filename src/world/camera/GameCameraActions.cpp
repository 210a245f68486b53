// The game camera's timed actions, its in-hold-out move and its shake.

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Random.h"
#include "engine/scene/Transform.h"
#include "world/camera/GameCameraManager.h"

using namespace Tessel;

namespace Vesk::VeskEngine::Game {

namespace {

using Kind = CameraAction::CameraActionType;

float Now() {
    return Clock::Instance().unscaledTime();
}

float FrameTime() {
    return Clock::Instance().unscaledDeltaTime();
}

/// The mode a move or an orbit runs in: lock-on stays looking at the target, all else is free.
CameraState MoveMode(CameraState applied) {
    return applied == CameraState::锁定模式 || applied == CameraState::聚焦模式 ? CameraState::锁定模式
                                                                                : CameraState::默认;
}

/// The mode a spin runs in: the god view where the camera hangs off the caster, else free.
CameraState SpinMode(CameraState applied) {
    switch (applied) {
        case CameraState::上帝模式:
        case CameraState::肩扛模式:
        case CameraState::聚焦模式:
            return CameraState::上帝模式;
        default:
            return CameraState::默认;
    }
}

// `init` stays false here: the start values are taken by InitAction on the first step, from where
// the camera is then.
std::shared_ptr<CameraAction> NewAction(Kind kind, CameraState toCs, float time, float pow,
                                        GameCameraManager::Callback callback) {
    auto a = std::make_shared<CameraAction>();
    a->cat = kind;
    a->toCs = toCs;
    a->time = time;
    a->pow = pow;
    a->callBack = std::move(callback);
    return a;
}

void SetSpinEnd(CameraAction& a, Vector3 offset, float x_angle, float y_angle, float z_angle, float fov, float len) {
    a.toOffset = offset;
    a.toVer = x_angle;
    a.toHor = y_angle;
    a.toRot = z_angle;
    a.toFov = fov;
    a.toLen = len;
}

}  // namespace

// Replaces the running action, whose callback is then not called.
void GameCameraManager::StartAction(std::shared_ptr<CameraAction> action) {
    RequireAwake();
    // The combined kinds cut a running in-hold-out move short. A plain spin must not, because
    // GameCameraActionUpdate starts its own phases through RotateSelf and would end itself.
    if (action->cat == Kind::移动_自旋 || action->cat == Kind::公旋_自旋) StopGameCameraAction();
    action->startTime = Now();
    action->endTime = action->startTime + action->time;
    // Read before the move below, which leaves `action` empty.
    const bool atOnce = action->time <= 0;
    cat = std::move(action);
    // Without a duration the action is stepped inside this call instead of on the next frame.
    // MoveCamera counts on it when it reads the camera's values straight after a reset.
    if (atOnce) GCMUpdate();
}

void GameCameraManager::Translate(Vector3 to, float time, float pow, Callback callback) {
    auto a = NewAction(Kind::移动, MoveMode(state), time, pow, std::move(callback));
    a->to = to;
    StartAction(std::move(a));
}

void GameCameraManager::RotateSelf(Vector3 offset, float x_angle, float y_angle, float z_angle, float fov, float len,
                                   float time, float pow, Callback callback) {
    auto a = NewAction(Kind::自旋, SpinMode(state), time, pow, std::move(callback));
    SetSpinEnd(*a, offset, x_angle, y_angle, z_angle, fov, len);
    StartAction(std::move(a));
}

// The common path of the orbit calls. Without `otherCenter` the camera's own target is the centre;
// with it, `centerT` is, or the fixed point `centerV` when `centerT` is null.
void GameCameraManager::StartOrbit(Kind kind, Vector3 to, bool otherCenter, Transform* centerT, Vector3 centerV,
                                   float time, float pow, Callback callback, Vector3 offset, float x_angle,
                                   float y_angle, float z_angle, float fov, float len) {
    // StartAction checks this too, but cameraTargetT is already read before that.
    RequireAwake();
    const CameraState toCs = kind == Kind::公旋 ? MoveMode(state) : CameraState::默认;
    auto a = NewAction(kind, toCs, time, pow, std::move(callback));
    a->to = to;
    a->centerT = otherCenter ? centerT : cameraTargetT.Get();
    a->centerV = otherCenter ? centerV : Vector3();
    if (kind == Kind::公旋_自旋) SetSpinEnd(*a, offset, x_angle, y_angle, z_angle, fov, len);
    StartAction(std::move(a));
}

void GameCameraManager::GlobalRotate(Vector3 to, float time, float pow, Callback callback) {
    StartOrbit(Kind::公旋, to, false, nullptr, {}, time, pow, std::move(callback));
}

void GameCameraManager::GlobalRotateByTransform(Vector3 to, Transform* center, float time, float pow,
                                                Callback callback) {
    StartOrbit(Kind::公旋, to, true, center, {}, time, pow, std::move(callback));
}

void GameCameraManager::GlobalRotateByVector3(Vector3 to, Vector3 center, float time, float pow, Callback callback) {
    StartOrbit(Kind::公旋, to, true, nullptr, center, time, pow, std::move(callback));
}

void GameCameraManager::Translate_RotateSelf(Vector3 offset, Vector3 to, float x_angle, float y_angle, float z_angle,
                                             float fov, float len, float time, float pow, Callback callback) {
    auto a = NewAction(Kind::移动_自旋, CameraState::默认, time, pow, std::move(callback));
    a->to = to;
    SetSpinEnd(*a, offset, x_angle, y_angle, z_angle, fov, len);
    StartAction(std::move(a));
}

void GameCameraManager::GlobalRotate_RotateSelf(Vector3 to, Vector3 offset, float x_angle, float y_angle, float z_angle,
                                                float fov, float len, float time, float pow, Callback callback) {
    StartOrbit(Kind::公旋_自旋, to, false, nullptr, {}, time, pow, std::move(callback), offset, x_angle, y_angle,
               z_angle, fov, len);
}

void GameCameraManager::GlobalRotate_RotateSelfByTransform(Vector3 to, Vector3 offset, Transform* center, float x_angle,
                                                           float y_angle, float z_angle, float fov, float len,
                                                           float time, float pow, Callback callback) {
    StartOrbit(Kind::公旋_自旋, to, true, center, {}, time, pow, std::move(callback), offset, x_angle, y_angle, z_angle,
               fov, len);
}

void GameCameraManager::GlobalRotate_RotateSelfByVector3(Vector3 to, Vector3 offset, Vector3 center, float x_angle,
                                                         float y_angle, float z_angle, float fov, float len, float time,
                                                         float pow, Callback callback) {
    StartOrbit(Kind::公旋_自旋, to, true, nullptr, center, time, pow, std::move(callback), offset, x_angle, y_angle,
               z_angle, fov, len);
}

// The camera stays where the last step put it, and the callback is not called. An in-hold-out move
// goes on.
void GameCameraManager::StopCat() {
    cat.reset();
}

void GameCameraManager::ReSetToGameCamera(float time, float pow, Callback callback) {
    // Comes before RotateSelf, which chooses the spin's mode from the current state.
    _SetCameraState(CameraState::上帝模式, false, true);
    RotateSelf(default_OffsetDir, default_Ver, default_Hor, default_Rot, default_Fov, default_Distance, time, pow,
               std::move(callback));
}

void GameCameraManager::MoveSlow(Vector3 offset, float x_angle, float y_angle, float z_angle, float fov, float len,
                                 float time, float pow, Callback callback) {
    // Dropped first, or its out phase would later start a spin of its own over this one.
    gca.reset();
    _SetCameraState(CameraState::上帝模式, false, true);
    RotateSelf(offset, x_angle, y_angle, z_angle, fov, len, time, pow, std::move(callback));
}

// Takes the start values from the camera as it is now. False means that the path has no direction;
// Cat then drops the action without calling its callback.
bool GameCameraManager::InitAction(CameraAction& a) {
    a.init = true;
    const Vector3 at = pos();
    if (a.Moves()) {
        if (a.to == at) return false;
        a.from = at;
        a.dir = (a.to - at).normalized();
        a.dis = Vector3::Distance(at, a.to);
    } else if (a.Orbits()) {
        if (Transform* center = a.centerT.Get()) {
            cameraGlobalCenter->SetTarget(center, false);
            // The follow object would ease towards the centre, so it is put there directly; the
            // radius and angle below are measured from the exact point.
            cameraGlobalCenterT->set_position(center->position());
        } else {
            // Following has to stop first, or the point's next update would pull it back to an
            // earlier centre.
            cameraGlobalCenter->SetTarget(nullptr);
            cameraGlobalCenter->SetPosImm(a.centerV);
            cameraGlobalCenterT->set_position(a.centerV);
        }
        const Vector3 o = cameraGlobalCenterT->position();
        // If two of the three points coincide, a radius, an angle or the way between them is
        // missing.
        if (o == at || a.to == at || o == a.to) return false;
        a.from = at - o;
        a.length = a.from.magnitude();
        a.dir = (a.to - o).normalized();
        a.dis = Vector3::Distance(o, a.to);
        a.axis = Vector3::up();
        // Rounding can take the product of two unit vectors past 1.
        const float cosine = std::clamp(Vector3::Dot(a.from.normalized(), a.dir), -1.0f, 1.0f);
        // In degrees, as AngleAxis takes them: a start offset of (0, 0, -10) and an end offset of
        // (5, 0, 0) have a product of 0, which gives 90.
        a.angle = std::acos(cosine) / 3.1415927f * 180;
    }
    if (a.Spins()) {
        a.fromOffset = OffsetDir;
        // Taken from the camera's transform and not from Ver, Hor and Rot, so the spin starts at
        // the rotation really in use.
        const Vector3 e = CameraTransform().eulerAngles();
        a.fromVer = e.x;
        a.fromHor = e.y;
        a.fromRot = e.z;
        const Camera* camera = _camera.Get();
        a.fromFov = camera ? camera->fieldOfView : Fov;
        a.fromLen = Distance;
    }
    return true;
}

void GameCameraManager::Cat() {
    if (!cat) return;
    // Holds the action for the whole step, even if a call below replaces or clears `cat`.
    const std::shared_ptr<CameraAction> action = cat;
    CameraAction& a = *action;
    if (!a.init && !InitAction(a)) {
        // Compared first, so that an action put in its place meanwhile is not thrown away.
        if (cat == action) cat.reset();
        return;
    }
    // On every step, so a mode changed meanwhile is undone.
    if (state != a.toCs) _SetCameraState(a.toCs, true, false);

    float p = 1;
    bool done = true;
    // Started at 10 with a duration of 2, the time 10.5 gives p = 0.25, and a power of 2 makes
    // that 0.0625. Without a duration p stays 1 and nothing is divided by 0.
    if (a.time > 0) {  // a negative duration counts as none
        p = (Now() - a.startTime) / a.time;
        done = p >= 1;
        if (done) p = 1;
    }
    // 1 to any power is 1, so the last step lands on the end values whatever the exponent.
    const float e = std::pow(p, a.pow);

    if (a.Moves()) {
        set_pos(a.from + a.dir * (e * a.dis));
    } else if (a.Orbits()) {
        // Read on every step, so the orbit goes along with a moving centre, while the start
        // offset, angle and distances stay as first measured.
        const Vector3 o = cameraGlobalCenterT->position();
        const Vector3 turned = Quaternion::AngleAxis(e * a.angle, a.axis) * a.from;
        // The direction turns while the radius runs from the start distance to the end distance:
        // from 10 to 5, halfway is 7.5.
        set_pos(o + turned.normalized() * (a.length + e * (a.dis - a.length)));
    }
    if (a.Spins()) {
        // Plain numbers: 350 to 10 turns through 340 degrees.
        set_dir(Quaternion::Euler(a.fromVer + e * (a.toVer - a.fromVer), a.fromHor + e * (a.toHor - a.fromHor),
                                  a.fromRot + e * (a.toRot - a.fromRot)));
        // These are the manager's own fields, so the values remain after the action has ended.
        OffsetDir = a.fromOffset + (a.toOffset - a.fromOffset) * e;
        Fov = a.fromFov + e * (a.toFov - a.fromFov);
        Distance = a.fromLen + e * (a.toLen - a.fromLen);
    }
    if (!done) return;
    // The callback is taken out and the action cleared before the call, so a callback can start
    // the next action without having it wiped here.
    Callback callback = std::move(a.callBack);
    a.callBack = nullptr;
    if (cat == action) cat.reset();
    if (callback) callback();
}

void GameCameraManager::MoveCamera(std::int32_t controlType, Vector3 change_offset, float change_ver, float change_hor,
                                   float change_rot, float change_fov, float change_len, float in_time, float hold_time,
                                   float out_time) {
    // With time 0 this takes effect at once, so the start values stored below, to which the out
    // phase returns, are those of the reset camera.
    ReSetToGameCamera(0, 1, nullptr);
    gca.reset();
    _SetCameraState(controlType != 0 ? CameraState::肩扛模式 : CameraState::上帝模式, false, true);
    auto m = std::make_shared<GameCameraAction>();
    m->controlType = controlType;
    m->change_offset = change_offset;
    m->change_ver = change_ver;
    m->change_hor = change_hor;
    m->change_rot = change_rot;
    m->change_fov = change_fov;
    m->in_time = in_time;
    m->hold_time = hold_time;
    m->out_time = out_time;
    m->fromOffset = OffsetDir;
    m->fromVer = Ver;
    m->fromHor = Hor;
    m->fromRot = Rot;
    m->fromFov = Fov;
    m->fromLen = Distance;
    // With control type 0 the changes are added to the current values: a field of view of 40 and a
    // change of -5 give 35. With another type they are the end values themselves.
    const bool absolute = controlType != 0;
    m->toOffset = absolute ? change_offset : OffsetDir + change_offset;
    m->toVer = absolute ? change_ver : Ver + change_ver;
    m->toHor = absolute ? change_hor : Hor + change_hor;
    m->toRot = absolute ? change_rot : Rot + change_rot;
    m->toFov = absolute ? change_fov : Fov + change_fov;
    m->toLen = absolute ? change_len : Distance + change_len;
    gca = std::move(m);
    // Nothing left over may move the camera before the next update starts the in phase.
    cat.reset();
}

// Jumps to a hold with no time left, so the next update begins the way back, even if the in phase
// has not started. State 3 is already on that way and is left alone.
void GameCameraManager::StopGameCameraAction() {
    if (gca && gca->state <= 2) {
        gca->state = 2;
        gca->hold_time = 0;
    }
}

// The states are 0 waiting, 1 moving in, 2 holding and 3 moving out. The checks follow one another
// without else, so one frame can pass several: with 0.01 seconds in and 0.01 of hold, a frame of
// 0.016 gets from 0 to 3.
void GameCameraManager::GameCameraActionUpdate() {
    if (!gca) return;
    const std::shared_ptr<GameCameraAction> m = gca;
    const float dt = FrameTime();
    if (m->state == 0) {
        // Raised before RotateSelf, so an update run from inside that call does not start the in
        // phase again.
        m->state = 1;
        RotateSelf(m->toOffset, m->toVer, m->toHor, m->toRot, m->toFov, m->toLen, m->in_time, 1, nullptr);
        // A spin without duration runs the manager's update inside the call, so `gca` may be
        // another move or none by now.
        if (gca != m) return;
    }
    if (m->state == 1) {
        // The spin has its own copy of the duration; this one is used up as a countdown.
        m->in_time -= dt;
        if (m->in_time <= 0) m->state = 2;
    }
    if (m->state == 2) {
        m->hold_time -= dt;
        if (m->hold_time <= 0) {
            m->state = 3;
            RotateSelf(m->fromOffset, m->fromVer, m->fromHor, m->fromRot, m->fromFov, m->fromLen, m->out_time, 1,
                       nullptr);
            if (gca != m) return;
        }
    }
    if (m->state == 3) {
        m->out_time -= dt;
        if (m->out_time <= 0) {
            // Cleared before the reset, which updates the manager at once and must not find this
            // move still running.
            gca.reset();
            ReSetToGameCamera(0, 1, nullptr);
        }
    }
}

// Ends a running shake and only stores the new one; ShakeActionUpdate starts it when the delay has
// run out.
void GameCameraManager::StartShake(Vector3 amount, float angle, float time, float frequency, float delay) {
    EndShake();
    auto s = std::make_shared<ShakeAction>();
    s->amount = amount;
    s->angle = angle;
    s->time = time;
    s->frequency = frequency;
    s->delay = delay;
    sa = std::move(s);
}

void GameCameraManager::EndShake() {
    sa.reset();
    _shakeTime = 0;
    _shakeTimer = 0;
    // Takes the last offset away, so the camera does not stay displaced.
    shakeVec = Vector3();
}

// A triangle wave between a and -a with period T: a at t = 0, 0 at T/4, -a at T/2 and a again at
// T.
float GameCameraManager::TriF(float t, float a, float T) {
    // A frequency of 0 or below gives no period at all (1/0): no wave, rather than a camera at NaN.
    if (!(T > 0) || !std::isfinite(T)) return 0;
    const float m = t - T * std::trunc(t / T);
    return 2 * a * std::abs(1 - (2 / T) * m) - a;
}

void GameCameraManager::ShakeActionUpdate() {
    const float dt = FrameTime();
    if (sa) {
        sa->delay -= dt;
        if (sa->delay <= 0) {
            ShakeAction& s = *sa;
            const float period = 1 / s.frequency;
            // A negative angle asks for a random direction and lets each axis start at its own
            // point of the wave.
            if (s.angle < 0) {
                s.angle = static_cast<float>(Random::Instance().Range(0, 360));
                _phaseX = Random::Instance().Range(0.0f, period);
                _phaseY = Random::Instance().Range(0.0f, period);
                _phaseZ = Random::Instance().Range(0.0f, period);
            } else {
                // A whole period changes nothing in the wave, so the three axes swing in step.
                _phaseX = _phaseY = _phaseZ = period;
            }
            // The turn is about the up axis, so the vertical part of the amount stays as given.
            _shakeAmount = Quaternion::AngleAxis(s.angle, Vector3::up()) * s.amount;
            _shakeTime = _shakeTimer = s.time;
            _shakeFrequency = s.frequency;
            // The shake now lives in the _shake fields. `s` refers into this object, so it may not
            // be used after this.
            sa.reset();
        }
    }
    if (_shakeTimer > 0) {
        // The strength fades in a straight line: with 0.5 of 2 seconds left it is 0.25. It is read
        // before the frame's time is taken off, so the first frame has full strength.
        const float k = _shakeTimer / _shakeTime;
        _shakeTimer -= dt;
        const float t = _shakeTimer, period = 1 / _shakeFrequency;
        const Vector3 a = _shakeAmount;
        // To the three axis waves comes one along the view direction, with half the length of the
        // amount and no phase of its own.
        shakeVec = Vector3(TriF(t + _phaseX, k * a.x, period), TriF(t + _phaseY, k * a.y, period),
                           TriF(t + _phaseZ, k * a.z, period)) +
                   forward() * TriF(t, 0.5f * k * a.magnitude(), period);
        // On the last frame this sets the offset just computed back to zero.
        if (_shakeTimer <= 0) EndShake();
    }
}

}  // namespace Vesk::VeskEngine::Game
