/*
 * Builds an animator controller from JSON text and answers lookups over the result: its distinct
 * clips, and its parameters by name or hash. The text names clips, parameters and states; loading
 * turns the clips into pointers through a lookup the caller supplies, and the rest into list
 * indices. This fixes the order of the work: parameters are read before layers, and all states of
 * a layer before its transitions. Malformed input ends in a DataError, and the half-built
 * controller is destroyed before the error leaves.
 */
#include "engine/animation/AnimatorController.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"

namespace Tessel {

// CRC-32 of the name's bytes, so case matters. The result is the same 32 bits read as signed, and
// about half of all names give a negative id: "123456789" has the CRC 0xCBF43926, returned as
// -873187034. A negative hash is therefore valid and must not be taken for "not found".
std::int32_t AnimatorHash(std::string_view name) {
    auto crc = crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
    // zlib returns an unsigned long, which has 64 bits on some platforms; cutting it to 32
    // unsigned bits first gives the same id everywhere.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc));
}

// Each clip appears once, in order of first use, with unset references left out. A state playing
// Idle, then a blend of Walk and Run, then a state playing Walk gives Idle, Walk, Run.
std::vector<AnimationClip*> AnimatorController::animationClips() const {
    std::vector<AnimationClip*> clips;
    auto add = [&clips](const Ref<AnimationClip>& ref) {
        AnimationClip* c = ref.Get();
        if (c && std::find(clips.begin(), clips.end(), c) == clips.end()) clips.push_back(c);
    };
    for (const AnimatorLayer& layer : layers)
        for (const AnimatorState& state : layer.states) {
            // A state can carry a single clip, blend motions or both, so both places are
            // collected.
            add(state.clip);
            for (const BlendMotion& m : state.motions) add(m.clip);
        }
    return clips;
}

// Returns an index into `parameters`, or -1. Duplicate names are not rejected on loading; the
// first one wins here and in the lookup by hash.
std::int32_t AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t AnimatorController::FindParameter(std::int32_t nameHash) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == nameHash) return static_cast<std::int32_t>(i);
    return -1;
}

namespace {

using Json = nlohmann::json;

// Fetches a required member and checks its type with the given predicate, such as &Json::is_array.
// A missing key and a wrong type give the same error. The reference points into `object`, so it is
// good only while the document lives.
const Json& Need(const Json& object, const char* key, bool (Json::*is)() const noexcept, const char* what) {
    auto it = object.find(key);
    if (it == object.end() || !((*it).*is)())
        throw DataError(std::string("an animator controller's \"") + key + "\" is not " + what);
    return *it;
}

// Only an absent key yields `otherwise`; a key that is present with null or text is an error.
float NumberOr(const Json& object, const char* key, float otherwise) {
    auto it = object.find(key);
    if (it == object.end()) return otherwise;
    // Finiteness is tested after narrowing to float, so 1e39, a valid JSON number, is refused
    // because it becomes infinity as a float.
    if (!it->is_number() || !std::isfinite(it->get<float>()))
        throw DataError(std::string("an animator controller's \"") + key + "\" is not a number");
    return it->get<float>();
}

// Accepts only JSON true and false; 0 and 1 are errors, not flags.
bool FlagOr(const Json& object, const char* key, bool otherwise) {
    auto it = object.find(key);
    if (it == object.end()) return otherwise;
    if (!it->is_boolean())
        throw DataError(std::string("an animator controller's \"") + key + "\" is not true or false");
    return it->get<bool>();
}

// Matches the text exactly, including case. E must be spelled out at the call, as it can't be
// deduced from a nested braced list.
template <class E>
E EnumOf(const Json& value, std::initializer_list<std::pair<const char*, E>> names, const char* what) {
    for (const auto& [name, e] : names)
        if (value.is_string() && value == name) return e;
    throw DataError(std::string("an animator controller has an unknown ") + what);
}

}  // namespace

// Looks clips up by name in a list: null entries are skipped and the first of several equal names
// is taken. The null returned for an unknown name becomes a DataError in the overload below.
AnimatorController* AnimatorController::FromJson(std::string_view text, std::span<AnimationClip* const> clips) {
    return FromJson(text, [clips](const std::string& name) -> AnimationClip* {
        for (AnimationClip* clip : clips)
            if (clip && clip->name() == name) return clip;
        return nullptr;
    });
}

