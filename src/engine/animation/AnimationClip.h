#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/foundation/Bytes.h"
#include "engine/reflect/Object.h"

namespace Tessel {

class SceneObject;
class Transform;
class TypeRegistry;

/// The transform value a curve drives.
enum class AnimatedProperty : std::uint8_t {
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    RotationW,
    ScaleX,
    ScaleY,
    ScaleZ,
};

/// A call into the animated object's components at a time of the clip: the method of that name
/// receives the first parameter the event sets (a text, else a float, else an integer), or none.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::optional<std::string> stringParameter;
    std::optional<float> floatParameter;
    std::optional<std::int32_t> intParameter;
};

/// A curve that drives one property of one transform, found below the animated object by a path of
/// child names ("" for the object itself).
struct AnimationBinding {
    std::string path;
    AnimatedProperty property;
    AnimationCurve curve;
};

/// Motion over time for a tree of transforms: bones of a model, or any objects. Main thread only.
class AnimationClip : public Object {
public:
    /// Reads a clip written by the content packer (JSON: name, length, frameRate, wrapMode, curves
    /// with path, property and keys, events); raises DataError for anything else.
    static AnimationClip* FromJson(std::string_view text);

    float length() const { return _length; }
    /// The longest curve or event, unless set.
    void set_length(float seconds) { _length = seconds > 0 ? seconds : 0; }
    float frameRate = 30;
    WrapMode wrapMode = WrapMode::Once;
    bool loop() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }

    /// Sets the curve of a property at a path; a property name is "localPosition.x" and the like.
    /// Raises ArgumentError for an unknown property name.
    void SetCurve(const std::string& path, const std::string& propertyName, AnimationCurve curve);
    void SetCurve(const std::string& path, AnimatedProperty property, AnimationCurve curve);
    const std::vector<AnimationBinding>& bindings() const { return _bindings; }

    /// Keeps the events in time order.
    void AddEvent(AnimationEvent event);
    const std::vector<AnimationEvent>& events() const { return _events; }

    /// Puts the tree below `root` where the clip has it at `time` (wrapped by the wrap mode).
    void SampleAnimation(SceneObject* root, float time) const;

private:
    void Grow(float t);

    std::vector<AnimationBinding> _bindings;
    std::vector<AnimationEvent> _events;
    float _length = 0;
};

/// "localPosition.x" and the like; none for an unknown name.
std::optional<AnimatedProperty> AnimatedPropertyFromName(std::string_view name);
/// Reads or writes one property of a transform.
float ReadProperty(const Transform& t, AnimatedProperty p);
/// Sends the event to the components of the object, as a message.
void FireAnimationEvent(SceneObject* target, const AnimationEvent& event);

void DescribeAnimationClip(TypeRegistry& types);

}  // namespace Tessel
