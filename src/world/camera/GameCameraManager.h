#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"
#include "world/camera/CameraAction.h"
#include "world/camera/CameraTarget.h"

namespace Tessel {
class Camera;
class SceneObject;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

/// The one game camera controller, a component on the main camera's object. The camera module
/// adds it, calls AwakeProc once and GCMUpdate every frame, before the pooled loader and the
/// scripts' update. Three follow points give the reference positions: the caster anchors the god
/// view, shoulder and focus placements and is where every loading distance is measured from; the
/// target is what lock-on and focus look at; the global centre carries an orbit's centre. Five
/// modes place the camera from them and from the current parameters (an offset direction, a
/// distance, three Euler angles in degrees and a vertical field of view in degrees). Timed
/// actions, an in-hold-out move and a shake animate it on top. Every time here is unscaled real
/// time, so a paused or slowed game does not slow the camera. Main thread only.
class GameCameraManager : public Tessel::Component {
public:
    using Callback = Tessel::Delegate<void()>;
    using OptionalCallback = std::optional<Callback>;

    /// An in-hold-out move: to other parameters, hold, back, then the default game view. The
    /// three times are counted down while it runs.
    struct GameCameraAction : std::enable_shared_from_this<GameCameraAction> {
        std::int32_t controlType = 0;  // 0: changes relative to the current values; else absolute
        Tessel::Vector3 change_offset;
        float change_ver = 0, change_hor = 0, change_rot = 0, change_fov = 0;
        float in_time = 0, hold_time = 0, out_time = 0;
        std::uint8_t state = 0;  // 0 created, 1 going in, 2 holding, 3 going out
        Tessel::Vector3 fromOffset;
        float fromVer = 0, fromHor = 0, fromRot = 0, fromFov = 0, fromLen = 0;
        Tessel::Vector3 toOffset;
        float toVer = 0, toHor = 0, toRot = 0, toFov = 0, toLen = 0;
    };

    /// A shake waiting for its delay: a decaying triangle wave of `amount` per axis, turned
    /// `angle` degrees about world up (a random angle when negative).
    struct ShakeAction : std::enable_shared_from_this<ShakeAction> {
        Tessel::Vector3 amount;
        float angle = 0;
        float time = 0;       // seconds
        float frequency = 0;  // per second
        float delay = 0;      // seconds, counted down
    };

    /// Null until AwakeProc has run.
    static GameCameraManager* Instance() { return _instance.Get(); }
    static inline Tessel::Vector3 VShake{0, 0.1f, 0};
    static inline Tessel::Vector3 HShake{0.1f, 0, 0};

    void AwakeProc();
    void OnDestroy() override;
    /// One frame: follow points, a requested mode, the in-hold-out move, the timed action, the
    /// field of view, the placement and the shake.
    void GCMUpdate();

    // Follow points.
    Tessel::SceneObject* cameraCasterGo() const;
    void SetTarget(Tessel::Transform* target, bool imm = false);
    void SetCaster(Tessel::Transform* caster, bool imm = false);
    /// The caster point's ease duration (seconds) and exponent.
    void SetDelayAndPow(float delayTime, float pow);

    // Parameters.
    Tessel::Vector3 offsetDir() const { return OffsetDir; }
    float distance() const { return Distance; }
    float ver() const { return Ver; }
    float hor() const { return Hor; }
    float rot() const { return Rot; }
    float fov() const { return Fov; }
    /// The camera's rotation; setting it reads Ver, Hor and Rot back from the Euler angles.
    Tessel::Quaternion dir() const;
    void set_dir(Tessel::Quaternion q);
    Tessel::Vector3 forward() const;
    void set_forward(Tessel::Vector3 f);
    /// Stores the defaults only.
    void SetDefault(Tessel::Vector3 offsetDir, float distance, float ver, float hor, float rot, float fov);
    void ResetDefault();
    /// Drops the running timed action and in-hold-out move, without callbacks, and sets the
    /// current parameters.
    void SetParam(Tessel::Vector3 offsetDir, float distance, float ver, float hor, float rot, float fov);

    // Modes.
    void SetCameraState(CameraState mode, bool keep = false) { _SetCameraState(mode, keep, true); }
    /// Drops the timed action and the move, switches to mode 0 at once and turns to face `pos`
    /// until the next update.
    void LookAt(Tessel::Vector3 pos);
    Tessel::Camera* GetUICamera() const;
    Tessel::Camera* GetMainCamera() const;
    void SetMainCameraState(bool state);