AnimatorController* AnimatorController::FromJson(std::string_view text,
                                                 const std::function<AnimationClip*(const std::string&)>& clipNamed_) {
    // With exceptions switched off, a syntax error comes back as a discarded value. Both checks
    // run before the controller is created, so there is nothing to destroy when they throw.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw DataError("an animator controller is not a JSON object");
    auto* c = Object::New<AnimatorController>();
    // From here until the return, `c` is held only by a raw pointer, so every way out by exception
    // has to pass through a handler that destroys it.
    try {
        // The name is optional, and one that is not text is ignored rather than refused.
        if (auto it = doc.find("name"); it != doc.end() && it->is_string()) c->set_name(it->get<std::string>());
        auto clipNamed = [&clipNamed_](const Json& name) {
            if (!name.is_string()) throw DataError("an animator state names its clip with something other than text");
            if (AnimationClip* clip = clipNamed_(name.get<std::string>())) return clip;
            throw DataError("an animator state uses the clip \"" + name.get<std::string>() + "\", which is missing");
        };
        if (doc.contains("parameters"))
            for (const Json& p : Need(doc, "parameters", &Json::is_array, "a list")) {
                if (!p.is_object()) throw DataError("an animator parameter is not an object");
                AnimatorParameter param;
                param.name = Need(p, "name", &Json::is_string, "text").get<std::string>();
                param.nameHash = AnimatorHash(param.name);
                param.type =
                    EnumOf<AnimatorControllerParameterType>(Need(p, "type", &Json::is_string, "text"),
                                                            {{"Float", AnimatorControllerParameterType::Float},
                                                             {"Int", AnimatorControllerParameterType::Int},
                                                             {"Bool", AnimatorControllerParameterType::Bool},
                                                             {"Trigger", AnimatorControllerParameterType::Trigger}},
                                                            "parameter type");
                // "default" must be a number even for a Bool, whose flag goes in "defaultBool".
                // All three defaults are filled whatever the type: 2.7 gives the float 2.7, the
                // integer 2 and, without "defaultBool", true.
                float value = NumberOr(p, "default", 0);
                param.defaultFloat = value;
                // Converting a float outside the int32 range is undefined, hence the clamp. The
                // upper bound is the largest float below 2^31, since 2147483647 itself would round
                // up to 2147483648 and overflow.
                param.defaultInt = static_cast<std::int32_t>(std::clamp(value, -2147483648.0f, 2147483520.0f));
                param.defaultBool = FlagOr(p, "defaultBool", value != 0);
                c->parameters.push_back(std::move(param));
            }
        // Searches the parameters read so far, which is why the whole parameter list is loaded
        // before any layer.
        auto parameterOf = [c](const Json& name) {
            std::int32_t i = name.is_string() ? c->FindParameter(name.get<std::string_view>()) : -1;
            if (i < 0) throw DataError("an animator controller refers to a parameter it does not have");
            return i;
        };
        for (const Json& l : Need(doc, "layers", &Json::is_array, "a list")) {
            if (!l.is_object()) throw DataError("an animator layer is not an object");
            AnimatorLayer layer;
            layer.name = Need(l, "name", &Json::is_string, "text").get<std::string>();
            for (const Json& s : Need(l, "states", &Json::is_array, "a list")) {
                if (!s.is_object()) throw DataError("an animator state is not an object");
                AnimatorState state;
                state.name = Need(s, "name", &Json::is_string, "text").get<std::string>();
                state.nameHash = AnimatorHash(state.name);
                // The full path is layer name, dot, state name: "Run" in the layer "Base" hashes
                // "Base.Run". States of the same name in different layers thus share nameHash but
                // differ here.
                state.fullPathHash = AnimatorHash(layer.name + "." + state.name);
                state.speed = NumberOr(s, "speed", 1);
                if (auto it = s.find("motion"); it != s.end()) state.clip = clipNamed(*it);
                if (auto it = s.find("blend"); it != s.end()) {
                    if (!it->is_object()) throw DataError("an animator blend is not an object");
                    state.blendParameter = parameterOf(Need(*it, "parameter", &Json::is_string, "text"));
                    for (const Json& m : Need(*it, "motions", &Json::is_array, "a list")) {
                        if (!m.is_object()) throw DataError("an animator blend motion is not an object");
                        state.motions.push_back(
                            {clipNamed(Need(m, "clip", &Json::is_string, "text")), NumberOr(m, "threshold", 0)});
                    }
                    // Motions end up in ascending threshold whatever their order in the text: 5,
                    // 0, 2 becomes 0, 2, 5. Equal thresholds keep their written order.
                    std::stable_sort(
                        state.motions.begin(), state.motions.end(),
                        [](const BlendMotion& a, const BlendMotion& b) { return a.threshold < b.threshold; });
                }
                layer.states.push_back(std::move(state));
            }
            // Runs once the layer's states are all in place, so a transition may lead to a state
            // written later in the list. Of two states with the same name, the first is found.
            auto stateOf = [&layer](const Json& name) {
                if (name.is_string())
                    for (std::size_t i = 0; i < layer.states.size(); ++i)
                        if (layer.states[i].name == name.get<std::string>()) return static_cast<std::int32_t>(i);
                throw DataError("an animator transition refers to a state its layer does not have");
            };
            // A layer with states but no "defaultState" keeps the value AnimatorLayer starts with.
            // -1 marks a layer without states; naming a default state there throws, as nothing can
            // match.
            if (auto it = l.find("defaultState"); it != l.end())
                layer.defaultState = stateOf(*it);
            else if (layer.states.empty())
                layer.defaultState = -1;
            // Shared by both kinds of transition. Only "to" is required; a negative duration
            // becomes 0, while exitTime and offset are taken as written.
            auto transitionOf = [&](const Json& t) {
                if (!t.is_object()) throw DataError("an animator transition is not an object");
                AnimatorTransition tr;
                tr.destination = stateOf(Need(t, "to", &Json::is_string, "text"));
                tr.hasExitTime = FlagOr(t, "hasExitTime", false);
                tr.hasFixedDuration = FlagOr(t, "fixedDuration", true);
                tr.exitTime = NumberOr(t, "exitTime", 1);
                tr.duration = std::max(0.0f, NumberOr(t, "duration", 0));
                tr.offset = NumberOr(t, "offset", 0);
                if (t.contains("conditions"))
                    for (const Json& k : Need(t, "conditions", &Json::is_array, "a list")) {
                        if (!k.is_object()) throw DataError("an animator condition is not an object");
                        AnimatorCondition cond;
                        cond.parameter = parameterOf(Need(k, "parameter", &Json::is_string, "text"));
                        cond.mode = EnumOf<AnimatorConditionMode>(Need(k, "mode", &Json::is_string, "text"),
                                                                  {{"If", AnimatorConditionMode::If},
                                                                   {"IfNot", AnimatorConditionMode::IfNot},
                                                                   {"Greater", AnimatorConditionMode::Greater},
                                                                   {"Less", AnimatorConditionMode::Less},
                                                                   {"Equals", AnimatorConditionMode::Equals},
                                                                   {"NotEqual", AnimatorConditionMode::NotEqual}},
                                                                  "condition mode");
                        cond.threshold = NumberOr(k, "threshold", 0);
                        tr.conditions.push_back(cond);
                    }
                return tr;
            };
            // These have no source state: they are kept on the layer, and a "from" in them is not
            // read.
            if (l.contains("anyStateTransitions"))
                for (const Json& t : Need(l, "anyStateTransitions", &Json::is_array, "a list"))
                    layer.anyStateTransitions.push_back(transitionOf(t));
            if (l.contains("transitions"))
                for (const Json& t : Need(l, "transitions", &Json::is_array, "a list")) {
                    // The flat list is dealt out to the source states, keeping its order within
                    // each: A to B, C to A, A to C leaves A with B, then C.
                    std::int32_t from = stateOf(Need(t, "from", &Json::is_string, "text"));
                    AnimatorTransition tr = transitionOf(t);
                    layer.states[static_cast<std::size_t>(from)].transitions.push_back(std::move(tr));
                }
            // Must stay last in the loop body: stateOf and transitionOf refer to `layer`, which is
            // emptied by the move.
            c->layers.push_back(std::move(layer));
        }
    } catch (const Json::exception& e) {
        Object::DestroyImmediate(c);
        throw DataError(std::string("an animator controller does not read: ") + e.what());
    } catch (const std::exception&) {
        Object::DestroyImmediate(c);
        throw;
    }
    return c;
}

// FromJson is overloaded, so a lambda picks the version taking a list of clips; the vector
// converts to a span for the length of the call.
void DescribeAnimatorController(TypeRegistry& types) {
    types.Class<AnimatorController>("Tessel.AnimatorController")
        .Base<Object>()
        .Function<[](const std::string& text, const std::vector<AnimationClip*>& clips) {
            return AnimatorController::FromJson(text, clips);
        }>("FromJson")
        .Property<&AnimatorController::animationClips>("animationClips")
        .Property<[](const AnimatorController& c) { return static_cast<std::int32_t>(c.layers.size()); }>("layerCount");
}

}  // namespace Tessel
