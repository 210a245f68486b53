/*
 * Places the game camera every frame from follow points and a set of current parameters, and
 * registers the controller with the type registry so that it can be driven by name. AwakeProc has
 * to run first: it creates the follow points that the update, the mode switches and the placement
 * all read. GCMUpdate then carries each frame from the follow points through the mode request and
 * the running actions to Place, and adds the shake last. OffsetDir, Distance, the three angles and
 * Fov are the shared state: setters and actions change them, Place turns them into a transform,
 * and some modes write the angles back.
 */
#include "world/camera/GameCameraManager.h"

#include "base/VLogger.h"
#include "engine/foundation/Error.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

using namespace Tessel;
using Vesk::VeskEngine::Base::VLogger;

namespace Vesk::VeskEngine::Game {

// Takes effect once; a repeated call returns early, so the follow points are not created twice and
// the current parameters are not reset.
void GameCameraManager::AwakeProc() {
    if (_awake) return;
    _awake = true;
    _instance = this;
    // The manager's object and the follow points' root are both kept across scene loads, so the
    // transforms cached below stay usable after a load.
    SceneObject::DontDestroyOnLoad(sceneObject());
    SceneObject* root = SceneObject::Create("_GameCameraTargets_");
    SceneObject::DontDestroyOnLoad(root);
    _targetsRoot = root;
    cameraTarget = std::make_shared<CameraTarget>("CameraTarget", root->transform());
    cameraCaster = std::make_shared<CameraTarget>("CameraCaster", root->transform());
    cameraGlobalCenter = std::make_shared<CameraTarget>("CameraGlobalCenter", root->transform());
    cameraTargetT = cameraTarget->transform();
    cameraCasterT = cameraCaster->transform();
    cameraGlobalCenterT = cameraGlobalCenter->transform();

    // The start-up scene provides both cameras; without them the camera still moves its object.
    if (SceneObject* ui = SceneObject::Find("URoot/UICamera")) uiCamera = ui->GetComponent<Camera>();
    if (!uiCamera) VLogger::Warning("GameCameraManager: no interface camera at URoot/UICamera");
    mainCamera = sceneObject()->GetComponent<Camera>();
    // _camera is the one GCMUpdate writes the field of view to; mainCamera is the one that is
    // handed out and switched on or off.
    _camera = mainCamera;
    if (!mainCamera) VLogger::Warning("GameCameraManager: no camera on the manager's object");

    // Copies whatever defaults are stored by now. If SetDefault has not been called, these are the
    // header's values, with Distance 0 and Fov 35, and a distance of 0 puts the god view exactly
    // on the caster.
    ResetDefault();
    cat.reset();
    gca.reset();
    sa.reset();
    // Starting ease for the caster point only; SetDelayAndPow replaces both values later.
    cameraCaster->delayTime = 0.5f;
    cameraCaster->pow = 1;
}

void GameCameraManager::OnDestroy() {
    // The follow points outlive scene loads, not the manager: a new game camera makes its own.
    if (_targetsRoot) Object::Destroy(_targetsRoot.Get());
}

// Guards the methods that use the follow points, so an early call raises a clear error instead of
// dereferencing an empty pointer.
void GameCameraManager::RequireAwake() const {
    if (!_awake) throw Error("the game camera is not set up: AwakeProc has not run");
}

Transform& GameCameraManager::CameraTransform() const {
    return *transform();
}

Vector3 GameCameraManager::pos() const {
    return CameraTransform().position();
}

void GameCameraManager::set_pos(Vector3 p) {
    CameraTransform().set_position(p);
}

// The axis order, x to Ver, y to Hor and z to Rot, must match Quaternion::Euler(Ver, Hor, Rot) in
// Place. Several angle triples can describe one rotation, so the values read back need not be the
// ones that were last assigned.
void GameCameraManager::ReadAngles() {
    const Vector3 e = CameraTransform().eulerAngles();
    Ver = e.x;
    Hor = e.y;
    Rot = e.z;
}

Quaternion GameCameraManager::dir() const {
    return CameraTransform().rotation();
}

// Reads the angles back because the modes that rotate from Ver, Hor and Rot would otherwise undo
// this rotation at the next update.
void GameCameraManager::set_dir(Quaternion q) {
    CameraTransform().set_rotation(q);
    ReadAngles();
}

Vector3 GameCameraManager::forward() const {
    return CameraTransform().forward();
}

void GameCameraManager::set_forward(Vector3 f) {
    CameraTransform().set_forward(f);
    ReadAngles();
}

// Does not require AwakeProc: before it has run, the result is null rather than an error.
SceneObject* GameCameraManager::cameraCasterGo() const {
    return cameraCaster ? cameraCaster->gameObject.Get() : nullptr;
}

void GameCameraManager::SetTarget(Transform* target, bool imm) {
    RequireAwake();
    cameraTarget->SetTarget(target, imm);
}

void GameCameraManager::SetCaster(Transform* caster, bool imm) {
    RequireAwake();
    cameraCaster->SetTarget(caster, imm);
}

void GameCameraManager::SetDelayAndPow(float delayTime, float pow) {
    RequireAwake();
    cameraCaster->delayTime = delayTime;
    cameraCaster->pow = pow;
}

void GameCameraManager::SetDefault(Vector3 offsetDir, float distance, float ver, float hor, float rot, float fov) {
    default_OffsetDir = offsetDir;
    default_Distance = distance;
    default_Ver = ver;
    default_Hor = hor;
    default_Rot = rot;
    default_Fov = fov;
}

// Changes the parameters only. The mode stays as it is, and a running timed action or in-hold-out
// move is not dropped, unlike in SetParam.
void GameCameraManager::ResetDefault() {
    OffsetDir = default_OffsetDir;
    Distance = default_Distance;
    Ver = default_Ver;
    Hor = default_Hor;
    Rot = default_Rot;
    Fov = default_Fov;
}

void GameCameraManager::SetParam(Vector3 offsetDir, float distance, float ver, float hor, float rot, float fov) {
    // Both are dropped before the values are set, so neither goes on animating away from them. A
    // shake is left running.
    cat.reset();
    gca.reset();
    OffsetDir = offsetDir;
    Distance = distance;
    Ver = ver;
    Hor = hor;
    Rot = rot;
    Fov = fov;
}

// Switches the applied mode. With keep, OffsetDir is re-expressed so that it points the same way
// in the world after the switch; without it, the same numbers are simply read in the new mode's
// frame. With reset, a whole update runs inside the call. Asking for the mode already applied does
// nothing, not even that update.
void GameCameraManager::_SetCameraState(CameraState mode, bool keep, bool reset) {
    if (mode == state) return;
    if (keep || reset) RequireAwake();
    State = mode;
    if (keep) {
        // Into the world frame out of the old mode's, then into the new mode's.
        const Quaternion casterRotation = cameraCasterT->rotation();
        // The same frame Place uses for the focus mode; the two must stay in step or keep would
        // make the camera jump.
        const Quaternion look =
            Quaternion::LookRotation(cameraTargetT->position() - cameraCasterT->position(), Vector3::up());
        // The shoulder and focus modes store OffsetDir in a rotated frame, the others hold it as a
        // world direction and need no conversion. For example, with a caster turned 180 degrees
        // about up, a shoulder offset of (0, 1, -1) becomes (0, 1, 1) in the world.
        if (state == CameraState::肩扛模式)
            OffsetDir = casterRotation * OffsetDir;
        else if (state == CameraState::聚焦模式)
            OffsetDir = look * OffsetDir;
        // Place multiplies by the same rotation again, so the inverse is stored here. Continuing
        // the example, a world offset of (0, 1, 1) goes back to (0, 1, -1) for the shoulder mode.
        // A switch between shoulder and focus goes through both steps.
        if (mode == CameraState::聚焦模式)
            OffsetDir = Quaternion::Inverse(look) * OffsetDir;
        else if (mode == CameraState::肩扛模式)
            OffsetDir = Quaternion::Inverse(casterRotation) * OffsetDir;
    }
    // Set only now because the conversion above reads the old mode, and before the update so that
    // its own mode check finds nothing left to switch.
    state = mode;
    if (reset) GCMUpdate();
}

// The order matters. The actions go first so that the update run by a mode switch does not step
// them, and the turn comes last because that update sets the rotation from the angles. The turn
// bypasses ReadAngles, so Ver, Hor and Rot keep their old values and the next update rotates back
// to them.
void GameCameraManager::LookAt(Vector3 at) {
    RequireAwake();
    cat.reset();
    gca.reset();
    _SetCameraState(CameraState::默认, false, true);
    CameraTransform().LookAt(at, Vector3::up());
}

Camera* GameCameraManager::GetUICamera() const {
    return uiCamera.Get();
}

Camera* GameCameraManager::GetMainCamera() const {
    return mainCamera.Get();
}

void GameCameraManager::SetMainCameraState(bool on) {
    if (Camera* camera = mainCamera.Get()) camera->set_enabled(on);
}

void GameCameraManager::GCMUpdate() {
    RequireAwake();
    // The follow points move first, so that the mode switch and the placement below work with this
    // frame's positions.
    cameraCaster->Update();
    cameraTarget->Update();
    cameraGlobalCenter->Update();
    // Picks up a mode that was written to State directly. It passes no keep, so OffsetDir is not
    // converted, and no reset, because an update is already under way.
    _SetCameraState(State, false, false);
    GameCameraActionUpdate();
    Cat();
    // Overwrites anything written to State alone since the check above, so such a request counts
    // only when it is made between updates.
    State = state;
    // Written after the actions, so the camera shows the Fov they left for this frame.
    if (Camera* camera = _camera.Get()) camera->fieldOfView = Fov;
    Place();
    ShakeActionUpdate();
    // Added after Place, since a mode that sets the position would overwrite an earlier offset.
    // The parameters themselves never contain this offset.
    set_pos(pos() + shakeVec);
}

// The default and lock-on modes only rotate the camera and leave its position alone; the other
// three also put it Distance away from the caster. OffsetDir is normalized each time, so its
// length has no effect. In focus mode with caster and target in one place, both position and
// rotation stay as they were.
void GameCameraManager::Place() {
    const Vector3 casterAt = cameraCasterT->position(), targetAt = cameraTargetT->position();
    const Quaternion casterRotation = cameraCasterT->rotation();
    auto fromAngles = [this] { set_dir(Quaternion::Euler(Ver, Hor, Rot)); };
    // Reads the angles back so that a later switch to a mode that rotates from them starts from
    // this view. It also means that angles set by hand do not survive a placement in lock-on.
    auto lookAtTarget = [&] {
        CameraTransform().LookAt(targetAt, Vector3::up());
        ReadAngles();
    };
    switch (state) {
        case CameraState::默认:
            fromAngles();
            break;
        case CameraState::锁定模式:
            lookAtTarget();
            break;
        case CameraState::上帝模式:
            // The offset is along world axes, so the caster's rotation has no influence. With the
            // caster at (10, 0, 0), OffsetDir (0, 3, -4) and Distance 10, the direction is (0,
            // 0.6, -0.8) and the camera stands at (10, 6, -8).
            set_pos(casterAt + OffsetDir.normalized() * Distance);
            fromAngles();
            break;
        case CameraState::肩扛模式:
            // Takes over the caster's rotation, which replaces Ver, Hor and Rot each frame.
            set_dir(casterRotation);
            set_pos(casterAt + (casterRotation * OffsetDir).normalized() * Distance);
            break;
        case CameraState::聚焦模式:
            // Caster and target in one place: no direction to look along.
            if (targetAt == casterAt) break;
            set_pos(casterAt +
                    (Quaternion::LookRotation(targetAt - casterAt, Vector3::up()) * OffsetDir).normalized() * Distance);
            // Must follow the move, because the turn is worked out from the camera's own position.
            lookAtTarget();
            break;
    }
}

}  // namespace Vesk::VeskEngine::Game

