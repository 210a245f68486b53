#include "engine/render/RenderAssets.h"

#include <memory>

#include "engine/assets/Bundle.h"
#include "engine/assets/JsonValue.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace Tessel {

namespace {

/// A list of numbers as a vector; missing components are 0 (alpha 1 for colours).
Vector4 Numbers(const Variant& v, float lastDefault) {
    const auto& list = v.AsArray();
    if (list.size() < 1 || list.size() > 4) throw DataError("a vector has 1 to 4 numbers, not " + v.Describe());
    float n[4] = {0, 0, 0, lastDefault};
    for (std::size_t i = 0; i < list.size(); ++i) n[i] = static_cast<float>(list[i].AsFloat());
    return {n[0], n[1], n[2], n[3]};
}

Object* MakeMaterial(const Variant& json, AssetContext& context) {
    try {
        const Variant* shaderName = json.Find("shader");
        if (!shaderName) throw DataError("a material names its shader");
        Shader* shader = Shader::Find(shaderName->AsString());
        if (!shader) throw DataError("there is no shader named " + shaderName->AsString());
        auto* material = Object::New<Material>(shader);
        material->set_name(context.assetName());
        if (const Variant* q = json.Find("renderQueue"))
            material->set_renderQueue(static_cast<std::int32_t>(q->AsInt()));
        if (const Variant* k = json.Find("keywords"))
            for (const Variant& keyword : k->AsArray()) material->EnableKeyword(keyword.AsString());
        if (const Variant* f = json.Find("floats"))
            for (const auto& [name, value] : f->AsObject())
                material->SetFloat(name, static_cast<float>(value.AsFloat()));
        if (const Variant* c = json.Find("colors"))
            for (const auto& [name, value] : c->AsObject()) {
                const Vector4 v = Numbers(value, 1);
                material->SetColor(name, {v.x, v.y, v.z, v.w});
            }
        if (const Variant* vs = json.Find("vectors"))
            for (const auto& [name, value] : vs->AsObject()) material->SetVector(name, Numbers(value, 0));
        if (const Variant* t = json.Find("textures"))
            for (const auto& [name, reference] : t->AsObject()) {
                const ClassInfo* cls = TypeRegistry::Instance().Find<Texture>();
                Object* found = cls ? context.ResolveAsset(reference, *cls) : nullptr;
                material->SetTexture(name, dynamic_cast<Texture*>(found));
            }
        return material;
    } catch (const ArgumentError& e) {
        throw DataError(std::string("a material that is not well formed: ") + e.what());
    }
}

}  // namespace

void RegisterRenderAssetKinds() {
    Bundle::RegisterKind(
        "Texture",
        {[](Bytes bytes) -> AssetKind::Decoded { return std::make_shared<DecodedImage>(DecodeImage(bytes)); },
         [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
             auto* texture = Texture2D::FromPixels(*std::static_pointer_cast<DecodedImage>(decoded));
             texture->set_name(context.assetName());
             return texture;
         },
         64u << 20});
    Bundle::RegisterKind("Material", {[](Bytes bytes) -> AssetKind::Decoded {
                                          return std::make_shared<Variant>(ParseJson(AsText(bytes)));
                                      },
                                      [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
                                          return MakeMaterial(*std::static_pointer_cast<Variant>(decoded), context);
                                      },
                                      1u << 20});
}

}  // namespace Tessel
