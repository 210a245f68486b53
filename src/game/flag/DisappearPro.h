#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Component.h"

namespace Tessel {
class TypeRegistry;
}

namespace MMO::SC::Flag {

class AvatarFlag;

/// Fades one part out, on the part's model: waits `delay` seconds of frame time, switches the part
/// to the fade shader on a private copy at half opacity, then takes "_TintColor"'s alpha from 0.5 to
/// 0 over `time` seconds and removes itself. A delay of 0 still waits one frame; a delay that starts
/// below 0 skips the switch and fades the material the part wears. The part is held weakly; the
/// part removes the component when it takes the model off.
class DisappearPro : public Tessel::Component {
public:
    static constexpr const char* colorName = "_TintColor";

    /// `shader` is a string-registry id of a shader name.
    void Init(const std::shared_ptr<AvatarFlag>& flag, std::int32_t shader, float time, float delay);
    void Update() override;

    float delay() const { return _delay; }
    float timer() const { return _timer; }

private:
    std::weak_ptr<AvatarFlag> _flag;
    float _time = 0;
    float _timer = 0;
    float _delay = 0;
    std::int32_t _shader = 0;
};

void DescribeDisappearPro(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
