/*
 * Keeps one program-wide list of light maps, replaced as a whole and read by index, and describes
 * it to the type registry.
 */
#include "engine/render/LightmapSettings.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Texture.h"

namespace Tessel {

// The range test comes before the cast, as -1 would turn into a huge unsigned index.
Texture* LightmapSettings::GetLightmap(std::int32_t index) {
    if (index < 0 || index >= lightmapCount()) return nullptr;
    return _maps[static_cast<std::size_t>(index)].Get();
}

// Null entries keep their place, so the indices after them still match; an empty list removes all
// light maps.
void LightmapSettings::SetLightmaps(const std::vector<Texture*>& maps) {
    _maps.assign(maps.begin(), maps.end());
}

void DescribeLightmapSettings(TypeRegistry& types) {
    types.Class<LightmapSettings>("Tessel.LightmapSettings")
        .StaticProperty<&LightmapSettings::lightmapsMode, &LightmapSettings::set_lightmapsMode>("lightmapsMode")
        .StaticProperty<&LightmapSettings::lightmapCount>("lightmapCount")
        .Function<&LightmapSettings::GetLightmap>("GetLightmap")
        .Function<&LightmapSettings::SetLightmaps>("SetLightmaps");
}

}  // namespace Tessel
