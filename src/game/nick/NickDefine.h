#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "game/nick/NickStep.h"

namespace Tessel {
class Camera;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::NickUI {

class BaseNickPad;

/// The constants of name plates and floating numbers. Every one but `resNum` may be changed by
/// the scripts; `resPath` is theirs to fill with the string-registry ids of the plate templates.
struct NickDefine {
    using GenAction = Tessel::Delegate<std::shared_ptr<BaseNickPad>(std::int32_t)>;

    static constexpr std::int32_t resNum = 2;  // plate types
    static inline std::array<std::int32_t, resNum> resPath{0, 0};
    /// Per plate type, the factory of a new plate (NickPad::Gen, NickPad1::Gen).
    static std::array<GenAction, resNum> genAction;
    static inline std::string bgAtlas = "Global_Common";
    static inline std::string bgName = "main_task_team_bg";
    static inline std::string bloodAtlas = "Global_Common";
    static inline std::string bloodName = "main_task_pro";
    static inline std::string prepareAtlas = "Icon_PreSprite";
    static inline std::string prepareName = "PreSprite_default";
    /// Per level of floating number (0 to 2), its animation script.
    static std::array<std::shared_ptr<NickStep>, 3> step;
    // Read by the scripts only.
    static inline std::array<float, 3> time{0.4f, 1.0f, 0.3f};
    static inline std::array<Tessel::Vector3, 3> speed{Tessel::Vector3{}, Tessel::Vector3{},
                                                       Tessel::Vector3{0, 300, 0}};
    static inline std::int32_t length = 3;
    static inline float commonScale = 2;
    static inline float superScale = 2.25f;

    /// The camera's projection of a world point into screen pixels (z: distance in front).
    static Tessel::Vector3 WorldToScreen(Tessel::Vector3 worldPos, Tessel::Camera& camera);
    /// The camera's back-projection of a screen point.
    static Tessel::Vector3 ScreenToCanvas(Tessel::Vector3 screenPos, Tessel::Camera& camera);
    /// The level's script; raises for a level outside 0 to 2 or a script that is not set.
    static const NickStep& StepOf(std::int32_t level);
};

void DescribeNickDefine(Tessel::TypeRegistry& types);

}  // namespace MMO::NickUI