    // Timed actions; `time` in seconds (0 or less: at once, inside the call), `pow` the easing exponent.
    void Translate(Tessel::Vector3 to, float time, float pow = 1, Callback callback = nullptr);
    void RotateSelf(Tessel::Vector3 offset, float x_angle, float y_angle, float z_angle, float fov, float len,
                    float time = 0, float pow = 1, Callback callback = nullptr);
    void GlobalRotate(Tessel::Vector3 to, float time = 0, float pow = 1, Callback callback = nullptr);
    void GlobalRotateByTransform(Tessel::Vector3 to, Tessel::Transform* center, float time = 0, float pow = 1,
                                 Callback callback = nullptr);
    void GlobalRotateByVector3(Tessel::Vector3 to, Tessel::Vector3 center, float time = 0, float pow = 1,
                               Callback callback = nullptr);
    void Translate_RotateSelf(Tessel::Vector3 offset, Tessel::Vector3 to, float x_angle, float y_angle, float z_angle,
                              float fov, float len, float time = 0, float pow = 1, Callback callback = nullptr);
    void GlobalRotate_RotateSelf(Tessel::Vector3 to, Tessel::Vector3 offset, float x_angle, float y_angle,
                                 float z_angle, float fov, float len, float time = 0, float pow = 1,
                                 Callback callback = nullptr);
    void GlobalRotate_RotateSelfByTransform(Tessel::Vector3 to, Tessel::Vector3 offset, Tessel::Transform* center,
                                            float x_angle, float y_angle, float z_angle, float fov, float len,
                                            float time = 0, float pow = 1, Callback callback = nullptr);
    void GlobalRotate_RotateSelfByVector3(Tessel::Vector3 to, Tessel::Vector3 offset, Tessel::Vector3 center,
                                          float x_angle, float y_angle, float z_angle, float fov, float len,
                                          float time = 0, float pow = 1, Callback callback = nullptr);
    /// Drops the running action without its callback.
    void StopCat();
    /// Mode 2 at once, then a spin to the defaults.
    void ReSetToGameCamera(float time = 0, float pow = 1, Callback callback = nullptr);
    /// Drops the in-hold-out move, mode 2 at once, then a spin to these values.
    void MoveSlow(Tessel::Vector3 offset, float x_angle, float y_angle, float z_angle, float fov, float len,
                  float time = 0, float pow = 1, Callback callback = nullptr);

    // The in-hold-out move.
    void MoveCamera(std::int32_t controlType, Tessel::Vector3 change_offset, float change_ver, float change_hor,
                    float change_rot, float change_fov, float change_len, float in_time, float hold_time,
                    float out_time);
    /// Sends a running move on its way out at its next step.
    void StopGameCameraAction();

    // The shake.
    void StartShake(Tessel::Vector3 amount, float angle, float time, float frequency = 15, float delay = 0);
    void EndShake();
    /// The triangle wave: +a at t = 0, -a at t = T/2, +a again at t = T.
    static float TriF(float t, float a, float T);

    // Defaults, stored by SetDefault.
    Tessel::Vector3 default_OffsetDir{0, 1, -1};
    float default_Distance = 0, default_Ver = 0, default_Hor = 0, default_Rot = 0, default_Fov = 35;

    std::shared_ptr<CameraTarget> cameraTarget, cameraCaster, cameraGlobalCenter;
    Tessel::Ref<Tessel::Transform> cameraTargetT, cameraCasterT, cameraGlobalCenterT;

    Tessel::Ref<Tessel::Camera> uiCamera, mainCamera, _camera;

    // Current parameters. OffsetDir is a direction only: its frame depends on the mode.
    Tessel::Vector3 OffsetDir{0, 1, -1};
    float Distance = 0, Ver = 0, Hor = 0, Rot = 0, Fov = 35;

    CameraState state = CameraState::默认;  // applied
    CameraState State = CameraState::默认;  // requested; mirrors `state` after each update

    std::shared_ptr<CameraAction> cat;
    std::shared_ptr<GameCameraAction> gca;
    std::shared_ptr<ShakeAction> sa;
    Tessel::Vector3 _shakeAmount;
    float _phaseX = 0, _phaseY = 0, _phaseZ = 0;
    float _shakeTime = 0, _shakeTimer = 0, _shakeFrequency = 0;
    Tessel::Vector3 shakeVec;

    void _SetCameraState(CameraState mode, bool keep = false, bool reset = true);

private:
    friend void DescribeGameCameraManager(Tessel::TypeRegistry& types);

    Tessel::Transform& CameraTransform() const;
    Tessel::Vector3 pos() const;
    void set_pos(Tessel::Vector3 p);
    void ReadAngles();
    /// The follow points; raises when AwakeProc has not run.
    void RequireAwake() const;
    void Place();

    void StartAction(std::shared_ptr<CameraAction> action);
    void StartOrbit(CameraAction::CameraActionType kind, Tessel::Vector3 to, bool otherCenter,
                    Tessel::Transform* centerT, Tessel::Vector3 centerV, float time, float pow, Callback callback,
                    Tessel::Vector3 offset = {}, float x_angle = 0, float y_angle = 0, float z_angle = 0, float fov = 0,
                    float len = 0);
    void Cat();
    /// The first step of an action: false when it is degenerate and has been dropped.
    bool InitAction(CameraAction& a);
    void GameCameraActionUpdate();
    void ShakeActionUpdate();

    bool _awake = false;
    Tessel::Ref<Tessel::SceneObject> _targetsRoot;  // "_GameCameraTargets_", which goes with the manager
    static inline Tessel::Ref<GameCameraManager> _instance;
};

void DescribeGameCameraManager(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
