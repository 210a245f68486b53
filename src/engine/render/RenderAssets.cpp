/*
 * Teaches bundles to load textures, materials and shaders. Each kind is registered as a pair of
 * steps: the first turns the bytes into a shared decoded value and makes no engine object, the
 * second builds the object from that value and the AssetContext. A material ties the kinds
 * together, since it finds its shader by name and resolves its textures through the context.
 * Content that fails the checks here is reported as a DataError.
 */
#include "engine/render/RenderAssets.h"

#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>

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
    // With lastDefault 1, [1, 0.5] becomes (1, 0.5, 0, 1); with 0 it becomes (1, 0.5, 0, 0). A
    // list of four overrides lastDefault. The size check also keeps the loop inside n.
    const auto& list = v.AsArray();
    if (list.empty() || list.size() > 4) throw DataError("a vector has 1 to 4 numbers, not " + v.Describe());
    float n[4] = {0, 0, 0, lastDefault};
    for (std::size_t i = 0; i < list.size(); ++i) n[i] = static_cast<float>(list[i].AsFloat());
    return {n[0], n[1], n[2], n[3]};
}

// Builds the material from the parsed JSON, starting with the shader because the constructor needs
// it. Sections that are absent leave the material as the constructor made it. An ArgumentError
// from anywhere in the block is turned into a DataError that keeps its message.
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
                // Colours default the fourth number to 1, so [1, 0, 0] is opaque red; the vectors
                // below default it to 0.
                const Vector4 v = Numbers(value, 1);
                material->SetColor(name, {v.x, v.y, v.z, v.w});
            }
        if (const Variant* vs = json.Find("vectors"))
            for (const auto& [name, value] : vs->AsObject()) material->SetVector(name, Numbers(value, 0));
        if (const Variant* t = json.Find("textures"))
            for (const auto& [name, reference] : t->AsObject()) {
                // ResolveAsset wants the class it should find, hence the registry lookup. A null
                // result, or an object that is not a Texture, passes through the dynamic_cast as
                // null, and the property is then set to null.
                const ClassInfo* cls = TypeRegistry::Instance().Find<Texture>();
                Object* found = cls ? context.ResolveAsset(reference, *cls) : nullptr;
                material->SetTexture(name, dynamic_cast<Texture*>(found));
            }
        return material;
    } catch (const ArgumentError& e) {
        throw DataError(std::string("a material that is not well formed: ") + e.what());
    }
}

/// A texture's sampling from its manifest entry: {"wrapU": "Repeat", "wrapV": "Mirror", "magFilter":
/// "Linear", "minFilter": "LinearMipmapLinear"}; what it leaves out stays as images start. Checked
/// whole before anything is made.
std::function<void(Texture&)> ReadSampler(const Variant& sampler) {
    if (sampler.IsNull()) return [](Texture&) {};
    // Gives the index of the member's value in names, or -1 when the member is absent, which the
    // setters below take as "leave alone". A value that is not a string, or not in the list,
    // throws.
    auto pick = [&](const char* member, std::span<const char* const> names) {
        const Variant* value = sampler.Find(member);
        if (!value) return -1;
        if (value->type() == Variant::Type::String)
            for (std::size_t i = 0; i < names.size(); ++i)
                if (value->AsString() == names[i]) return static_cast<int>(i);
        throw DataError(std::string("a texture's sampler has an unknown ") + member + " " + value->Describe());
    };
    // The order of both tables matters, because the index is cast straight to the enum: "Mirror"
    // gives 2 and becomes TextureWrapMode(2). The first two filters are those without mipmaps, and
    // magFilter is offered just these, so "LinearMipmapLinear" is refused there.
    static constexpr const char* wraps[] = {"Repeat", "Clamp", "Mirror"};
    static constexpr const char* filters[] = {
        "Nearest",           "Linear", "NearestMipmapNearest", "LinearMipmapNearest", "NearestMipmapLinear",
        "LinearMipmapLinear"};
    const int u = pick("wrapU", wraps), v = pick("wrapV", wraps);
    const int mag = pick("magFilter", std::span(filters, 2)), min = pick("minFilter", filters);
    // Captures the four indices by value, so the function stays usable after the sampler entry is
    // gone.
    return [=](Texture& texture) {
        if (u >= 0) texture.set_wrapModeU(static_cast<TextureWrapMode>(u));
        if (v >= 0) texture.set_wrapModeV(static_cast<TextureWrapMode>(v));
        if (mag >= 0) texture.set_magFilter(static_cast<TextureFilter>(mag));
        if (min >= 0) texture.set_minFilter(static_cast<TextureFilter>(min));
    };
}

/// A shader source: GLSL ES text, with the render queue on a line "//-- queue N" when it is not the
/// geometry queue.
struct ShaderSource {
    std::string text;
    std::int32_t renderQueue = 2000;
};

std::shared_ptr<ShaderSource> ReadShaderSource(Bytes bytes) {
    auto source = std::make_shared<ShaderSource>();
    source->text = std::string(AsText(bytes));
    if (source->text.find('\0') != std::string::npos) throw DataError("a shader source is text, without NUL bytes");
    const std::string marker = "//-- queue";
    if (const auto at = source->text.find(marker); at != std::string::npos) {
        // Only the first marker counts. For "//-- queue 3000\n" at the start of the text, the
        // marker is 10 long and end is 15, so number is " 3000"; without a newline it runs to the
        // end of the text.
        const auto end = source->text.find('\n', at);
        const std::string number =
            source->text.substr(at + marker.size(), end == std::string::npos ? end : end - at - marker.size());
        std::size_t used = 0;
        // Starting at -1 matters for a blank number: stoll throws, the loop below then skips the
        // blanks up to the full length, and only the negative queue still gives the error away.
        long long queue = -1;
        try {
            queue = std::stoll(number, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        while (used < number.size() && (number[used] == ' ' || number[used] == '\r')) ++used;
        // The whole rest of the line must be used up: " 3000\r" passes because the carriage return
        // is skipped, while " 30x" stops at 3 of 4 characters and throws.
        if (used == 0 || used != number.size() || queue < 0 || queue > 5000)
            throw DataError("a shader's queue is a whole number of 0 to 5000, not" + number);
        source->renderQueue = static_cast<std::int32_t>(queue);
    }
    return source;
}

}  // namespace

void RegisterRenderAssetKinds() {
    // In each kind the second step casts the decoded pointer without a check, so its type must
    // match what the first step makes: DecodedImage, Variant or ShaderSource.
    Bundle::RegisterKind(
        "Texture",
        {[](Bytes bytes) -> AssetKind::Decoded { return std::make_shared<DecodedImage>(DecodeImage(bytes)); },
         [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
             const auto sample = ReadSampler(context.sampler());
             auto* texture = Texture2D::FromPixels(*std::static_pointer_cast<DecodedImage>(decoded));
             texture->set_name(context.assetName());
             sample(*texture);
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
    // A shader is known by its asset's name from the moment it loads; it is compiled on first use,
    // so one that does not compile is reported with its name when it is first drawn or warmed up.
    Bundle::RegisterKind("Shader",
                         {[](Bytes bytes) -> AssetKind::Decoded { return ReadShaderSource(std::move(bytes)); },
                          [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
                              const auto& source = *std::static_pointer_cast<ShaderSource>(decoded);
                              return Shader::Add(context.assetName(), source.text, source.renderQueue);
                          },
                          1u << 20});
}

}  // namespace Tessel
