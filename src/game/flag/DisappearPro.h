#pragma once

#include <cstdint>
#include <memory>

#include "game/flag/PartEffect.h"

namespace Tessel {
class TypeRegistry;
}

namespace MMO::SC::Flag {

class AvatarFlag;

/// Fades one part out (a PartEffect): the fade shader at half opacity, then "_TintColor"'s alpha from
/// 0.5 to 0 over `time` seconds. A delay of 0 still waits one frame. The part removes the component
/// when it takes the model off.
class DisappearPro : public PartEffect {
public:
    static constexpr const char* colorName = "_TintColor";

    /// `shader` is a string-registry id of a shader name.
    void Init(const std::shared_ptr<AvatarFlag>& flag, std::int32_t shader, float time, float delay);

private:
    void OnSwitched(Tessel::Material& material) override;
    void OnStep(Tessel::Material& material, float done) override;
};

void DescribeDisappearPro(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
