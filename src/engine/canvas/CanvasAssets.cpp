/*
 * Registers two bundle kinds, so that loading can turn stored data into a Font or a SpriteAsset.
 * An atlas takes two steps: its bytes are parsed into a Variant, then that tree is checked and cut
 * into sprites of the texture it refers to. A font has no parsing step of its own and is built
 * straight from its bytes.
 */
#include "engine/canvas/CanvasAssets.h"

#include <memory>

#include "engine/assets/Bundle.h"
#include "engine/assets/JsonValue.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/MeshText.h"
#include "engine/render/Texture.h"

namespace Tessel {

namespace {

// Entries are checked and made one by one, so a single bad sprite fails the whole atlas with a
// DataError.
Object* MakeAtlas(const Variant& json, AssetContext& context) {
    try {
        const Variant* reference = json.Find("texture");
        const Variant* list = json.Find("sprites");
        if (!reference || !list) throw DataError("an atlas names its texture and lists its sprites");
        const ClassInfo* cls = TypeRegistry::Instance().Find<Texture2D>();
        // An unregistered type, a reference that resolves to nothing and an asset of another type
        // all end as null here and share the error below.
        auto* texture = dynamic_cast<Texture2D*>(cls ? context.ResolveAsset(*reference, *cls) : nullptr);
        if (!texture) throw DataError("the atlas's texture is not there");
        auto* asset = Object::New<SpriteAsset>();
        asset->set_name(context.assetName());
        for (const Variant& entry : list->AsArray()) {
            const Variant* rect = entry.Find("rect");
            if (!rect || rect->AsArray().size() != 4) throw DataError("a sprite's rectangle is four numbers");
            const auto& r = rect->AsArray();
            const Rect area(static_cast<float>(r[0].AsFloat()), static_cast<float>(r[1].AsFloat()),
                            static_cast<float>(r[2].AsFloat()), static_cast<float>(r[3].AsFloat()));
            // Edges may touch the border: in a texture 64 wide, x 32 with width 32 passes, as 64
            // is not more than 64, while x 33 fails.
            if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0 ||
                area.xMax() > static_cast<float>(texture->width()) ||
                area.yMax() > static_cast<float>(texture->height()))
                throw DataError("a sprite's rectangle lies outside its texture");
            Vector2 pivot{0.5f, 0.5f};
            // An array of any length but two leaves the middle in place and raises no error.
            if (const Variant* p = entry.Find("pivot"); p && p->AsArray().size() == 2)
                pivot = {static_cast<float>(p->AsArray()[0].AsFloat()), static_cast<float>(p->AsArray()[1].AsFloat())};
            Sprite* sprite = Sprite::Create(texture, area, pivot);
            if (const Variant* name = entry.Find("name")) sprite->set_name(name->AsString());
            asset->sprites.emplace_back(sprite);
        }
        return asset;
    } catch (const ArgumentError& e) {
        throw DataError(std::string("an atlas that is not well formed: ") + e.what());
    }
}

}  // namespace

void RegisterCanvasAssetKinds() {
    Bundle::RegisterKind("Font", {nullptr,
                                  [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
                                      // This cast relies on the null decoder above; giving the
                                      // kind a decoder with another result type means changing it
                                      // too.
                                      auto* font = Object::New<Font>(*std::static_pointer_cast<Bytes>(decoded));
                                      font->set_name(context.assetName());
                                      return font;
                                  },
                                  64u << 20});
    Bundle::RegisterKind(
        "Atlas", {[](Bytes bytes) -> AssetKind::Decoded { return std::make_shared<Variant>(ParseJson(AsText(bytes))); },
                  [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
                      // The type here must stay the one the decoder above makes, since a static
                      // cast does not check it.
                      return MakeAtlas(*std::static_pointer_cast<Variant>(decoded), context);
                  },
                  4u << 20});
}

}  // namespace Tessel
