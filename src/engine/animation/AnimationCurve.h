#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/LuaStack.h"

namespace Tessel {

class TypeRegistry;

/// What a curve or clip does outside its keys: hold the end (Once, ClampForever, Default), start
/// again (Loop) or run back and forth (PingPong).
enum class WrapMode : std::int32_t { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

/// A key of a curve: a value at a time (seconds), and the slopes on either side of it.
struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
    Keyframe() = default;
    Keyframe(float t, float v, float in = 0, float out = 0) : time(t), value(v), inTangent(in), outTangent(out) {}
};

template <>
inline constexpr bool IsValueClass<Keyframe> = true;

/// A value over time, smooth between keys (cubic Hermite through each key's slopes). Keys are kept in
/// time order; a key at the time of another replaces it.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(const std::vector<Keyframe>& keys);
    /// A straight line from (t0, v0) to (t1, v1), and one that holds a value.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    float Evaluate(float time) const;
    /// The index where the key went.
    std::int32_t AddKey(Keyframe key);
    std::int32_t AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    /// Raises IndexError for no such key.
    void RemoveKey(std::int32_t index);
    std::span<const Keyframe> keys() const { return _keys; }
    void set_keys(const std::vector<Keyframe>& keys);
    std::int32_t length() const { return static_cast<std::int32_t>(_keys.size()); }
    /// The time of the first and the last key; 0 for none.
    float startTime() const { return _keys.empty() ? 0 : _keys.front().time; }
    float endTime() const { return _keys.empty() ? 0 : _keys.back().time; }

    WrapMode preWrapMode = WrapMode::ClampForever;
    WrapMode postWrapMode = WrapMode::ClampForever;

private:
    std::vector<Keyframe> _keys;
    mutable std::size_t _hint = 0;  // the segment of the last evaluation, since time mostly moves on a little
};

/// A curve in a template is its keys, [[time, value, in, out], ...], or {"keys": [...],
/// "preWrapMode": 2, "postWrapMode": 2}; a copy of a tree gets curves of its own.
template <>
struct FieldCodec<std::shared_ptr<AnimationCurve>> {
    static constexpr bool readable = true;
    static void Read(const Variant& v, std::shared_ptr<AnimationCurve>& out, FieldContext&);
    static void Copy(const std::shared_ptr<AnimationCurve>& from, std::shared_ptr<AnimationCurve>& to, FieldContext&) {
        to = from ? std::make_shared<AnimationCurve>(*from) : nullptr;
    }
};

/// Folds a time into 0..length for a wrap mode: loops repeat, ping-pong runs back, the rest hold the end.
float WrapTime(float time, float length, WrapMode mode);

void DescribeAnimationCurve(TypeRegistry& types);

}  // namespace Tessel
