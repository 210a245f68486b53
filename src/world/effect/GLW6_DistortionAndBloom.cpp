/*
 * Keeps a reduced copy of the scene and a bloom picture made from it. In each LateUpdate the
 * textures are made again if the screen or settings changed, the copy camera draws into _source,
 * BloomPass turns that into _destination, and _source is published to shaders; OnGUI then adds
 * _destination to the screen. Materials are made on demand and dropped on disable, so the next use
 * after enabling makes them again. The textures stay until they are replaced or the component is
 * destroyed.
 */
#include "world/effect/GLW6_DistortionAndBloom.h"

#include <algorithm>
#include <cmath>

#include "engine/device/Screen.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "world/shader/ShaderManager.h"

namespace Vesk::VeskEngine::Game {

using Tessel::Material;
using Tessel::RenderTexture;
using Tessel::RenderTextureFormat;

namespace {

// The sRGB decoding curve: a straight line near black and a power above it. Input above 1 is not
// clamped, so a threshold of 2 becomes about 4.95.
float GammaToLinear(float value) {
    if (value <= 0.04045f) return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

void SetTexelSize(Material& material, const RenderTexture& texture) {
    material.SetVector("_MainTex_TexelSize",
                       {1.0f / static_cast<float>(texture.width()), 1.0f / static_cast<float>(texture.height()), 0, 0});
}

/// Draws `from` into `to` through one pass, telling the pass the size of a texel of what it reads.
void Pass(RenderTexture* from, RenderTexture* to, Material& material, std::int32_t pass) {
    SetTexelSize(material, *from);
    Tessel::Graphics::Blit(from, to, &material, pass);
}

}  // namespace

void GLW6_DistortionAndBloom::SetForCameraCopyCam(Tessel::Camera* camera) {
    _forCameraCopyCam = camera;
}

// The slot is the cache. A failed lookup leaves it empty, so the next call tries the shader again.
Material* GLW6_DistortionAndBloom::MakeMaterial(Tessel::Ref<Material>& slot, const char* shaderName) {
    if (slot) return slot.Get();
    Tessel::Shader* shader = ShaderManager::Instance()->FindShader(shaderName);
    if (!shader || !shader->isSupported()) return nullptr;
    slot = Object::New<Material>(shader);
    slot->set_renderQueue(3900);
    return slot.Get();
}

Material* GLW6_DistortionAndBloom::mat() {
    return MakeMaterial(m_Material, BloomShaderName);
}

Material* GLW6_DistortionAndBloom::matAdditive() {
    return MakeMaterial(m_MaterialAdditive, BloomAdditiveShaderName);
}

void GLW6_DistortionAndBloom::Start() {
    CreateTextures();
    if (!_forCameraCopyCam && !sceneObject()->GetComponent<Tessel::Camera>())
        _forCameraCopyCam = Tessel::Camera::main();
}

// The tests allow repeated calls and the case where _destination was never made because bloom was
// off.
void GLW6_DistortionAndBloom::ReleaseTextures() {
    if (_source) Object::DestroyImmediate(_source.Get());
    if (_destination) Object::DestroyImmediate(_destination.Get());
    _source = nullptr;
    _destination = nullptr;
}

void GLW6_DistortionAndBloom::CreateTextures() {
    // Textures made again replace the earlier ones, which nothing else holds.
    ReleaseTextures();
    // On a 1920x1080 screen a factor of 0.25 gives a 480x270 source and a 240x135 destination. The
    // lower bound of 1 keeps a tiny screen or factor from asking for an empty texture.
    const float factor = RenderTextureResolutoinFactor;
    const auto w = std::max(1, static_cast<std::int32_t>(static_cast<float>(Tessel::Screen::width()) * factor));
    const auto h = std::max(1, static_cast<std::int32_t>(static_cast<float>(Tessel::Screen::height()) * factor));
    _source = Object::New<RenderTexture>(w, h, 16, RenderTextureFormat::DefaultHDR);
    if (UseBloom) {
        const bool full = factor > 0.99f;
        _destination = Object::New<RenderTexture>(full ? w : std::max(1, w / 2), full ? h : std::max(1, h / 2), 0,
                                                  RenderTextureFormat::ARGB32);
    }
    // These record what the textures were made for; LateUpdate compares against them to decide
    // when to make new ones.
    previuosFrameWidth = Tessel::Screen::width();
    previuosFrameHeight = Tessel::Screen::height();
    previousScale = factor;
}

void GLW6_DistortionAndBloom::LateUpdate() {
    // The last condition covers bloom being switched on after the textures were made without a
    // destination. Switching it off does not remake anything, and a factor change of 0.01 or less
    // is ignored.
    if (Tessel::Screen::width() != previuosFrameWidth || Tessel::Screen::height() != previuosFrameHeight ||
        std::abs(previousScale - RenderTextureResolutoinFactor) > 0.01f || (UseBloom && !_destination))
        CreateTextures();
    // The copy is drawn only once the GPU is up: without a picture on the way there is none to grab.
    if (!Tessel::Gpu::Instance().ready()) return;
    // The keyword is global state, so it is set only after the early return above and cleared at
    // the end, leaving no path out with it still on.
    Tessel::Shader::EnableKeyword("DISTORT_OFF");
    if (Tessel::Camera* copy = _forCameraCopyCam.Get()) {
        _source->DiscardContents();
        // The camera is only borrowed: its HDR flag is put back as it was, but its target is reset
        // to null whatever it was before.
        const bool hdr = copy->allowHDR;
        copy->allowHDR = true;
        copy->set_targetTexture(_source.Get());
        copy->Render();
        copy->allowHDR = hdr;
        copy->set_targetTexture(nullptr);
    }
    if (UseBloom) BloomPass();
    Tessel::Shader::SetGlobalTexture("_GrabTextureMobile", _source.Get());
    Tessel::Shader::SetGlobalFloat("_GrabTextureMobileScale", RenderTextureResolutoinFactor);
    Tessel::Shader::DisableKeyword("DISTORT_OFF");
}

// Filters the source by threshold, halves it level by level, then climbs back up, combining each
// level with the next larger one, and writes the result to _destination. `last` is the newest
// picture at each step.
void GLW6_DistortionAndBloom::BloomPass() {
    Material* material = mat();
    if (!material || !_source || !_destination) return;
    const std::int32_t tw = HighQuality ? _source->width() : std::max(1, _source->width() / 2);
    const std::int32_t th = HighQuality ? _source->height() : std::max(1, _source->height() / 2);
    // The device stands in for a desktop here: the reduced levels keep values above 1 where it can.
    const RenderTextureFormat format = RenderTexture::SupportsFormat(RenderTextureFormat::DefaultHDR)
                                           ? RenderTextureFormat::DefaultHDR
                                           : RenderTextureFormat::Default;

    // The level count follows the height and Radius. For a height of 135 and Radius 7, logh is
    // about 7.08 + 7 - 8 = 6.08, so six levels are used. The clamp gives at least one level for
    // small pictures and keeps indices inside the blur arrays.
    const float logh = std::log2(static_cast<float>(th)) + Radius - 8;
    const auto logh_i = static_cast<std::int32_t>(logh);
    const std::int32_t iterations = std::clamp(logh_i, 1, kMaxIterations);
    _lastIterations = iterations;

    const float t = GammaToLinear(Threshold);
    material->SetFloat("_Threshold", t);
    // The small addend keeps 0.25 / knee finite when SoftKnee or the threshold is 0.
    const float knee = t * SoftKnee + 0.00001f;
    material->SetVector("_Curve", {t - knee, 2 * knee, 0.25f / knee, 0});
    material->SetFloat("_PrefilterOffs", AntiFlicker && !HighQuality ? -0.5f : 0.0f);
    // The fraction lost in the whole level count goes into the sample scale, so Radius still acts
    // between two counts: a logh of 6.08 gives 0.58.
    material->SetFloat("_SampleScale", 0.5f + logh - static_cast<float>(logh_i));
    material->SetFloat("_Intensity", std::max(0.0f, Intensity));

    RenderTexture* prefiltered = RenderTexture::GetTemporary(tw, th, 0, format);
    Pass(_source.Get(), prefiltered, *material, AntiFlicker ? 1 : 0);

    RenderTexture* last = prefiltered;
    // Every level halves the one before, rounding down: 240x135 gives 120x67, 60x33, 30x16 and so
    // on, never below 1.
    for (std::int32_t level = 0; level < iterations; ++level) {
        m_blurBuffer1[level] =
            RenderTexture::GetTemporary(std::max(1, last->width() / 2), std::max(1, last->height() / 2), 0, format);
        const std::int32_t pass = level == 0 ? (AntiFlicker ? 3 : 2) : 4;
        Pass(last, m_blurBuffer1[level], *material, pass);
        last = m_blurBuffer1[level];
    }
    // Starts at the second smallest level, as `last` already holds the smallest. With a single
    // level the loop does not run and that level goes directly to the final pass.
    for (std::int32_t level = iterations - 2; level >= 0; --level) {
        RenderTexture* base = m_blurBuffer1[level];
        material->SetTexture("_BaseTex", base);
        m_blurBuffer2[level] = RenderTexture::GetTemporary(base->width(), base->height(), 0, format);
        Pass(last, m_blurBuffer2[level], *material, HighQuality ? 6 : 5);
        last = m_blurBuffer2[level];
    }
    _destination->DiscardContents();
    Pass(last, _destination.Get(), *material, HighQuality ? 8 : 7);

    // Comes after the final pass because `last` points to one of these buffers. Unused entries are
    // null and skipped, and clearing the rest keeps the next frame from releasing a buffer twice.
    for (std::int32_t i = 0; i < kMaxIterations; ++i) {
        if (m_blurBuffer1[i]) RenderTexture::ReleaseTemporary(m_blurBuffer1[i]);
        if (m_blurBuffer2[i]) RenderTexture::ReleaseTemporary(m_blurBuffer2[i]);
        m_blurBuffer1[i] = nullptr;
        m_blurBuffer2[i] = nullptr;
    }
    RenderTexture::ReleaseTemporary(prefiltered);
}

void GLW6_DistortionAndBloom::OnGUI() {
    if (!UseBloom || !_destination) return;
    // A null target is the screen. Without a usable additive shader the bloom is simply not drawn.
    if (Material* additive = matAdditive()) Tessel::Graphics::Blit(_destination.Get(), nullptr, additive);
}

void GLW6_DistortionAndBloom::OnDisable() {
    Tessel::GuiComponent::OnDisable();
    if (m_Material) Object::DestroyImmediate(m_Material.Get());
    if (m_MaterialAdditive) Object::DestroyImmediate(m_MaterialAdditive.Get());
    m_Material = nullptr;
    m_MaterialAdditive = nullptr;
}

void GLW6_DistortionAndBloom::OnDestroy() {
    ReleaseTextures();
}

void DescribeGLW6_DistortionAndBloom(Tessel::TypeRegistry& types) {
    using D = GLW6_DistortionAndBloom;
    // The strings are the names by which the registry's users find these members, so they must
    // keep their exact spelling even if a C++ member is renamed.
    Tessel::DescribeComponent<D>(types, "Vesk.VeskEngine.Game.GLW6_DistortionAndBloom")
        .Base<Tessel::Component>()
        .Field<&D::RenderTextureResolutoinFactor>("RenderTextureResolutoinFactor")
        .Field<&D::UseBloom>("UseBloom")
        .Field<&D::Threshold>("Threshold")
        .Field<&D::SoftKnee>("SoftKnee")
        .Field<&D::Radius>("Radius")
        .Field<&D::Intensity>("Intensity")
        .Field<&D::HighQuality>("HighQuality")
        .Field<&D::AntiFlicker>("AntiFlicker")
        .Property<&D::source>("source")
        .Property<&D::destination>("destination")
        .Property<&D::mat>("mat")
        .Property<&D::matAdditive>("matAdditive")
        .Method<&D::SetForCameraCopyCam>("SetForCameraCopyCam");
}

}  // namespace Vesk::VeskEngine::Game
