#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/canvas/Graphic.h"
#include "engine/canvas/Text.h"

namespace Tessel {

/// Sprites numbered from 0 for the sprite tags of mesh texts; all on one texture.
class SpriteAsset : public Object {
public:
    std::vector<Ref<Sprite>> sprites;
    /// The texture of the first sprite, or null.
    Texture2D* texture() const;
};

class InlineSprites;
struct CanvasFields;

/// A text whose <sprite=n> tags show the n-th sprite of its sprite asset in a square of the font's
/// size, drawn by a child object over the text; a number the asset lacks shows nothing.
class MeshText : public Text {
public:
    SpriteAsset* spriteAsset() const { return _asset.Get(); }
    void set_spriteAsset(SpriteAsset* asset);
    /// The text becomes one sprite tag per id, in order and with nothing between them; no ids give
    /// the empty text.
    void SetSprites(std::span<const std::int32_t> spriteIds);
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const override;

protected:
    void OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) override;

private:
    friend class InlineSprites;
    friend struct CanvasFields;
    void MakeLayer();
    Ref<SpriteAsset> _asset;
    Ref<InlineSprites> _layer;
};

/// The sprites of a mesh text, laid out with it.
class InlineSprites : public Graphic {
public:
    MeshText* owner() const { return _owner.Get(); }
    void set_owner(MeshText* owner) { _owner = owner; }
    Texture* mainTexture() const override;

protected:
    void OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) override;

private:
    friend struct CanvasFields;
    Ref<MeshText> _owner;
};

}  // namespace Tessel
