#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/reflect/Object.h"

namespace Tessel {

class TypeRegistry;

enum class AnimatorControllerParameterType : std::int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

/// How a condition compares its parameter: If and IfNot test a flag or trigger.
enum class AnimatorConditionMode : std::int32_t { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

/// The hash of a state, parameter or layer name, the same wherever it is made.
std::int32_t AnimatorHash(std::string_view name);

struct AnimatorParameter {
    std::string name;
    std::int32_t nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    std::int32_t defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    std::int32_t parameter = -1;  // index in the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

/// A move from one state to another: when its conditions hold (and, with an exit time, once the
/// source has played that far), the destination fades in over `duration` (seconds when fixed,
/// else a share of the source's length), starting at `offset` of its own length.
struct AnimatorTransition {
    std::int32_t destination = -1;  // state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false, hasFixedDuration = true;
    float exitTime = 1, duration = 0, offset = 0;
};

/// One clip at a threshold of a blend.
struct BlendMotion {
    Ref<AnimationClip> clip;
    float threshold = 0;
};

struct AnimatorState {
    std::string name;
    std::int32_t nameHash = 0, fullPathHash = 0;
    Ref<AnimationClip> clip;           // a plain state
    std::int32_t blendParameter = -1;  // a blend between `motions` by one float parameter
    std::vector<BlendMotion> motions;  // thresholds rising
    float speed = 1;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    std::int32_t defaultState = 0;
};

/// The states of an animated object, the transitions between them and the parameters that drive
/// them. The clips stay owned by whoever loaded them. Main thread only.
class AnimatorController : public Object {
public:
    /// Reads a controller written by the content packer; its states name their clips, which are
    /// looked up among `clips` by name. Raises DataError for anything else, or a missing clip.
    static AnimatorController* FromJson(std::string_view text, std::span<AnimationClip* const> clips);
    /// The same, with the clips found by `clipNamed` (null for none).
    static AnimatorController* FromJson(std::string_view text,
                                        const std::function<AnimationClip*(const std::string&)>& clipNamed);

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    /// Every clip its states use, once each, in the order they are first met.
    std::vector<AnimationClip*> animationClips() const;
    std::int32_t FindParameter(std::string_view name) const;
    std::int32_t FindParameter(std::int32_t nameHash) const;
};

void DescribeAnimatorController(TypeRegistry& types);

}  // namespace Tessel
