/*
 * Draws sprites inside a text, on a child element of their own because a graphic has a single main
 * texture. Sprite tags in the text make the generator record a box for each sprite; the text's
 * rebuild then marks the child layer dirty, and the layer turns the boxes into quads. The layer
 * does no layout itself but reads its owner's cached generator, so the text has to be populated
 * before it.
 */
#include "engine/canvas/MeshText.h"

#include <string>

#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

Texture2D* SpriteAsset::texture() const {
    // The first sprite present decides the texture for the whole layer, so the sprites of one
    // asset must lie on the same texture.
    for (const auto& s : sprites)
        if (s) return s->texture();
    return nullptr;
}

void MeshText::set_spriteAsset(SpriteAsset* asset) {
    _asset = asset;
    // Making the layer here, outside a draw, lets it exist before the text is next built. Clearing
    // the asset keeps the layer, which then builds no quads.
    if (asset) MakeLayer();
    SetVerticesDirty();
}

void MeshText::SetSprites(std::span<const std::int32_t> spriteIds) {
    std::string tags;
    // Twelve characters hold a tag with an id of three digits; a longer one just makes the string
    // grow. Ids 3 and 12 become "<sprite=3><sprite=12>".
    tags.reserve(spriteIds.size() * 12);
    for (std::int32_t id : spriteIds) {
        tags += "<sprite=";
        tags += std::to_string(id);
        tags += '>';
    }
    set_text(tags);
}

void MeshText::MakeLayer() {
    if (_layer) return;
    auto* o = SceneObject::Create(sceneObject()->name() + " Sprites");
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetParent(transform(), false);
    // Stretched over the text's rectangle and given the same pivot, the layer shares the text's
    // local space, so the generator's boxes can be used there without another offset.
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 1});
    rt->set_sizeDelta({0, 0});
    rt->set_pivot(rectTransform() ? rectTransform()->pivot() : Vector2(0.5f, 0.5f));
    rt->set_anchoredPosition({0, 0});
    o->set_layer(sceneObject()->layer());
    _layer = o->AddComponent<InlineSprites>();
    // The layer covers the whole text and would otherwise be a target for hits itself.
    _layer->raycastTarget = false;
    _layer->set_owner(this);
}

TextGenerationSettings MeshText::GetGenerationSettings(Vector2 extents) const {
    TextGenerationSettings s = Text::GetGenerationSettings(extents);
    s.spriteTags = true;
    return s;
}

void MeshText::OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    Text::OnPopulateMesh(vertices, indices);
    // Made when first needed; drawn from the next frame when made here, in the middle of a draw.
    if (!cachedTextGenerator().sprites().empty()) MakeLayer();
    // A new text need not change the layer's rectangle, so without this the layer would keep its
    // old quads.
    if (_layer) _layer->SetVerticesDirty();
}

Texture* InlineSprites::mainTexture() const {
    const MeshText* text = _owner.Get();
    Texture2D* t = text && text->spriteAsset() ? text->spriteAsset()->texture() : nullptr;
    return t ? static_cast<Texture*>(t) : Graphic::mainTexture();
}

void InlineSprites::OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    MeshText* text = _owner.Get();
    if (!text || !text->spriteAsset()) return;
    const auto& sprites = text->spriteAsset()->sprites;
    for (const InlineSprite& s : text->cachedTextGenerator().sprites()) {
        // The index comes from the text, so one outside the asset's list is skipped, as is an
        // empty slot below; the other sprites are still drawn.
        if (s.spriteIndex < 0 || static_cast<std::size_t>(s.spriteIndex) >= sprites.size()) continue;
        const Sprite* sprite = sprites[static_cast<std::size_t>(s.spriteIndex)].Get();
        if (!sprite) continue;
        const Rect uv = sprite->uv();
        // At 2 pixels per unit, a box from 20 to 60 becomes 10 to 30 in the rectangle's space.
        const float ppu = text->pixelsPerUnit();  // the layout is in pixels
        AddQuad(vertices, indices, {s.box.xMin() / ppu, s.box.yMin() / ppu}, {s.box.xMax() / ppu, s.box.yMax() / ppu},
                color(), {uv.xMin(), uv.yMin()}, {uv.xMax(), uv.yMax()});
    }
}

}  // namespace Tessel
