/*
 * Keeps a play head for each named clip and poses the object's tree from the heads that are
 * enabled. Awake turns the stored clips into states, Play enables one state and disables the rest,
 * and Advance moves the enabled ones on, gathers the events they pass, fires them and ends with
 * Sample. AddClip and RemoveClip change the list of clips and the list of states together. Event
 * handlers run inside Advance and can change or destroy the component, and the order of its steps
 * allows for that.
 */
#include "engine/animation/Animation.h"

#include <algorithm>

#include "engine/animation/AnimationSystem.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

// The result can still be Default, when state and clip both say so; Advance then ends the state as
// it does for Once, and Sample clamps it.
WrapMode AnimationState::EffectiveWrapMode() const {
    if (wrapMode != WrapMode::Default) return wrapMode;
    return _clip ? _clip->wrapMode : WrapMode::Once;
}

void Animation::set_clip(AnimationClip* clip) {
    _clip = clip;
    if (clip && !GetState(clip->name())) AddClip(clip, clip->name());
}

void Animation::AddClip(AnimationClip* clip, const std::string& name) {
    if (!clip) throw ArgumentError("no clip to add");
    // A copy, because `name` may refer to the name of the very state that RemoveClip drops next.
    std::string key = name.empty() ? clip->name() : name;
    RemoveClip(key);
    _states.push_back(std::make_shared<AnimationState>(clip, key));
    // Searched after RemoveClip, which may just have unlisted this clip. A clip added under two
    // names has two states but one entry here.
    if (std::find(_clips.begin(), _clips.end(), clip) == _clips.end()) _clips.emplace_back(clip);
}

void Animation::RemoveClip(const std::string& name) {
    std::erase_if(_states, [&name](const auto& s) { return s->name() == name; });
    // A clip stays listed while another state still uses it. The default clip is not cleared, but
    // without a state Play() returns false for it.
    std::erase_if(_clips, [this](const Ref<AnimationClip>& c) {
        return !c || std::none_of(_states.begin(), _states.end(), [&c](const auto& s) { return s->clip() == c.Get(); });
    });
}

AnimationClip* Animation::GetClip(const std::string& name) const {
    auto state = GetState(name);
    return state ? state->clip() : nullptr;
}

std::shared_ptr<AnimationState> Animation::GetState(const std::string& name) const {
    for (const auto& s : _states)
        if (s->name() == name) return s;
    return nullptr;
}

bool Animation::Play() {
    AnimationClip* c = clip();
    if (!c) return false;
    for (const auto& s : _states)
        if (s->clip() == c) return Play(s->name());
    return false;
}

bool Animation::Play(const std::string& name) {
    auto state = GetState(name);
    if (!state || !state->clip()) return false;
    for (const auto& s : _states) s->enabled = false;
    state->enabled = true;
    state->time = 0;
    // The component's mode is written into the state and stays there for later plays; a mode the
    // state already has wins over it.
    if (state->wrapMode == WrapMode::Default && wrapMode != WrapMode::Default) state->wrapMode = wrapMode;
    Sample();
    return true;
}

