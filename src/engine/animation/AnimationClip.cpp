/*
 * Stores curves that drive single components of transforms, together with timed events, and
 * applies them to a tree. FromJson builds a clip through the same SetCurve and AddEvent that other
 * callers use, and both stretch the length through Grow. SampleAnimation folds the time by the
 * clip's wrap mode, evaluates the curves into one pose for each target and then writes the poses
 * back. Events are not fired by sampling; FireAnimationEvent sends one when its caller decides it
 * is due.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {

// A name's index is cast to AnimatedProperty, so this order must match the enum. ReadProperty and
// SampleAnimation rely on it too: 0 to 2 are position, 3 to 6 rotation and 7 to 9 scale.
constexpr std::array<std::string_view, 10> PropertyNames{
    "localPosition.x", "localPosition.y", "localPosition.z", "localRotation.x", "localRotation.y",
    "localRotation.z", "localRotation.w", "localScale.x",    "localScale.y",    "localScale.z",
};

// Null means the key is absent. A key holding a JSON null still gives a pointer, so it then fails
// the caller's type check where there is one.
const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

float Number(const nlohmann::json& object, const char* key, float otherwise) {
    const nlohmann::json* v = Member(object, key);
    if (!v) return otherwise;
    if (!v->is_number()) throw DataError(std::string("an animation clip's \"") + key + "\" is not a number");
    float f = v->get<float>();
    // Tested after the conversion to float: 1e39 is finite as a double but not as a float.
    if (!std::isfinite(f)) throw DataError(std::string("an animation clip's \"") + key + "\" is not finite");
    return f;
}

}  // namespace

std::optional<AnimatedProperty> AnimatedPropertyFromName(std::string_view name) {
    for (std::size_t i = 0; i < PropertyNames.size(); ++i)
        if (PropertyNames[i] == name) return static_cast<AnimatedProperty>(i);
    return std::nullopt;
}

// The array must list the components in the order of PropertyNames, as the enum value is the
// index.
float ReadProperty(const Transform& t, AnimatedProperty p) {
    Vector3 pos = t.localPosition(), scale = t.localScale();
    Quaternion rot = t.localRotation();
    const float values[] = {pos.x, pos.y, pos.z, rot.x, rot.y, rot.z, rot.w, scale.x, scale.y, scale.z};
    return values[static_cast<std::size_t>(p)];
}

// Never shortens: if a curve ending at 3 is replaced by one ending at 1, the length stays 3.
void AnimationClip::Grow(float t) {
    if (t > _length) _length = t;
}

void AnimationClip::SetCurve(const std::string& path, const std::string& propertyName, AnimationCurve curve) {
    auto property = AnimatedPropertyFromName(propertyName);
    if (!property) throw ArgumentError("a clip cannot animate \"" + propertyName + "\"");
    SetCurve(path, *property, std::move(curve));
}

void AnimationClip::SetCurve(const std::string& path, AnimatedProperty property, AnimationCurve curve) {
    // The end time must be read before the curve is moved away below.
    Grow(curve.endTime());
    // There is at most one binding for a path and property; setting it again replaces the curve in
    // place.
    for (AnimationBinding& b : _bindings)
        if (b.path == path && b.property == property) {
            b.curve = std::move(curve);
            return;
        }
    _bindings.push_back({path, property, std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent event) {
    Grow(event.time);
    // The list stays sorted by time, and upper_bound puts a new event after those of equal time.
    // Adding one at 0.5 to events at 0.5 and 1 places it between them, so ties keep the order of
    // adding.
    auto at = std::upper_bound(_events.begin(), _events.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    _events.insert(at, std::move(event));
}

void AnimationClip::SampleAnimation(SceneObject* root, float time) const {
    if (!root) throw ArgumentError("no object to sample the clip on");
    float t = WrapTime(time, _length, wrapMode);
    struct Pose {
        Transform* target;
        Vector3 position, scale;
        Quaternion rotation;
        bool rotated = false;
    };
    // Each curve drives one number, so the numbers are gathered by target first. A pose starts
    // from the transform's present values, which leaves components without a curve as they are: a
    // clip with only "localPosition.x" keeps y and z.
    std::vector<Pose> poses;
    for (const AnimationBinding& b : _bindings) {
        Transform* target = b.path.empty() ? root->transform() : root->transform()->Find(b.path);
        // A path the tree does not have is skipped, so the clip still plays on a tree that lacks
        // some of its objects.
        if (!target) continue;
        auto pose = std::find_if(poses.begin(), poses.end(), [target](const Pose& p) { return p.target == target; });
        if (pose == poses.end()) {
            poses.push_back({target, target->localPosition(), target->localScale(), target->localRotation()});
            // push_back may move the storage, so the iterator is taken afresh.
            pose = poses.end() - 1;
        }
        float v = b.curve.Evaluate(t);
        auto i = static_cast<int>(b.property);
        if (i < 3)
            (i == 0 ? pose->position.x : i == 1 ? pose->position.y : pose->position.z) = v;
        else if (i < 7) {
            (i == 3 ? pose->rotation.x : i == 4 ? pose->rotation.y : i == 5 ? pose->rotation.z : pose->rotation.w) = v;
            pose->rotated = true;
        } else
            (i == 7 ? pose->scale.x : i == 8 ? pose->scale.y : pose->scale.z) = v;
    }
    for (Pose& p : poses) {
        p.target->set_localPosition(p.position);
        p.target->set_localScale(p.scale);
        // The four rotation components are evaluated apart and need not form a unit quaternion: z
        // 0.5 and w 0.5 have a length of about 0.71 and become about 0.71 each. A rotation without
        // a curve is not written back.
        if (p.rotated) p.target->set_localRotation(Quaternion(glm::normalize(p.rotation.glm())));
    }
}

void FireAnimationEvent(SceneObject* target, const AnimationEvent& event) {
    if (!target || event.functionName.empty()) return;
    if (event.stringParameter) {
        target->SendMessage(event.functionName, *event.stringParameter);
    } else if (event.floatParameter) {
        Variant v(static_cast<double>(*event.floatParameter));
        target->SendMessage(event.functionName, &v);
    } else if (event.intParameter) {
        Variant v(static_cast<std::int64_t>(*event.intParameter));
        target->SendMessage(event.functionName, &v);
    } else {
        target->SendMessage(event.functionName);
    }
}

AnimationClip* AnimationClip::FromJson(std::string_view text) {
    // With exceptions switched off, malformed text gives a discarded value, which is refused
    // together with documents that are not objects.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw DataError("an animation clip is not a JSON object");
    auto* clip = Object::New<AnimationClip>();
    // The clip exists from here on, so every failure below has to destroy it before the error
    // leaves.
    try {
        if (const auto* name = Member(doc, "name"); name && name->is_string()) clip->set_name(name->get<std::string>());
        clip->frameRate = Number(doc, "frameRate", 30);
        if (const auto* mode = Member(doc, "wrapMode")) {
            static const std::pair<const char*, WrapMode> modes[] = {{"Default", WrapMode::Default},
                                                                     {"Once", WrapMode::Once},
                                                                     {"Loop", WrapMode::Loop},
                                                                     {"PingPong", WrapMode::PingPong},
                                                                     {"ClampForever", WrapMode::ClampForever}};
            // The type is tested before the comparison; names must match exactly, and anything
            // else is an error rather than a fallback to Default.
            auto found = std::find_if(std::begin(modes), std::end(modes),
                                      [mode](const auto& m) { return mode->is_string() && *mode == m.first; });
            if (found == std::end(modes)) throw DataError("an animation clip has an unknown wrap mode");
            clip->wrapMode = found->second;
        }
        if (const auto* curves = Member(doc, "curves")) {
            if (!curves->is_array()) throw DataError("an animation clip's curves are not a list");
            for (const auto& c : *curves) {
                const auto* path = c.is_object() ? Member(c, "path") : nullptr;
                const auto* property = c.is_object() ? Member(c, "property") : nullptr;
                const auto* keys = c.is_object() ? Member(c, "keys") : nullptr;
                if (!path || !path->is_string() || !property || !property->is_string() || !keys || !keys->is_array())
                    throw DataError("an animation curve needs a path, a property and keys");
                // Resolved here so that an unknown name raises DataError like other bad input, not
                // the ArgumentError of the SetCurve that takes a name.
                auto which = AnimatedPropertyFromName(property->get<std::string>());
                if (!which) throw DataError("an animation curve drives an unknown property");
                std::vector<Keyframe> frames;
                for (const auto& k : *keys) {
                    if (!k.is_array() || k.size() < 2 || k.size() > 4)
                        throw DataError("an animation key is not [time, value, in, out]");
                    // Missing tangents stay 0: the key [0.5, 2] has time 0.5, value 2 and both
                    // tangents 0.
                    float f[4] = {0, 0, 0, 0};
                    for (std::size_t i = 0; i < k.size(); ++i) {
                        if (!k[i].is_number()) throw DataError("an animation key holds something other than numbers");
                        f[i] = k[i].get<float>();
                    }
                    if (!std::isfinite(f[0]) || !std::isfinite(f[1])) throw DataError("an animation key is not finite");
                    frames.emplace_back(f[0], f[1], f[2], f[3]);
                }
                clip->SetCurve(path->get<std::string>(), *which, AnimationCurve(frames));
            }
        }
        if (const auto* events = Member(doc, "events")) {
            if (!events->is_array()) throw DataError("an animation clip's events are not a list");
            for (const auto& e : *events) {
                if (!e.is_object()) throw DataError("an animation event is not an object");
                AnimationEvent event;
                event.time = Number(e, "time", 0);
                const auto* fn = Member(e, "functionName");
                if (!fn || !fn->is_string()) throw DataError("an animation event names no function");
                event.functionName = fn->get<std::string>();
                if (const auto* s = Member(e, "stringParameter")) {
                    if (!s->is_string()) throw DataError("an animation event's text is not text");
                    event.stringParameter = s->get<std::string>();
                }
                // Read only when present. The optional must stay empty otherwise, because
                // FireAnimationEvent picks the parameter by which one is set.
                if (Member(e, "floatParameter")) event.floatParameter = Number(e, "floatParameter", 0);
                if (const auto* i = Member(e, "intParameter")) {
                    if (!i->is_number_integer()) throw DataError("an animation event's integer is not an integer");
                    event.intParameter = static_cast<std::int32_t>(i->get<std::int64_t>());
                }
                clip->AddEvent(std::move(event));
            }
        }
        // Comes last because curves and events stretch the length as they are added; set earlier,
        // a stated length could be stretched by them.
        if (Member(doc, "length")) clip->set_length(Number(doc, "length", 0));
    } catch (const nlohmann::json::exception& e) {
        // This handler has to stand before the general one, since JSON exceptions derive from
        // std::exception. It turns them into DataError, so callers need not know the JSON library.
        Object::DestroyImmediate(clip);
        throw DataError(std::string("an animation clip does not read: ") + e.what());
    } catch (const std::exception&) {
        Object::DestroyImmediate(clip);
        throw;
    }
    return clip;
}

void DescribeAnimationClip(TypeRegistry& types) {
    types.Class<AnimationClip>("Tessel.AnimationClip")
        .Base<Object>()
        .Function<[](const std::string& text) { return AnimationClip::FromJson(text); }>("FromJson")
        .Property<&AnimationClip::length, &AnimationClip::set_length>("length")
        .Field<&AnimationClip::frameRate>("frameRate")
        .Field<&AnimationClip::wrapMode>("wrapMode")
        .Method<[](AnimationClip& c, const std::string& path, const std::string& property,
                   const std::shared_ptr<AnimationCurve>& curve) {
            // The curve arrives as a shared pointer that may be null, so it is checked before it
            // is dereferenced; the clip is given a copy.
            if (!curve) throw ArgumentError("no curve to set");
            c.SetCurve(path, property, *curve);
        }>("SetCurve")
        .Method<&AnimationClip::SampleAnimation>("SampleAnimation");
}

}  // namespace Tessel
