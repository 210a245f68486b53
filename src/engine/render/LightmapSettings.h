#pragma once

#include <cstdint>
#include <vector>

#include "engine/reflect/Object.h"

namespace Tessel {

class Texture;
class TypeRegistry;

enum class LightmapsMode : std::int32_t { NonDirectional = 0, CombinedDirectional = 1 };

/// The baked light maps of the loaded scenes. A mesh renderer whose `lightmapIndex` names one of
/// them is drawn with that texture's colour multiplied in, read at the renderer's texture
/// coordinates placed by its `lightmapScaleOffset` (scale x, scale y, offset x, offset y); an index
/// of -1, or one with no texture here, draws without. The shaders "Unlit/Texture" and
/// "Unlit/Color" read it. Main thread only.
class LightmapSettings {
public:
    static LightmapsMode lightmapsMode() { return _mode; }
    static void set_lightmapsMode(LightmapsMode mode) { _mode = mode; }

    static std::int32_t lightmapCount() { return static_cast<std::int32_t>(_maps.size()); }
    /// The light map at the index, or null (out of range, empty or destroyed).
    static Texture* GetLightmap(std::int32_t index);
    /// Replaces every light map; entries may be null.
    static void SetLightmaps(const std::vector<Texture*>& maps);

private:
    static inline LightmapsMode _mode = LightmapsMode::NonDirectional;
    static inline std::vector<Ref<Texture>> _maps;
};

void DescribeLightmapSettings(TypeRegistry& types);

}  // namespace Tessel
