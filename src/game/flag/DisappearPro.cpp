/*
 * Fades a part by supplying the tint colours that the PartEffect sequence writes into the
 * material.
 */
#include "game/flag/DisappearPro.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "game/flag/AvatarFlag.h"

namespace MMO::SC::Flag {

void DisappearPro::Init(const std::shared_ptr<AvatarFlag>& flag, std::int32_t shader, float time, float delay) {
    Begin(flag, shader, time, delay);
}

void DisappearPro::OnSwitched(Tessel::Material& material) {
    material.SetColor(colorName, {1, 1, 1, 0.5f});
}

void DisappearPro::OnStep(Tessel::Material& material, float done) {
    material.SetColor(colorName, {1, 1, 1, 0.5f - 0.5f * done});
}

void DescribeDisappearPro(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<DisappearPro>(types, "MMO.SC.Flag.DisappearPro")
        .Base<Tessel::Component>()
        .Method<&DisappearPro::Init>("Init")
        .Property<&DisappearPro::delay>("delay")
        .Property<&DisappearPro::timer>("timer");
}

}  // namespace MMO::SC::Flag
