#pragma once

#include <cstdint>

namespace Tessel {

class Material;
class RenderTexture;
class Texture;

struct Graphics {
    /// Draws a texture over the whole destination (null: the screen) through a material,
    /// "Hidden/Blit" when none is given: through all its passes in turn, or only through `pass`
    /// when that is not negative (nothing when the material has no such pass).
    static void Blit(Texture* source, RenderTexture* destination, Material* material = nullptr, std::int32_t pass = -1);
    /// Whether cameras here can hand their picture to image effects: false without a GPU.
    static bool supportsImageEffects();
};

}  // namespace Tessel
