/*
 * Keeps a value over time as keys in ascending time order, and reads it by folding the time into
 * the key range, finding the two keys around it and mixing them with a cubic. Keys are added
 * through AddKey, which keeps their times distinct and in order; the search and the division in
 * Evaluate rely on that. Evaluate is const but still writes the remembered segment, so reads of
 * one curve belong on one thread. The rest reads curves from template data and registers the
 * types.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include <string>
#include "engine/foundation/Maths.h"

#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"

namespace Tessel {

AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) {
    set_keys(keys);
}

// Both slopes equal that of the chord, which makes the cubic a straight line: Linear(0, 1, 2, 5)
// has slope 2 and gives 3 at time 1. Equal times would divide by zero, so they leave one key with
// the second value.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v1)});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({Keyframe(t0, value), Keyframe(t1, value)});
}

// Adding one by one sorts the input and lets the later of two keys at the same time win.
void AnimationCurve::set_keys(const std::vector<Keyframe>& keys) {
    _keys.clear();
    for (const Keyframe& k : keys) AddKey(k);
}

std::int32_t AnimationCurve::AddKey(Keyframe key) {
    if (!std::isfinite(key.time)) throw ArgumentError("a key's time must be a number");
    // Finds the first key not earlier than the new one: with keys at 0, 1 and 3, a key at 2 goes
    // in before 3 and gets index 2.
    auto at =
        std::lower_bound(_keys.begin(), _keys.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
    if (at != _keys.end() && at->time == key.time)
        *at = key;
    else
        at = _keys.insert(at, key);
    _hint = 0;
    return static_cast<std::int32_t>(at - _keys.begin());
}

void AnimationCurve::RemoveKey(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _keys.size())
        throw IndexError("the curve has no key " + std::to_string(index));
    _keys.erase(_keys.begin() + index);
    _hint = 0;
}

float WrapTime(float time, float length, WrapMode mode) {
    if (!(length > 0)) return 0;
    switch (mode) {
        case WrapMode::Loop:
            return Mathf::Repeat(time, length);
        case WrapMode::PingPong: {
            // A round trip takes twice the length: with length 2, time 3 is on the way back and
            // gives 4 - 3 = 1.
            float t = Mathf::Repeat(time, 2 * length);
            return t <= length ? t : 2 * length - t;
        }
        default:
            return std::clamp(time, 0.0f, length);
    }
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0;
    if (_keys.size() == 1) return _keys[0].value;
    const float start = _keys.front().time, end = _keys.back().time;
    // Without this, a stepped last segment would still give the value of its first key at the very
    // end.
    if (time == end) return _keys.back().value;
    if (time < start) {
        if (preWrapMode != WrapMode::Loop && preWrapMode != WrapMode::PingPong) return _keys.front().value;
        time = start + WrapTime(time - start, end - start, preWrapMode);
    } else if (time > end) {
        if (postWrapMode != WrapMode::Loop && postWrapMode != WrapMode::PingPong) return _keys.back().value;
        // Wrapping counts from zero, so the first key's time is taken off and put back: looping
        // keys from 1 to 3 read time 4.5 as 1 + 1.5 = 2.5.
        time = start + WrapTime(time - start, end - start, postWrapMode);
    }
    std::size_t i = _hint < _keys.size() - 1 ? _hint : 0;
    if (!(_keys[i].time <= time && time <= _keys[i + 1].time)) {
        auto after =
            std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
        // The segment starts at the last key not later than the time. The clamp keeps i + 1 a
        // valid key when the search runs off the end, as it does for a NaN time.
        i = static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(after - _keys.begin() - 1, 0, static_cast<std::ptrdiff_t>(_keys.size()) - 2));
        _hint = i;
    }
    const Keyframe &a = _keys[i], &b = _keys[i + 1];
    float dt = b.time - a.time;
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;  // a stepped key
    float t = (time - a.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    // Slopes are per second while t runs from 0 to 1, hence the factor dt below. With flat slopes,
    // from 0 at time 0 to 10 at time 2, time 0.5 gives t = 0.25, h01 = 0.15625 and the value
    // 1.5625.
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// The new curve is built apart and handed over last, so data that raises an error leaves the old
// one in place.
void FieldCodec<std::shared_ptr<AnimationCurve>>::Read(const Variant& v, std::shared_ptr<AnimationCurve>& out,
                                                       FieldContext&) {
    if (v.type() == Variant::Type::Null) {
        out = nullptr;
        return;
    }
    auto curve = std::make_shared<AnimationCurve>();
    const Variant* keys = &v;
    if (v.type() == Variant::Type::Object) {
        keys = v.Find("keys");
        if (!keys) throw DataError("a curve lists its keys");
        auto mode = [&v](const char* name, WrapMode& into) {
            if (const Variant* m = v.Find(name)) into = static_cast<WrapMode>(m->AsInt());
        };
        mode("preWrapMode", curve->preWrapMode);
        mode("postWrapMode", curve->postWrapMode);
    }
    std::vector<Keyframe> frames;
    for (const Variant& k : keys->AsArray()) {
        const auto& n = k.AsArray();
        if (n.size() < 2 || n.size() > 4) throw DataError("a curve's key is [time, value, in, out]");
        float f[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < n.size(); ++i) f[i] = static_cast<float>(n[i].AsFloat());
        // Slopes are not tested, since an infinite one marks a stepped segment. Slopes left out
        // are zero.
        if (!std::isfinite(f[0]) || !std::isfinite(f[1])) throw DataError("a curve's key is not finite");
        frames.emplace_back(f[0], f[1], f[2], f[3]);
    }
    curve->set_keys(frames);
    out = std::move(curve);
}

void DescribeAnimationCurve(TypeRegistry& types) {
    types.Enum<WrapMode>("Tessel.WrapMode")
        .Value("Default", WrapMode::Default)
        .Value("Once", WrapMode::Once)
        .Value("Loop", WrapMode::Loop)
        .Value("PingPong", WrapMode::PingPong)
        .Value("ClampForever", WrapMode::ClampForever);
    types.Class<Keyframe>("Tessel.Keyframe")
        .Constructor<>()
        .Constructor<float, float>()
        .Constructor<float, float, float, float>()
        .Field<&Keyframe::time>("time")
        .Field<&Keyframe::value>("value")
        .Field<&Keyframe::inTangent>("inTangent")
        .Field<&Keyframe::outTangent>("outTangent");
    // The keys property hands out a copy: a changed list takes effect when it is assigned back.
    types.Class<AnimationCurve>("Tessel.AnimationCurve")
        .Constructor<>()
        .Factory<[](const std::vector<Keyframe>& keys) { return std::make_shared<AnimationCurve>(keys); }>()
        .Function<[](float t0, float v0, float t1, float v1) {
            return std::make_shared<AnimationCurve>(AnimationCurve::Linear(t0, v0, t1, v1));
        }>("Linear")
        .Function<[](float t0, float t1, float v) {
            return std::make_shared<AnimationCurve>(AnimationCurve::Constant(t0, t1, v));
        }>("Constant")
        .Method<&AnimationCurve::Evaluate>("Evaluate")
        .Method<static_cast<std::int32_t (AnimationCurve::*)(Keyframe)>(&AnimationCurve::AddKey)>("AddKey")
        .Method<static_cast<std::int32_t (AnimationCurve::*)(float, float)>(&AnimationCurve::AddKey)>("AddKey")
        .Method<&AnimationCurve::RemoveKey>("RemoveKey")
        .Property<[](const AnimationCurve& c) { return std::vector<Keyframe>(c.keys().begin(), c.keys().end()); },
                  &AnimationCurve::set_keys>("keys")
        .Property<&AnimationCurve::length>("length")
        .Field<&AnimationCurve::preWrapMode>("preWrapMode")
        .Field<&AnimationCurve::postWrapMode>("postWrapMode");
}

}  // namespace Tessel
