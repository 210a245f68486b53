/*
 * Drives a part's dissolve by supplying the texture, edge colour and cutoff values that the
 * PartEffect sequence writes into the material.
 */
#include "game/flag/BurnPro.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "game/flag/AvatarFlag.h"

namespace MMO::SC::Flag {

void BurnPro::Init(const std::shared_ptr<AvatarFlag>& flag, std::int32_t shader, Tessel::Texture* texture, float time,
                   float delay) {
    // Stored before Begin, so the texture is already in place when OnSwitched reads it.
    _texture = texture;
    Begin(flag, shader, time, delay);
}

void BurnPro::OnSwitched(Tessel::Material& material) {
    material.SetTexture(burnName, _texture.Get());
    material.SetColor(burnColor, {1, 0, 0, 1});
    material.SetFloat(cutout, 0);
}

// Progress is used directly as the cutoff: a `done` of 0.25 writes 0.25.
void BurnPro::OnStep(Tessel::Material& material, float done) {
    material.SetFloat(cutout, done);
}

void DescribeBurnPro(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<BurnPro>(types, "MMO.SC.Flag.BurnPro")
        .Base<Tessel::Component>()
        .Method<&BurnPro::Init>("Init");
}

}  // namespace MMO::SC::Flag