namespace Vesk::VeskEngine::Game {

namespace {

using M = GameCameraManager;
using OptionalFloat = std::optional<float>;
using OptionalCallback = M::OptionalCallback;

// Turns an omitted callback into an empty delegate, so the wrappers below can always pass one on.
M::Callback Or(const OptionalCallback& c) {
    return c ? *c : M::Callback();
}

void DescribeActions(TypeRegistry& types) {
    // Before the manager: their tables sit inside its class table.
    using A = M::GameCameraAction;
    // The registered names are plain strings, so renaming a member does not rename it in the
    // registry.
    types.Class<A>("Vesk.VeskEngine.Game.GameCameraManager.GameCameraAction")
        .Constructor<>()
        .Field<&A::controlType>("controlType")
        .Field<&A::change_offset>("change_offset")
        .Field<&A::change_ver>("change_ver")
        .Field<&A::change_hor>("change_hor")
        .Field<&A::change_rot>("change_rot")
        .Field<&A::change_fov>("change_fov")
        .Field<&A::in_time>("in_time")
        .Field<&A::hold_time>("hold_time")
        .Field<&A::out_time>("out_time")
        .Field<&A::state>("state")
        .Field<&A::fromOffset>("fromOffset")
        .Field<&A::fromVer>("fromVer")
        .Field<&A::fromHor>("fromHor")
        .Field<&A::fromRot>("fromRot")
        .Field<&A::fromFov>("fromFov")
        .Field<&A::fromLen>("fromLen")
        .Field<&A::toOffset>("toOffset")
        .Field<&A::toVer>("toVer")
        .Field<&A::toHor>("toHor")
        .Field<&A::toRot>("toRot")
        .Field<&A::toFov>("toFov")
        .Field<&A::toLen>("toLen");
    using S = M::ShakeAction;
    types.Class<S>("Vesk.VeskEngine.Game.GameCameraManager.ShakeAction")
        .Constructor<>()
        .Field<&S::amount>("amount")
        .Field<&S::angle>("angle")
        .Field<&S::time>("time")
        .Field<&S::frequency>("frequency")
        .Field<&S::delay>("delay");
}

}  // namespace

// Member pointers carry no default arguments, so methods that have them are registered through
// lambdas that take optionals and repeat the header's defaults. A default changed in the header
// must be changed here as well.
void DescribeGameCameraManager(TypeRegistry& types) {
    types.Enum<CameraState>("Vesk.VeskEngine.Game.CameraState")
        .Value("默认", CameraState::默认)
        .Value("锁定模式", CameraState::锁定模式)
        .Value("上帝模式", CameraState::上帝模式)
        .Value("肩扛模式", CameraState::肩扛模式)
        .Value("聚焦模式", CameraState::聚焦模式);
    DescribeActions(types);

    using V = Vector3;
    using O = OptionalFloat;
    using C = const OptionalCallback&;
    // Properties given a getter alone cannot be assigned through the registry; SetParam is the way
    // to change those values. Assigning the State property only records a request for the next
    // GCMUpdate, whereas SetCameraState switches and updates at once.
    DescribeComponent<M>(types, "Vesk.VeskEngine.Game.GameCameraManager")
        .Base<Component>()
        .StaticProperty<[] { return M::Instance(); }>("Instance")
        .StaticField<&M::VShake>("VShake")
        .StaticField<&M::HShake>("HShake")
        .Property<&M::cameraCasterGo>("cameraCasterGo")
        .Property<&M::offsetDir>("offsetDir")
        .Property<&M::distance>("distance")
        .Property<&M::ver>("ver")
        .Property<&M::hor>("hor")
        .Property<&M::rot>("rot")
        .Property<&M::fov>("fov")
        .Property<&M::dir, &M::set_dir>("dir")
        .Property<&M::forward, &M::set_forward>("forward")
        .Property<[](const M& m) { return m.State; }, [](M& m, CameraState s) { m.State = s; }>("State")
        .Method<&M::AwakeProc>("AwakeProc")
        .Method<&M::GCMUpdate>("GCMUpdate")
        .Method<[](M& m, Transform* t, std::optional<bool> imm) { m.SetTarget(t, imm.value_or(false)); }>("SetTarget")
        .Method<[](M& m, Transform* t, std::optional<bool> imm) { m.SetCaster(t, imm.value_or(false)); }>("SetCaster")
        .Method<&M::SetDelayAndPow>("SetDelayAndPow")
        .Method<&M::SetDefault>("SetDefault")
        .Method<&M::ResetDefault>("ResetDefault")
        .Method<&M::SetParam>("SetParam")
        .Method<[](M& m, CameraState s, std::optional<bool> keep) { m.SetCameraState(s, keep.value_or(false)); }>(
            "SetCameraState")
        .Method<&M::LookAt>("LookAt")
        .Method<&M::GetUICamera>("GetUICamera")
        .Method<&M::GetMainCamera>("GetMainCamera")
        .Method<&M::SetMainCameraState>("SetMainCameraState")
        .Method<[](M& m, V to, float time, O pow, C cb) { m.Translate(to, time, pow.value_or(1), Or(cb)); }>(
            "Translate")
        .Method<[](M& m, V offset, float x, float y, float z, float fov, float len, O time, O pow, C cb) {
            // An omitted time becomes 0, which applies the change inside the call. Translate, just
            // above, has no such fallback and needs its time.
            m.RotateSelf(offset, x, y, z, fov, len, time.value_or(0), pow.value_or(1), Or(cb));
        }>("RotateSelf")
        .Method<[](M& m, V to, O time, O pow, C cb) { m.GlobalRotate(to, time.value_or(0), pow.value_or(1), Or(cb)); }>(
            "GlobalRotate")
        .Method<[](M& m, V to, Transform* center, O time, O pow, C cb) {
            m.GlobalRotateByTransform(to, center, time.value_or(0), pow.value_or(1), Or(cb));
        }>("GlobalRotateByTransform")
        .Method<[](M& m, V to, V center, O time, O pow, C cb) {
            m.GlobalRotateByVector3(to, center, time.value_or(0), pow.value_or(1), Or(cb));
        }>("GlobalRotateByVector3")
        .Method<[](M& m, V offset, V to, float x, float y, float z, float fov, float len, O time, O pow, C cb) {
            // Here offset comes before to, while the GlobalRotate_RotateSelf forms below take to
            // first. Both are Vector3, so a swap would compile without complaint.
            m.Translate_RotateSelf(offset, to, x, y, z, fov, len, time.value_or(0), pow.value_or(1), Or(cb));
        }>("Translate_RotateSelf")
        .Method<[](M& m, V to, V offset, float x, float y, float z, float fov, float len, O time, O pow, C cb) {
            m.GlobalRotate_RotateSelf(to, offset, x, y, z, fov, len, time.value_or(0), pow.value_or(1), Or(cb));
        }>("GlobalRotate_RotateSelf")
        .Method<[](M& m, V to, V offset, Transform* center, float x, float y, float z, float fov, float len, O time,
                   O pow, C cb) {
            m.GlobalRotate_RotateSelfByTransform(to, offset, center, x, y, z, fov, len, time.value_or(0),
                                                 pow.value_or(1), Or(cb));
        }>("GlobalRotate_RotateSelfByTransform")
        .Method<[](M& m, V to, V offset, V center, float x, float y, float z, float fov, float len, O time, O pow,
                   C cb) {
            // Three vectors in a row, in the order to, offset, center; the compiler cannot catch a
            // mix-up.
            m.GlobalRotate_RotateSelfByVector3(to, offset, center, x, y, z, fov, len, time.value_or(0), pow.value_or(1),
                                               Or(cb));
        }>("GlobalRotate_RotateSelfByVector3")
        .Method<&M::StopCat>("StopCat")
        .Method<[](M& m, O time, O pow, C cb) { m.ReSetToGameCamera(time.value_or(0), pow.value_or(1), Or(cb)); }>(
            "ReSetToGameCamera")
        .Method<[](M& m, V offset, float x, float y, float z, float fov, float len, O time, O pow, C cb) {
            m.MoveSlow(offset, x, y, z, fov, len, time.value_or(0), pow.value_or(1), Or(cb));
        }>("MoveSlow")
        .Method<&M::MoveCamera>("MoveCamera")
        .Method<&M::StopGameCameraAction>("StopGameCameraAction")
        .Method<[](M& m, V amount, float angle, float time, O frequency, O delay) {
            m.StartShake(amount, angle, time, frequency.value_or(15), delay.value_or(0));
        }>("StartShake")
        .Method<&M::EndShake>("EndShake")
        .Function<&M::TriF>("TriF");
}

}  // namespace Vesk::VeskEngine::Game
