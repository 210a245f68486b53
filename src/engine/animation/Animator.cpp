/*
 * Runs the layered state machine of a controller and writes the blended result to the transforms
 * below the animated object. Bind works out once which transform and which numbered channel each
 * clip curve drives; Advance then uses those tables on every step to move the states on, choose
 * transitions, mix the clips layer by layer, write the bones and, last, send events. Parameters
 * are kept as plain numbers that conditions and blends read by index. Layers, parameters and
 * curves are matched with the controller by position, so a controller whose make-up changes has to
 * be bound again.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Console.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {

/// The blend of the animator being advanced, per channel (target * 10 + property). One set for
/// all animators keeps each one small; events are sent only after it is written out.
struct Scratch {
    // `sum` and `weight` gather the weighted values and the total weight of one layer and are
    // cleared for the next; `final` carries the result from layer to layer.
    std::vector<float> sum, weight, final;
};
// The vectors keep their memory from one animator to the next, and also their old contents, so a
// channel has to be written before it is read.
Scratch& Blend() {
    static Scratch scratch;
    return scratch;
}

}  // namespace

bool AnimatorStateInfo::IsName(const std::string& name) const {
    std::int32_t h = AnimatorHash(name);
    return h == fullPathHash || h == shortNameHash;
}

void Animator::Awake() {
    // A controller that came with a template or a copy is bound to this object's own tree.
    if (_controller && _layers.empty()) Bind();
}

void Animator::OnEnable() {
    Detail::AnimationSystem::Instance().Add(this);
}
void Animator::OnDisable() {
    Detail::AnimationSystem::Instance().Remove(this);
}

// Binds even when the same controller is given again: parameters return to their defaults and
// layers to their default states. Null leaves the animator empty, and Advance then does nothing.
void Animator::set_runtimeAnimatorController(AnimatorController* controller) {
    _controller = controller;
    Bind();
}

// Goes over the clips twice. The first pass collects the transforms and which of their properties
// are driven; from that the channels are numbered, and the second pass gives each curve its
// channel. The present values of the driven properties become the pose that shows wherever no
// layer animates, so the moment of binding matters.
void Animator::Bind() {
    _values.clear();
    _layers.clear();
    _layout.reset();
    _bones.clear();
    _defaults.clear();
    _watched.clear();
    // Advance compares this count with the present one and looks for lost bones only when
    // something has been destroyed in between.
    _checkedAt = Object::DestructionCount();
    _renderers.clear();
    AnimatorController* c = _controller.Get();
    if (!c) return;
    // The list is taken once; Unseen checks at each step which of them are active. A renderer
    // added later counts from the next binding on.
    for (Renderer* r : sceneObject()->GetComponentsInChildren<Renderer>(true)) _renderers.emplace_back(r);
    // One number per parameter in the controller's order, because conditions and blends refer to
    // parameters by index. Bools and triggers become 1 or 0.
    for (const AnimatorParameter& p : c->parameters)
        _values.push_back(p.type == AnimatorControllerParameterType::Float ? p.defaultFloat
                          : p.type == AnimatorControllerParameterType::Int ? static_cast<float>(p.defaultInt)
                                                                           : (p.defaultBool ? 1.0f : 0.0f));
    for (const AnimatorLayer& layer : c->layers) {
        LayerRun run;
        // -1 stands for a layer without states; StateOf gives null for it and Advance passes it
        // over.
        run.current.state = layer.states.empty() ? -1 : layer.defaultState;
        _layers.push_back(run);
    }
    Transform* root = transform();
    Layout layout;
    // Gives the index of the transform at a curve's path, or -1 if there is none. It compares
    // transforms, not paths, so two paths to the same transform share a target. `_bones` and
    // `layout.mask` grow together and keep the same indices.
    auto targetOf = [&](const AnimationBinding& b, bool add) -> std::int32_t {
        Transform* t = root ? (b.path.empty() ? root : root->Find(b.path)) : nullptr;
        if (!t) return -1;
        auto found = std::find(_bones.begin(), _bones.end(), t);
        if (found != _bones.end()) return static_cast<std::int32_t>(found - _bones.begin());
        if (!add) return -1;
        _bones.push_back(t);
        layout.mask.push_back(0);
        return static_cast<std::int32_t>(_bones.size() - 1);
    };
    const auto clips = c->animationClips();
    // One bit per AnimatedProperty, joined over the clips: a bone with curves for PositionY (1)
    // and RotationX (3) gets the mask 0x0A.
    for (AnimationClip* clip : clips)
        for (const AnimationBinding& b : clip->bindings())
            if (std::int32_t t = targetOf(b, true); t >= 0)
                layout.mask[static_cast<std::size_t>(t)] |=
                    static_cast<std::uint16_t>(1u << static_cast<int>(b.property));
    // Channels are packed, with none for properties nobody drives: if the first bone has the mask
    // 0x0A it takes channels 0 and 1, and the second starts at 2. Within a bone they follow the
    // order of the properties, which Advance relies on when it writes them back.
    for (std::size_t t = 0; t < _bones.size(); ++t) {
        _watched.emplace_back(_bones[t]);
        layout.first.push_back(static_cast<std::uint32_t>(_defaults.size()));
        for (int p = 0; p < 10; ++p)
            if (layout.mask[t] >> p & 1)
                _defaults.push_back(ReadProperty(*_bones[t], static_cast<AnimatedProperty>(p)));
    }
    // This has to wait until the masks are complete, as a bit added by a later clip would shift
    // the channels behind it.
    for (AnimationClip* clip : clips) {
        std::vector<std::int32_t> channels;
        for (const AnimationBinding& b : clip->bindings()) {
            std::int32_t t = targetOf(b, false);
            // Counting the driven properties below this one gives its place within the bone:
            // RotationX has `below` = 7, and 0x0A & 7 leaves one bit, so its channel is `first` +
            // 1.
            auto below = static_cast<unsigned>((1u << static_cast<int>(b.property)) - 1);
            // A curve without a target still gets an entry, -1, so that channels and bindings keep
            // the same index.
            channels.push_back(t < 0 ? -1
                                     : static_cast<std::int32_t>(layout.first[static_cast<std::size_t>(t)]) +
                                           std::popcount(layout.mask[static_cast<std::size_t>(t)] & below));
        }
        layout.clips.push_back(clip);
        layout.channels.push_back(std::move(channels));
    }
    // One layout for all that are alike.
    static std::vector<std::weak_ptr<const Layout>> known;
    // The list holds weak pointers, so a layout goes away with the last animator that uses it; its
    // dead entry is cleared out here at the next binding.
    std::erase_if(known, [](const auto& w) { return w.expired(); });
    for (const auto& w : known)
        if (auto shared = w.lock(); shared && *shared == layout) {
            _layout = shared;
            return;
        }
    _layout = std::make_shared<const Layout>(std::move(layout));
    known.push_back(_layout);
}

// Null for a clip that was not among the controller's clips at binding; AddClip then leaves it
// out.
const std::vector<std::int32_t>* Animator::ChannelsOf(const AnimationClip* clip) const {
    if (!_layout) return nullptr;
    for (std::size_t i = 0; i < _layout->clips.size(); ++i)
        if (_layout->clips[i] == clip) return &_layout->channels[i];
    return nullptr;
}

std::int32_t Animator::Parameter(std::int32_t id, AnimatorControllerParameterType) const {
    AnimatorController* c = _controller.Get();
    std::int32_t i = c ? c->FindParameter(id) : -1;
    if (i < 0 && logWarnings)
        Console::Instance().Log(LogKind::Warning, "Parameter with hash " + std::to_string(id) + " does not exist.");
    return i;
}

float Animator::GetFloat(std::int32_t id) const {
    std::int32_t i = Parameter(id, AnimatorControllerParameterType::Float);
    return i < 0 ? 0 : static_cast<float>(Value(i));
}
void Animator::SetFloat(std::int32_t id, float value) {
    if (std::int32_t i = Parameter(id, AnimatorControllerParameterType::Float); i >= 0)
        _values[static_cast<std::size_t>(i)] = value;
}
std::int32_t Animator::GetInteger(std::int32_t id) const {
    std::int32_t i = Parameter(id, AnimatorControllerParameterType::Int);
    return i < 0 ? 0 : static_cast<std::int32_t>(Value(i));
}
void Animator::SetInteger(std::int32_t id, std::int32_t value) {
    if (std::int32_t i = Parameter(id, AnimatorControllerParameterType::Int); i >= 0)
        _values[static_cast<std::size_t>(i)] = value;
}
bool Animator::GetBool(std::int32_t id) const {
    std::int32_t i = Parameter(id, AnimatorControllerParameterType::Bool);
    return i >= 0 && Value(i) != 0;
}
void Animator::SetBool(std::int32_t id, bool value) {
    if (std::int32_t i = Parameter(id, AnimatorControllerParameterType::Bool); i >= 0)
        _values[static_cast<std::size_t>(i)] = value ? 1 : 0;
}

std::int32_t Animator::layerCount() const {
    return static_cast<std::int32_t>(_layers.size());
}

// The pointer leads into the controller's own list, so it holds only while that list stays
// unchanged. The layer index must be valid and the controller present unless the state is -1.
const AnimatorState* Animator::StateOf(std::int32_t layer, const Playing& p) const {
    if (p.state < 0) return nullptr;
    return &_controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(p.state)];
}

// For a blend this changes with its parameter: with clips of 2 and 1 seconds at thresholds 0 and
// 1, the value 0.4 gives 2 * 0.6 + 1 * 0.4 = 1.6 seconds. The motions have to be in ascending
// order of threshold, and a value outside them takes the clip at that end.
float Animator::LengthOf(const AnimatorState& state) const {
    if (state.blendParameter < 0) return state.clip ? state.clip->length() : 0;
    // A blend lasts the length of its clips, weighted as they are blended now.
    float v = static_cast<float>(Value(state.blendParameter)), length = 0;
    const auto& m = state.motions;
    if (m.empty()) return 0;
    auto len = [](const BlendMotion& b) { return b.clip ? b.clip->length() : 0.0f; };
    if (v <= m.front().threshold) return len(m.front());
    if (v >= m.back().threshold) return len(m.back());
    for (std::size_t i = 0; i + 1 < m.size(); ++i)
        if (v <= m[i + 1].threshold) {
            float span = m[i + 1].threshold - m[i].threshold;
            float w = span > 0 ? (v - m[i].threshold) / span : 1;
            length = len(m[i]) * (1 - w) + len(m[i + 1]) * w;
            break;
        }
    return length;
}

AnimatorStateInfo Animator::InfoOf(std::int32_t layer, const Playing& p) const {
    AnimatorStateInfo info;
    const AnimatorState* s = StateOf(layer, p);
    if (!s) return info;
    info.fullPathHash = s->fullPathHash;
    info.shortNameHash = s->nameHash;
    info.length = LengthOf(*s);
    info.speed = s->speed;
    // State time is not wrapped, so this passes 1 with further loops: 5 seconds in a state of 2
    // seconds gives 2.5. A state without length counts as finished once time has passed.
    info.normalizedTime = info.length > 0 ? p.time / info.length : (p.time > 0 ? 1.0f : 0.0f);
    // A blend reports the looping of its first motion's clip.
    const AnimationClip* clip =
        s->clip ? s->clip.Get() : (s->motions.empty() ? nullptr : s->motions.front().clip.Get());
    info.loop = clip && clip->loop();
    return info;
}

// An animator that is not bound gives an empty info; on a bound one a wrong layer raises
// IndexError.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(std::int32_t layer) const {
    if (_layers.empty()) return {};
    if (layer < 0 || layer >= layerCount()) throw IndexError("the animator has no layer " + std::to_string(layer));
    return InfoOf(layer, _layers[static_cast<std::size_t>(layer)].current);
}

std::int32_t Animator::CurrentStateHash(std::int32_t layer) const {
    if (_layers.empty()) return 0;
    if (layer < 0 || layer >= layerCount()) throw IndexError("the animator has no layer " + std::to_string(layer));
    const AnimatorState* s = StateOf(layer, _layers[static_cast<std::size_t>(layer)].current);
    return s ? s->fullPathHash : 0;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(std::int32_t layer) const {
    if (_layers.empty()) return {};
    if (layer < 0 || layer >= layerCount()) throw IndexError("the animator has no layer " + std::to_string(layer));
    const LayerRun& run = _layers[static_cast<std::size_t>(layer)];
    // `next` keeps its old contents after a fade, so it means something only while `fading` is
    // set.
    return run.fading ? InfoOf(layer, run.next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(std::int32_t layer) const {
    if (layer < 0 || layer >= layerCount()) return false;
    return _layers[static_cast<std::size_t>(layer)].fading;
}

// Asks the controller itself, so it also answers before the animator is bound.
bool Animator::HasState(std::int32_t layer, std::int32_t stateHash) const {
    AnimatorController* c = _controller.Get();
    if (!c || layer < 0 || static_cast<std::size_t>(layer) >= c->layers.size()) return false;
    for (const AnimatorState& s : c->layers[static_cast<std::size_t>(layer)].states)
        if (s.fullPathHash == stateHash || s.nameHash == stateHash) return true;
    return false;
}

void Animator::Play(const std::string& stateName, std::int32_t layer, float normalizedTime) {
    Play(AnimatorHash(stateName), layer, normalizedTime);
}

// A negative layer searches the layers in order and takes the first that has the state. Hash 0
// means the state now playing. The switch is immediate and ends a running fade.
void Animator::Play(std::int32_t stateHash, std::int32_t layer, float normalizedTime) {
    AnimatorController* c = _controller.Get();
    if (!c) return;
    for (std::size_t l = 0; l < c->layers.size(); ++l) {
        if (layer >= 0 && static_cast<std::size_t>(layer) != l) continue;
        // Without a layer, hash 0 concerns the first layer alone; if that has no state, the search
        // ends here.
        if (layer < 0 && stateHash == 0 && l > 0) break;
        LayerRun& run = _layers[l];
        const auto& states = c->layers[l].states;
        std::int32_t found = stateHash == 0 ? run.current.state : -1;
        for (std::size_t i = 0; found < 0 && i < states.size(); ++i)
            if (states[i].fullPathHash == stateHash || states[i].nameHash == stateHash)
                found = static_cast<std::int32_t>(i);
        if (found < 0) continue;
        const AnimatorState& state = states[static_cast<std::size_t>(found)];
        // Normalized time becomes seconds: 0.5 in a state of 2 seconds starts at 1. When it is
        // unset, the state already playing goes on from where it is and another starts at 0.
        float time = normalizedTime != Unset      ? normalizedTime * LengthOf(state)
                     : found == run.current.state ? run.current.time
                                                  : 0.0f;
        run.current = {found, time};
        run.fading = false;
        return;
    }
    if (logWarnings)
        Console::Instance().Log(LogKind::Warning,
                                "Animator.Play: state with hash " + std::to_string(stateHash) + " could not be found.");
}

// Looks the state up as Play does, but a state that is not found is passed over without a warning.
void Animator::CrossFadeInFixedTime(std::int32_t stateHash, float duration, std::int32_t layer) {
    AnimatorController* c = _controller.Get();
    if (!c) return;
    for (std::size_t l = 0; l < c->layers.size(); ++l) {
        if (layer >= 0 && static_cast<std::size_t>(layer) != l) continue;
        const auto& states = c->layers[l].states;
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i].fullPathHash == stateHash || states[i].nameHash == stateHash) {
                AnimatorTransition t;
                t.destination = static_cast<std::int32_t>(i);
                t.duration = duration;
                // A fade already running is replaced: the state it led to is dropped, and the new
                // fade starts from the current one.
                Begin(_layers[l], static_cast<std::int32_t>(l), t, 0);
                return;
            }
    }
}

// The conditions must hold together. `before` and `after` are the state's time in seconds on
// either side of this step, needed to tell whether the exit time was crossed just now.
bool Animator::Holds(const AnimatorTransition& t, const AnimatorState& from, float before, float after) const {
    for (const AnimatorCondition& k : t.conditions) {
        double v = Value(k.parameter);
        bool ok = false;
        switch (k.mode) {
            case AnimatorConditionMode::If:
                ok = v != 0;
                break;
            case AnimatorConditionMode::IfNot:
                ok = v == 0;
                break;
            case AnimatorConditionMode::Greater:
                ok = v > k.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < k.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v == k.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v != k.threshold;
                break;
        }
        if (!ok) return false;
    }
    // With neither an exit time nor conditions, a transition is not taken.
    if (!t.hasExitTime) return !t.conditions.empty();
    float length = LengthOf(from);
    // A state without length has no point to wait for, so its exit time counts as reached.
    if (!(length > 0)) return true;
    float nb = before / length, na = after / length;
    if (na < t.exitTime) return false;
    const AnimationClip* clip = from.clip ? from.clip.Get() : nullptr;
    // A blend has no clip of its own here and is treated as looping.
    bool loops = clip ? clip->loop() : true;
    // A looping state passes its exit time once a loop; one that holds its end stays past it.
    return !loops || nb < t.exitTime || std::floor(na - t.exitTime) != std::floor(nb - t.exitTime);
}

// Starts a fade from the current state, or switches at once when there is no duration. The new
// state's start time is a fraction of its own length.
void Animator::Begin(LayerRun& run, std::int32_t layer, const AnimatorTransition& t, float sourceLength) {
    const AnimatorState& dest =
        _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(t.destination)];
    Playing next{t.destination, t.offset * LengthOf(dest)};
    // Unless fixed, the duration is a share of the source state: 0.25 of 2 seconds fades for half
    // a second.
    float duration = t.hasFixedDuration ? t.duration : t.duration * sourceLength;
    // Taking the transition uses up its triggers, so setting one once does not start a second
    // transition later.
    for (const AnimatorCondition& k : t.conditions)
        if (_controller->parameters[static_cast<std::size_t>(k.parameter)].type ==
            AnimatorControllerParameterType::Trigger)
            _values[static_cast<std::size_t>(k.parameter)] = 0;
    // Advance divides by the fade's duration, so zero, negative or NaN must not get past this
    // point.
    if (!(duration > 0)) {
        run.current = next;
        run.fading = false;
        return;
    }
    run.next = next;
    run.fading = true;
    run.fadeElapsed = 0;
    run.fadeDuration = duration;
}

void Animator::AddClip(const AnimationClip* clip, float time, float weight) {
    const std::vector<std::int32_t>* binding = ChannelsOf(clip);
    // A weight of zero adds nothing, which saves evaluating the incoming state on the step where a
    // fade begins.
    if (!binding || weight <= 0) return;
    float t = clip->loop() ? WrapTime(time, clip->length(), clip->wrapMode) : std::clamp(time, 0.0f, clip->length());
    const auto& curves = clip->bindings();
    Scratch& blend = Blend();
    // Both sizes limit the loop, because a clip may have gained curves since binding; those stay
    // out until the next one.
    for (std::size_t i = 0; i < curves.size() && i < binding->size(); ++i) {
        std::int32_t ch = (*binding)[i];
        if (ch < 0) continue;
        blend.sum[static_cast<std::size_t>(ch)] += weight * curves[i].curve.Evaluate(t);
        blend.weight[static_cast<std::size_t>(ch)] += weight;
    }
}

// Adds a state's clips to the shared sums. The clips of a blend are played at the same normalized
// position, so that strides of different length stay in step: at 0.8 of 1.6 seconds, a clip of 2
// seconds is read at 1 and one of 1 second at 0.5.
void Animator::Accumulate(const AnimatorState& state, float time, float weight) {
    if (state.blendParameter < 0) {
        if (const AnimationClip* clip = state.clip.Get()) AddClip(clip, time, weight);
        return;
    }
    const auto& m = state.motions;
    if (m.empty()) return;
    float length = LengthOf(state);
    float normalized = length > 0 ? time / length : 0;
    auto add = [&](const BlendMotion& b, float w) {
        if (const AnimationClip* clip = b.clip.Get()) AddClip(clip, normalized * clip->length(), weight * w);
    };
    float v = static_cast<float>(Value(state.blendParameter));
    if (v <= m.front().threshold) return add(m.front(), 1);
    if (v >= m.back().threshold) return add(m.back(), 1);
    for (std::size_t i = 0; i + 1 < m.size(); ++i)
        if (v <= m[i + 1].threshold) {
            float span = m[i + 1].threshold - m[i].threshold;
            float w = span > 0 ? (v - m[i].threshold) / span : 1;
            // The two weights add up to the weight passed in, so a blend counts as much as a
            // single clip.
            add(m[i], 1 - w);
            add(m[i + 1], w);
            return;
        }
}

// A quick test that may say yes for a blend whose heaviest clip has no events; FireEvents then
// sends nothing.
bool Animator::HasEvents(const AnimatorState& state) {
    if (const AnimationClip* clip = state.clip.Get()) return !clip->events().empty();
    for (const BlendMotion& b : state.motions)
        if (const AnimationClip* clip = b.clip.Get(); clip && !clip->events().empty()) return true;
    return false;
}

void Animator::FireEvents(const AnimatorState& state, float before, float after) {
    const AnimationClip* clip = state.clip.Get();
    float scale = 1;
    if (!clip && !state.motions.empty()) {
        // A blend sends the events of its heaviest clip.
        float v = static_cast<float>(Value(state.blendParameter));
        const BlendMotion* best = &state.motions.front();
        // Only the two motions around the value have weight, and the one with the nearer threshold
        // has more of it.
        for (const BlendMotion& b : state.motions)
            if (std::abs(b.threshold - v) < std::abs(best->threshold - v)) best = &b;
        clip = best->clip.Get();
        float length = LengthOf(state);
        // Turns state seconds into clip seconds: a clip of 2 seconds in a blend that lasts 1.6
        // runs 1.25 times as fast.
        scale = clip && length > 0 ? clip->length() / length : 0;
    }
    // Time that stands still or runs backwards sends no events.
    if (!clip || clip->events().empty() || !(after > before)) return;
    // The events are copied out first, since a receiver may change the clip's list while they are
    // being sent.
    std::vector<AnimationEvent> due;
    float from = before * scale, to = after * scale, length = clip->length();
    // The start is left out and the end included, so an event on the border of two steps is sent
    // once. One at time 0 would then be missed, so it is let in when the window starts at 0 and
    // has some length.
    auto window = [&](float a, float b) {
        for (const AnimationEvent& e : clip->events())
            if ((a < e.time || (a == 0 && e.time == 0 && b > 0)) && e.time <= b) due.push_back(e);
    };
    if (clip->loop() && length > 0) {
        // The span is cut into one window per loop: with length 1, a step from 0.9 to 1.2 gives
        // 0.9 to 1 and then 0 to 0.2.
        float first = std::floor(from / length), last = std::floor(to / length);
        first = std::max(first, last - 4);  // a long pause sends a few loops' events, not all
        // Counted in whole numbers: far from zero, adding 1 to a float may leave it as it was.
        const int loops = static_cast<int>(last - first);
        for (int i = 0; i <= loops; ++i) {
            const float k = first + static_cast<float>(i);
            window(std::max(from, k * length) - k * length, std::min(to, (k + 1) * length) - k * length);
        }
    } else {
        // Once the time is past the end, both limits are the length and the window is empty, so
        // the last events are not repeated.
        window(std::min(from, length), std::min(to, length));
    }
    Ref<Animator> self(this);
    for (const AnimationEvent& e : due) {
        if (!self || !sceneObject()) return;
        FireAnimationEvent(sceneObject(), e);
    }
}

// True only if there are active renderers and none of them is visible. An animator without active
// renderers counts as seen, because nothing shows that it is not.
bool Animator::Unseen() const {
    if (cullingMode == AnimatorCullingMode::AlwaysAnimate || !Detail::AnimationSystem::Instance().visibilityKnown())
        return false;
    bool any = false;
    for (const Ref<Renderer>& r : _renderers) {
        if (!r || !r->isActiveAndEnabled()) continue;
        if (r->isVisible()) return false;
        any = true;
    }
    return any;
}

void Animator::Prefetch() const {
    __builtin_prefetch(_controller.shell());
    __builtin_prefetch(_layers.data());
    const auto* bones = reinterpret_cast<const char*>(_bones.data());
    // Steps by 64 bytes, the same line size the system's walk uses; the bones themselves are not
    // read here.
    for (std::size_t offset = 0; offset < _bones.size() * sizeof(Transform*); offset += 64)
        __builtin_prefetch(bones + offset);
}

// Moves time on, picks transitions and blends the layers into the scratch channels, then writes
// the bones and sends events. Unless culling stops it completely, an unseen animator does
// everything except write the bones.
void Animator::Advance(float deltaTime) {
    AnimatorController* c = _controller.Get();
    // The layers are walked by the controller's count but index the animator's own list, so a
    // mismatch stops the step until the next binding.
    if (!c || _layers.size() != c->layers.size()) return;
    const bool unseen = Unseen();
    // Returns before time moves, so the states stand still until the object is seen again.
    if (unseen && cullingMode == AnimatorCullingMode::CullCompletely) return;
    // `_bones` holds plain pointers, so this has to run before one of them is used. A lost bone
    // becomes null instead of being removed, which keeps the indices of the layout right.
    if (_checkedAt != Object::DestructionCount()) {
        // A bone may be gone: its target is dropped, the rest still move.
        for (std::size_t i = 0; i < _bones.size(); ++i)
            if (!_watched[i]) _bones[i] = nullptr;
        _checkedAt = Object::DestructionCount();
    }
    // The bones are written at the end: their memory comes in while the curves are evaluated.
    if (!unseen)
        for (const Transform* bone : _bones)
            if (bone) bone->Prefetch();
    const float dt = deltaTime * speed;
    const std::size_t channels = _defaults.size();
    Scratch& blend = Blend();
    blend.final.resize(channels);
    blend.sum.resize(channels);
    blend.weight.resize(channels);
    struct Passed {
        const AnimatorState* state;
        float before, after;
    };
    std::array<Passed, 16> passed;  // the events of the first sixteen layers are sent
    std::size_t passedCount = 0;
    bool posed = false;
    for (std::size_t l = 0; l < c->layers.size(); ++l) {
        const AnimatorLayer& layer = c->layers[l];
        LayerRun& run = _layers[l];
        if (run.current.state < 0) continue;
        const auto li = static_cast<std::int32_t>(l);
        const AnimatorState* state = StateOf(li, run.current);
        float before = run.current.time;
        run.current.time += dt * state->speed;
        // Noted before a transition is chosen, so the state being left still sends this step's
        // events. The incoming state of a fade sends none until it has become the current one.
        if (passedCount < passed.size()) passed[passedCount++] = {state, before, run.current.time};
        if (run.fading) {
            const AnimatorState* next = StateOf(li, run.next);
            run.next.time += dt * next->speed;
            run.fadeElapsed += dt;
            // The incoming state has been running during the fade and keeps its time. Its own
            // transitions are first tested on the next step.
            if (run.fadeElapsed >= run.fadeDuration) {
                run.current = run.next;
                run.fading = false;
            }
        } else {
            // Reached only when the step began without a fade, so transitions do not interrupt
            // one. Those from any state come first, and the first that holds wins; one that leads
            // to the current state is left out, as it would restart it over and over.
            const AnimatorTransition* taken = nullptr;
            for (const AnimatorTransition& t : layer.anyStateTransitions)
                if (t.destination != run.current.state && Holds(t, *state, before, run.current.time)) {
                    taken = &t;
                    break;
                }
            for (std::size_t i = 0; !taken && i < state->transitions.size(); ++i)
                if (Holds(state->transitions[i], *state, before, run.current.time)) taken = &state->transitions[i];
            if (taken) Begin(run, li, *taken, LengthOf(*state));
        }

        std::fill_n(blend.sum.begin(), channels, 0.0f);
        std::fill_n(blend.weight.begin(), channels, 0.0f);
        // Read again, since a fade that ended or a transition without duration has changed the
        // current state.
        const AnimatorState* current = StateOf(li, run.current);
        if (run.fading) {
            // The two weights add up to 1, so a channel that both states animate is covered whole.
            float w = std::clamp(run.fadeElapsed / run.fadeDuration, 0.0f, 1.0f);
            Accumulate(*current, run.current.time, 1 - w);
            Accumulate(*StateOf(li, run.next), run.next.time, w);
        } else {
            Accumulate(*current, run.current.time, 1);
        }
        // Each layer lies over those before it, where it animates at all; the first over the
        // bound pose, which is read only where the layer does not cover it whole.
        for (std::size_t ch = 0; ch < channels; ++ch) {
            float w = std::min(blend.weight[ch], 1.0f);
            // For the first layer with a state, `final` still holds another animator's values, so
            // the bound pose is used instead.
            float below = w >= 1 ? 0 : (posed ? blend.final[ch] : _defaults[ch]);
            // A channel animated by just one side of a fade mixes with what lies below: weight
            // 0.25 and sum 2 over a value of 4 give 2 / 0.25 * 0.25 + 4 * 0.75 = 5.
            blend.final[ch] = w > 0 ? blend.sum[ch] / blend.weight[ch] * w + below * (1 - w) : below;
        }
        posed = true;
    }
    // No layer had a state, so the scratch was not filled and there is nothing to write or send.
    if (!posed) return;
    // An event may destroy the animator: the guard is taken only when a clip passed has events.
    auto fireAll = [&] {
        bool any = false;
        for (std::size_t i = 0; i < passedCount && !any; ++i) any = HasEvents(*passed[i].state);
        if (!any) return;
        Ref<Animator> self(this);
        // The guard is tested again before each state, as the events of one may have destroyed the
        // animator.
        for (std::size_t i = 0; i < passedCount && self; ++i)
            FireEvents(*passed[i].state, passed[i].before, passed[i].after);
    };
    if (unseen) return fireAll();  // the states ran; the bones stay where they are
    const Layout& layout = *_layout;
    for (std::size_t i = 0; i < _bones.size(); ++i) {
        Transform* bone = _bones[i];
        if (!bone) continue;
        const std::uint16_t mask = layout.mask[i];
        // Points at the bone's first channel. `take` moves on only for driven properties, so the
        // calls below must keep the order of AnimatedProperty or values would land in the wrong
        // place.
        const float* v = &blend.final[layout.first[i]];
        auto take = [mask, &v](int property, float& into) {
            if (mask >> property & 1) into = *v++;
        };
        // The three masks pick out the position (bits 0 to 2), rotation (3 to 6) and scale (7 to
        // 9). The present value is read first so that components without a curve are written back
        // unchanged.
        if (mask & 0x7) {
            Vector3 p = bone->localPosition();
            take(0, p.x), take(1, p.y), take(2, p.z);
            bone->set_localPosition(p);
        }
        if (mask & 0x78) {
            Quaternion q = bone->localRotation();
            take(3, q.x), take(4, q.y), take(5, q.z), take(6, q.w);
            // The transform normalises what it is given; a blend that cancels out leaves the bone.
            if (glm::length(q.glm()) > 1e-6f) bone->set_localRotation(q);
        }
        if (mask & 0x380) {
            Vector3 s = bone->localScale();
            take(7, s.x), take(8, s.y), take(9, s.z);
            bone->set_localScale(s);
        }
    }
    // This comes last because the animator may be gone afterwards; no member may be used below it.
    fireAll();
}

void DescribeAnimator(TypeRegistry& types) {
    types.Enum<AnimatorCullingMode>("Tessel.AnimatorCullingMode")
        .Value("AlwaysAnimate", AnimatorCullingMode::AlwaysAnimate)
        .Value("CullUpdateTransforms", AnimatorCullingMode::CullUpdateTransforms)
        .Value("CullCompletely", AnimatorCullingMode::CullCompletely);
    types.Class<AnimatorStateInfo>("Tessel.AnimatorStateInfo")
        .Constructor<>()
        .Field<&AnimatorStateInfo::fullPathHash>("fullPathHash")
        .Field<&AnimatorStateInfo::shortNameHash>("shortNameHash")
        .Field<&AnimatorStateInfo::normalizedTime>("normalizedTime")
        .Field<&AnimatorStateInfo::length>("length")
        .Field<&AnimatorStateInfo::speed>("speed")
        .Field<&AnimatorStateInfo::loop>("loop")
        .Method<&AnimatorStateInfo::IsName>("IsName");
    using ByName = void (Animator::*)(const std::string&);
    using ById = void (Animator::*)(std::int32_t);
    // The controller is registered twice under one name: as a plain field, which is set without
    // binding and leaves that to Awake, and as a property whose setter binds at once. Play has a
    // lambda for each number of arguments because a member pointer does not carry default
    // arguments.
    DescribeComponent<Animator>(types, "Tessel.Animator")
        .Base<Component>()
        .Field<&Animator::_controller>("runtimeAnimatorController", Publish::No)
        .Property<&Animator::runtimeAnimatorController, &Animator::set_runtimeAnimatorController>(
            "runtimeAnimatorController")
        .Field<&Animator::speed>("speed")
        .Field<&Animator::cullingMode>("cullingMode")
        .Field<&Animator::applyRootMotion>("applyRootMotion")
        .Field<&Animator::logWarnings>("logWarnings")
        .Property<&Animator::layerCount>("layerCount")
        .Method<[](Animator& a, std::int32_t hash) { a.Play(hash); }>("Play")
        .Method<[](Animator& a, std::int32_t hash, std::int32_t layer) { a.Play(hash, layer); }>("Play")
        .Method<[](Animator& a, std::int32_t hash, std::int32_t layer, float t) { a.Play(hash, layer, t); }>("Play")
        .Method<[](Animator& a, const std::string& name) { a.Play(name); }>("Play")
        .Method<[](Animator& a, const std::string& name, std::int32_t layer) { a.Play(name, layer); }>("Play")
        .Method<[](Animator& a, const std::string& name, std::int32_t layer, float t) { a.Play(name, layer, t); }>(
            "Play")
        .Method<[](Animator& a, std::int32_t hash, float d) { a.CrossFadeInFixedTime(hash, d); }>(
            "CrossFadeInFixedTime")
        .Method<&Animator::HasState>("HasState")
        .Method<&Animator::GetCurrentAnimatorStateInfo>("GetCurrentAnimatorStateInfo")
        .Method<&Animator::GetNextAnimatorStateInfo>("GetNextAnimatorStateInfo")
        .Method<&Animator::IsInTransition>("IsInTransition")
        .Method<static_cast<float (Animator::*)(const std::string&) const>(&Animator::GetFloat)>("GetFloat")
        .Method<static_cast<float (Animator::*)(std::int32_t) const>(&Animator::GetFloat)>("GetFloat")
        .Method<static_cast<void (Animator::*)(const std::string&, float)>(&Animator::SetFloat)>("SetFloat")
        .Method<static_cast<void (Animator::*)(std::int32_t, float)>(&Animator::SetFloat)>("SetFloat")
        .Method<static_cast<std::int32_t (Animator::*)(const std::string&) const>(&Animator::GetInteger)>("GetInteger")
        .Method<static_cast<std::int32_t (Animator::*)(std::int32_t) const>(&Animator::GetInteger)>("GetInteger")
        .Method<static_cast<void (Animator::*)(const std::string&, std::int32_t)>(&Animator::SetInteger)>("SetInteger")
        .Method<static_cast<void (Animator::*)(std::int32_t, std::int32_t)>(&Animator::SetInteger)>("SetInteger")
        .Method<static_cast<bool (Animator::*)(const std::string&) const>(&Animator::GetBool)>("GetBool")
        .Method<static_cast<void (Animator::*)(const std::string&, bool)>(&Animator::SetBool)>("SetBool")
        .Method<static_cast<ByName>(&Animator::SetTrigger)>("SetTrigger")
        .Method<static_cast<ById>(&Animator::SetTrigger)>("SetTrigger")
        .Method<static_cast<ByName>(&Animator::ResetTrigger)>("ResetTrigger")
        .Method<static_cast<ById>(&Animator::ResetTrigger)>("ResetTrigger")
        .Function<&Animator::StringToHash>("StringToHash");
}

}  // namespace Tessel