// Rewinds without sampling, so the tree keeps the pose it has.
void Animation::Stop() {
    for (const auto& s : _states) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::Stop(const std::string& name) {
    if (auto s = GetState(name)) {
        s->enabled = false;
        s->time = 0;
    }
}

// A state that clamps or loops stays enabled past its length, so it counts as playing until it is
// stopped or another is played.
bool Animation::isPlaying() const {
    return std::any_of(_states.begin(), _states.end(), [](const auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
    auto s = GetState(name);
    return s && s->enabled;
}

void Animation::Sample() {
    for (const auto& s : _states)
        if (s->enabled && s->clip()) {
            WrapMode mode = s->EffectiveWrapMode();
            float length = s->length();
            // With a length of 2 and a time of 2.5, a state played once samples at 2.
            float t = mode == WrapMode::Loop || mode == WrapMode::PingPong ? WrapTime(s->time, length, mode)
                                                                           : std::clamp(s->time, 0.0f, length);
            AnimationClip& clip = *s->clip();
            WrapMode own = clip.wrapMode;
            clip.wrapMode = WrapMode::ClampForever;  // the time is folded here already
            clip.SampleAnimation(sceneObject(), t);
            clip.wrapMode = own;
        }
}

void Animation::Advance(float deltaTime) {
    // Handlers may destroy the component or change its states, so `self` tells whether it still
    // exists and the loop walks a copy of the list.
    Ref<Animation> self(this);
    for (const auto& s : std::vector(_states)) {
        if (!s->enabled || !s->clip()) continue;
        float before = s->time;
        s->time += deltaTime * s->speed;
        WrapMode mode = s->EffectiveWrapMode();
        float length = s->length();
        bool ended = (mode == WrapMode::Once || mode == WrapMode::Default) && s->time >= length;
        AnimationClip& clip = *s->clip();
        // The window is cut at the end of a clip played once: from 1.9 to 2.2 with length 2 it is
        // 1.9 to 2.
        float from = before, to = std::min(s->time, ended ? length : s->time);
        std::vector<AnimationEvent> due;
        for (const AnimationEvent& e : clip.events()) {
            float at = e.time;
            // A looping time is never folded back, so each lap k is tried. With length 2 and a
            // step from 1.9 to 2.3, an event at 0.1 gives 0.1 in lap 0, already past, and 2.1 in
            // lap 1, which is due. The start of the window is excluded and its end included, so no
            // event fires in two adjoining steps; an event at 0 needs the extra test to fire at
            // the start.
            if (mode == WrapMode::Loop && length > 0)
                for (float k = std::floor(from / length); k * length <= to; ++k) {
                    float t = k * length + at;
                    if ((from < t || (from == 0 && t == 0)) && t <= to) due.push_back(e);
                }
            else if ((from < at || (from == 0 && at == 0)) && at <= to)
                due.push_back(e);
        }
        // The last pose is sampled while the state is still enabled, since Sample skips disabled
        // ones. The reset comes before the events, so a handler that plays the clip again is not
        // undone.
        if (ended) {
            s->time = length;
            Sample();
            s->enabled = false;
            s->time = 0;
        }
        for (const AnimationEvent& e : due) {
            if (!self) return;
            FireAnimationEvent(sceneObject(), e);
        }
    }
    if (self) Sample();
}

void Animation::Awake() {
    // Clips that came with a template or a copy get their states under their own names.
    const auto stored = _clips;
    // Walks the copy because AddClip calls RemoveClip, which unlists clips that have no state yet.
    // With A and B stored, adding A empties `_clips` before A goes back in, and B is then reached
    // only through the copy.
    for (const Ref<AnimationClip>& c : stored)
        if (c && !GetState(c->name())) AddClip(c.Get(), c->name());
    if (_clip && !GetState(_clip->name())) AddClip(_clip.Get(), _clip->name());
}

// Needs the states made in Awake, as Play() finds the default clip through them.
void Animation::Start() {
    if (playAutomatically && clip()) Play();
}

void Animation::OnEnable() {
    Detail::AnimationSystem::Instance().Add(this);
}
void Animation::OnDisable() {
    Detail::AnimationSystem::Instance().Remove(this);
}

void DescribeAnimation(TypeRegistry& types) {
    types.Class<AnimationState>("Tessel.AnimationState")
        .Property<&AnimationState::name>("name")
        .Property<&AnimationState::clip>("clip")
        .Property<&AnimationState::length>("length")
        .Field<&AnimationState::time>("time")
        .Field<&AnimationState::speed>("speed")
        .Field<&AnimationState::enabled>("enabled")
        .Field<&AnimationState::weight>("weight")
        .Field<&AnimationState::wrapMode>("wrapMode")
        .Property<&AnimationState::normalizedTime, &AnimationState::set_normalizedTime>("normalizedTime");
    // The name "clip" is described twice: the property goes through set_clip, while the raw
    // fields, marked Publish::No, bypass it and leave the states to Awake.
    DescribeComponent<Animation>(types, "Tessel.Animation")
        .Base<Component>()
        .Property<&Animation::clip, &Animation::set_clip>("clip")
        .Field<&Animation::_clip>("clip", Publish::No)
        .Field<&Animation::_clips>("clips", Publish::No)
        .Field<&Animation::playAutomatically>("playAutomatically")
        .Field<&Animation::wrapMode>("wrapMode")
        .Method<&Animation::AddClip>("AddClip")
        .Method<&Animation::RemoveClip>("RemoveClip")
        .Method<&Animation::GetClip>("GetClip")
        .Method<&Animation::GetClipCount>("GetClipCount")
        .Method<&Animation::GetState>("GetState")
        .Method<static_cast<bool (Animation::*)()>(&Animation::Play)>("Play")
        .Method<static_cast<bool (Animation::*)(const std::string&)>(&Animation::Play)>("Play")
        .Method<static_cast<void (Animation::*)()>(&Animation::Stop)>("Stop")
        .Method<static_cast<void (Animation::*)(const std::string&)>(&Animation::Stop)>("Stop")
        .Property<&Animation::isPlaying>("isPlaying")
        .Method<&Animation::IsPlaying>("IsPlaying")
        .Method<&Animation::Sample>("Sample");
}

}  // namespace Tessel
