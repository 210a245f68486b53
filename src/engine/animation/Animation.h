#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Component.h"

namespace Tessel {

class TypeRegistry;

/// One clip of a legacy animation, with its own play head.
class AnimationState {
public:
    AnimationState(AnimationClip* clip, std::string name) : _clip(clip), _name(std::move(name)) {}

    const std::string& name() const { return _name; }
    AnimationClip* clip() const { return _clip.Get(); }
    float length() const { return _clip ? _clip->length() : 0; }
    float time = 0;  // seconds
    float speed = 1;
    bool enabled = false;
    float weight = 1;
    /// Default takes the clip's own.
    WrapMode wrapMode = WrapMode::Default;
    float normalizedTime() const { return length() > 0 ? time / length() : 0; }
    void set_normalizedTime(float t) { time = t * length(); }
    WrapMode EffectiveWrapMode() const;

private:
    Ref<AnimationClip> _clip;
    std::string _name;
};

/// Plays clips on its object's tree by name, one at a time. A clip played once stops at its end
/// and goes back to its start; one that clamps holds its last pose. Main thread only.
class Animation : public Component {
public:
    /// The default clip, played by Play() and, with `playAutomatically`, at start.
    AnimationClip* clip() const { return _clip.Get(); }
    void set_clip(AnimationClip* clip);
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    /// Adds a clip under a name (its own name for none), replacing one of that name.
    void AddClip(AnimationClip* clip, const std::string& name);
    void RemoveClip(const std::string& name);
    AnimationClip* GetClip(const std::string& name) const;
    std::int32_t GetClipCount() const { return static_cast<std::int32_t>(_states.size()); }
    /// The state of that name, or null.
    std::shared_ptr<AnimationState> GetState(const std::string& name) const;

    /// Plays the default clip, or the named one, from its start; false when there is none.
    bool Play();
    bool Play(const std::string& name);
    void Stop();
    void Stop(const std::string& name);
    bool isPlaying() const;
    bool IsPlaying(const std::string& name) const;
    /// Puts the tree where the playing states have it now.
    void Sample();

    /// Advances the playing states; the engine calls it each frame.
    void Advance(float deltaTime);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend void DescribeAnimation(TypeRegistry& types);
    Ref<AnimationClip> _clip;
    // Every clip added, stored so that a template or a copy brings its clips along.
    std::vector<Ref<AnimationClip>> _clips;
    std::vector<std::shared_ptr<AnimationState>> _states;
};

void DescribeAnimation(TypeRegistry& types);

}  // namespace Tessel
