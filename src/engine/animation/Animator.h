#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/reflect/LuaStack.h"
#include "engine/scene/Component.h"

namespace Tessel {

class Renderer;
class Transform;
class TypeRegistry;

enum class AnimatorCullingMode : std::int32_t { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

/// Where a layer is in a state. `normalizedTime` counts plays of the state: 2.5 is half way
/// through its third loop.
struct AnimatorStateInfo {
    std::int32_t fullPathHash = 0, shortNameHash = 0;
    float normalizedTime = 0, length = 0, speed = 1;
    bool loop = false;
    bool IsName(const std::string& name) const;
};

template <>
inline constexpr bool IsValueClass<AnimatorStateInfo> = true;

/// Plays a controller on its object's tree of transforms: each frame it advances the states of
/// every layer, takes the transitions whose conditions hold, fades, blends and writes the pose,
/// and sends the events of the clips it passes. Layers are applied in order, each over the last.
/// Parameters are looked up by name or by name hash. Main thread only.
class Animator : public Component {
public:
    static constexpr float Unset = -std::numeric_limits<float>::infinity();

    AnimatorController* runtimeAnimatorController() const { return _controller.Get(); }
    /// Binds a controller (or none): every layer starts in its default state, parameters at their
    /// defaults, and the clips' transforms are found below this object.
    void set_runtimeAnimatorController(AnimatorController* controller);

    float speed = 1;
    /// While pictures are drawn and none of the renderers below the animator is seen by a camera,
    /// CullUpdateTransforms runs the states and their events but leaves the bones where they are,
    /// and CullCompletely stops altogether. With no picture drawn (headless), no camera or no
    /// renderer, every animator animates.
    AnimatorCullingMode cullingMode = AnimatorCullingMode::CullUpdateTransforms;
    bool applyRootMotion = false;
    bool logWarnings = true;

    /// Plays a state now, found by full-path or short name hash (0: the current one), from a
    /// normalised time; Unset keeps the time of a state that already plays and starts another at 0.
    void Play(std::int32_t stateHash, std::int32_t layer = -1, float normalizedTime = Unset);
    void Play(const std::string& stateName, std::int32_t layer = -1, float normalizedTime = Unset);
    /// Fades to a state over `duration` seconds.
    void CrossFadeInFixedTime(std::int32_t stateHash, float duration, std::int32_t layer = -1);
    bool HasState(std::int32_t layer, std::int32_t stateHash) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(std::int32_t layer) const;
    /// The full-path hash of GetCurrentAnimatorStateInfo(layer), without working out the rest: for
    /// whoever follows the states of a crowd every frame.
    std::int32_t CurrentStateHash(std::int32_t layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(std::int32_t layer) const;
    bool IsInTransition(std::int32_t layer) const;
    std::int32_t layerCount() const;

    float GetFloat(const std::string& name) const { return GetFloat(AnimatorHash(name)); }
    float GetFloat(std::int32_t id) const;
    void SetFloat(const std::string& name, float value) { SetFloat(AnimatorHash(name), value); }
    void SetFloat(std::int32_t id, float value);
    std::int32_t GetInteger(const std::string& name) const { return GetInteger(AnimatorHash(name)); }
    std::int32_t GetInteger(std::int32_t id) const;
    void SetInteger(const std::string& name, std::int32_t value) { SetInteger(AnimatorHash(name), value); }
    void SetInteger(std::int32_t id, std::int32_t value);
    bool GetBool(const std::string& name) const { return GetBool(AnimatorHash(name)); }
    bool GetBool(std::int32_t id) const;
    void SetBool(const std::string& name, bool value) { SetBool(AnimatorHash(name), value); }
    void SetBool(std::int32_t id, bool value);
    void SetTrigger(const std::string& name) { SetBool(AnimatorHash(name), true); }
    void SetTrigger(std::int32_t id) { SetBool(id, true); }
    void ResetTrigger(const std::string& name) { SetBool(AnimatorHash(name), false); }
    void ResetTrigger(std::int32_t id) { SetBool(id, false); }

    static std::int32_t StringToHash(const std::string& name) { return AnimatorHash(name); }

    /// Advances by `deltaTime` seconds (times speed) and writes the pose; the engine calls it each
    /// frame for every enabled animator.
    void Advance(float deltaTime);

    /// Starts fetching into the processor's cache what the next Advance reads first, for a walk
    /// over many animators. Changes nothing.
    void Prefetch() const;
    /// Where CurrentStateHash and IsInTransition reach: for whoever keeps a crowd's addresses to
    /// fetch them ahead of its next frame. Addresses only, safe to fetch (never to read) once the
    /// animator has gone.
    std::array<const void*, 2> stateLines() const { return {&_layers, _layers.data()}; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend void DescribeAnimator(TypeRegistry& types);
    struct Playing {
        std::int32_t state = -1;
        float time = 0;  // seconds into the state
    };
    struct LayerRun {
        Playing current, next;
        float fadeElapsed = 0, fadeDuration = 0;
        bool fading = false;
    };
    /// Where the channels of each animated transform lie, and which channel each curve of each clip
    /// drives. Animators of the same controller on alike trees share one, which keeps a crowd of
    /// them small to walk every frame.
    struct Layout {
        std::vector<std::uint32_t> first;  // per target: its first channel, one per animated property in order
        std::vector<std::uint16_t> mask;   // per target: a bit per AnimatedProperty
        std::vector<const AnimationClip*> clips;
        std::vector<std::vector<std::int32_t>> channels;  // per clip, per curve; -1 for a path not found
        bool operator==(const Layout&) const = default;
    };

    double Value(std::int32_t parameter) const { return _values[static_cast<std::size_t>(parameter)]; }
    std::int32_t Parameter(std::int32_t id, AnimatorControllerParameterType type) const;
    const AnimatorState* StateOf(std::int32_t layer, const Playing& p) const;
    float LengthOf(const AnimatorState& state) const;
    AnimatorStateInfo InfoOf(std::int32_t layer, const Playing& p) const;
    bool Holds(const AnimatorTransition& t, const AnimatorState& from, float before, float after) const;
    void Begin(LayerRun& run, std::int32_t layer, const AnimatorTransition& t, float sourceLength);
    void Accumulate(const AnimatorState& state, float time, float weight);
    void AddClip(const AnimationClip* clip, float time, float weight);
    void Bind();
    const std::vector<std::int32_t>* ChannelsOf(const AnimationClip* clip) const;
    static bool HasEvents(const AnimatorState& state);
    void FireEvents(const AnimatorState& state, float before, float after);
    bool Unseen() const;

    Ref<AnimatorController> _controller;
    std::vector<double> _values;  // parameter values, flags as 0 or 1
    std::vector<LayerRun> _layers;
    std::shared_ptr<const Layout> _layout;
    std::vector<Transform*> _bones;         // per target
    std::vector<float> _defaults;           // per channel: the value it had when bound
    std::vector<Ref<Transform>> _watched;   // per target, looked at when objects have been destroyed
    std::vector<Ref<Renderer>> _renderers;  // below the animator when bound, for culling
    std::uint64_t _checkedAt = 0;
};

void DescribeAnimator(TypeRegistry& types);

}  // namespace Tessel
