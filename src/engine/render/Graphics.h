#pragma once

namespace Tessel {

class Material;
class RenderTexture;
class Texture;

struct Graphics {
    /// Draws a texture over the whole destination (null: the screen) through a material,
    /// "Hidden/Blit" when none is given.
    static void Blit(Texture* source, RenderTexture* destination, Material* material = nullptr);
};

}  // namespace Tessel
