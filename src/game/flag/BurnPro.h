#pragma once

#include <cstdint>
#include <memory>

#include "engine/reflect/Object.h"
#include "game/flag/PartEffect.h"

namespace Tessel {
class Texture;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::SC::Flag {

class AvatarFlag;

/// Burns one part away with a dissolve texture (a PartEffect): the burn shader with the texture, a
/// red edge and "_Cutout" 0, then "_Cutout" raised to 1 over `time` seconds. Its user adds it and
/// calls Init; the part removes the component when it takes the model off.
class BurnPro : public PartEffect {
public:
    static constexpr const char* burnName = "_BurnTex";
    static constexpr const char* burnColor = "_BurnColor";
    static constexpr const char* cutout = "_Cutout";

    void Init(const std::shared_ptr<AvatarFlag>& flag, std::int32_t shader, Tessel::Texture* texture, float time,
              float delay);

private:
    void OnSwitched(Tessel::Material& material) override;
    void OnStep(Tessel::Material& material, float done) override;

    Tessel::Ref<Tessel::Texture> _texture;
};

void DescribeBurnPro(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
