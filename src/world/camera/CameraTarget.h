#pragma once

#include <string>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class SceneObject;
class Transform;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

/// One smoothed follow point of the game camera: an empty scene object of its own that eases
/// towards the transform it follows. An ease runs for `delayTime` seconds of unscaled time with
/// progress raised to `pow`; a jump of more than 10 units is taken at once. Each time the followed
/// transform has moved, the ease starts again from wherever the point is, so a moving transform is
/// trailed and a resting one is reached exactly one delay after it stopped. Main thread only.
class CameraTarget {
public:
    /// Makes the follow object `name` under `tr`.
    CameraTarget(const std::string& name, Tessel::Transform* tr);

    float Pow() const { return pow; }
    void set_Pow(float v) { pow = v; }
    float DelayTime() const { return delayTime; }
    void set_DelayTime(float v) { delayTime = v; }

    /// Starts an ease to `pos` over `delaytime` seconds (at once beyond 10 units).
    void _SetPos(Tessel::Vector3 pos, float delaytime);
    void SetPos(Tessel::Vector3 pos) { _SetPos(pos, delayTime); }
    void SetPosImm(Tessel::Vector3 pos) { _SetPos(pos, 0); }
    /// Follows `target` (none stops following and leaves the point where it is); its rotation is
    /// copied at once, its position eased to.
    void SetTarget(Tessel::Transform* target, bool imm = false);
    /// One frame of following.
    void Update();
    /// Copies the followed transform's position and rotation at once.
    void Awkae();

    Tessel::Transform* transform() const;

    Tessel::Ref<Tessel::SceneObject> gameObject;
    Tessel::Ref<Tessel::Transform> _target;
    float pow = 1;
    float delayTime = 0;  // seconds
    bool move = false;
    Tessel::Vector3 from, to;
    float startTime = 0, endTime = 0, time = 0;  // unscaled seconds
    float actpow = 1;
};

}  // namespace Vesk::VeskEngine::Game
