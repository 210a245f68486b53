#pragma once

#include <cstdint>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class Transform;
}

namespace Vesk::VeskEngine::Game {

/// The game camera's placement modes; scripts pass the numbers.
enum class CameraState : std::int32_t {
    默认 = 0,      // free: rotation from the three angles, position left where it is
    锁定模式 = 1,  // lock-on: position left where it is, turned to the target point
    上帝模式 = 2,  // god view: caster + offset in the world frame, rotation from the angles
    肩扛模式 = 3,  // shoulder: the caster's rotation, the offset in the caster's frame
    聚焦模式 = 4,  // focus: the offset in the frame looking from caster to target, looking at it
};

/// One timed action of the game camera: a move, a spin, an orbit or a combination, eased over a
/// duration of unscaled time, stepped by the manager's update. Angles in degrees, times in seconds.
struct CameraAction {
    enum class CameraActionType : std::int32_t {
        移动 = 0,       // straight line to a point
        自旋 = 1,       // offset, angles, field of view and distance
        公旋 = 2,       // orbit about a centre
        移动_自旋 = 3,  // both of the first two
        公旋_自旋 = 4,  // orbit and spin
    };

    CameraActionType cat = CameraActionType::移动;
    CameraState toCs = CameraState::默认;  // the mode the action runs in
    float startTime = 0, endTime = 0, time = 0;
    bool init = false;
    // Moves: start and end positions. Orbits: the start offset from the centre, and the point
    // orbited towards.
    Tessel::Vector3 from, to;
    Tessel::Vector3 dir;  // unit
    float dis = 0;
    Tessel::Vector3 toOffset;
    float toVer = 0, toHor = 0, toRot = 0, toFov = 0, toLen = 0;
    Tessel::Ref<Tessel::Transform> centerT;
    Tessel::Vector3 centerV;
    Tessel::Vector3 axis;
    float angle = 0;
    float length = 0;
    Tessel::Vector3 fromOffset;
    float fromVer = 0, fromHor = 0, fromRot = 0, fromFov = 0, fromLen = 0;
    float pow = 1;
    Tessel::Delegate<void()> callBack;

    bool Moves() const { return cat == CameraActionType::移动 || cat == CameraActionType::移动_自旋; }
    bool Orbits() const { return cat == CameraActionType::公旋 || cat == CameraActionType::公旋_自旋; }
    bool Spins() const {
        return cat == CameraActionType::自旋 || cat == CameraActionType::移动_自旋 ||
               cat == CameraActionType::公旋_自旋;
    }
};

}  // namespace Vesk::VeskEngine::Game
