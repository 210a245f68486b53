#pragma once

#include <array>
#include <cstdint>

#include "engine/canvas/ImmediateGui.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class Camera;
class Material;
class RenderTexture;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

/// Renders the scene once more, at a fraction of the screen, into the grab texture that
/// distorting materials read as the global "_GrabTextureMobile" (with "DISTORT_OFF" on while the
/// copy is drawn, so they see the picture undistorted there), and with UseBloom derives a soft,
/// many-level bloom from it that is added over the whole screen in the interface pass. The copy
/// camera is the one given, else the main camera when the component's own object has none.
/// Disabling drops the materials, destroying drops the textures. Main thread only.
class GLW6_DistortionAndBloom : public Tessel::GuiComponent {
public:
    static constexpr std::int32_t kMaxIterations = 16;
    static constexpr const char* BloomShaderName = "Hidden/GLW6Bloom";
    static constexpr const char* BloomAdditiveShaderName = "Hidden/GLW6BloomAdditive";

    float RenderTextureResolutoinFactor = 0.25f;
    bool UseBloom = true;
    float Threshold = 2;
    float SoftKnee = 0;
    float Radius = 7;
    float Intensity = 1;
    bool HighQuality = false;
    bool AntiFlicker = false;

    void SetForCameraCopyCam(Tessel::Camera* camera);
    Tessel::Camera* forCameraCopyCam() const { return _forCameraCopyCam.Get(); }
    /// Made on first use; null when the shader is missing or unsupported.
    Tessel::Material* mat();
    Tessel::Material* matAdditive();
    Tessel::RenderTexture* source() const { return _source.Get(); }
    Tessel::RenderTexture* destination() const { return _destination.Get(); }
    /// Levels of the last bloom pass.
    std::int32_t lastIterations() const { return _lastIterations; }

    void Start() override;
    void LateUpdate() override;
    void OnGUI() override;
    void OnDisable() override;
    void OnDestroy() override;

    std::int32_t previuosFrameWidth = 0, previuosFrameHeight = 0;
    float previousScale = 0;

private:
    void CreateTextures();
    void ReleaseTextures();
    void BloomPass();
    static Tessel::Material* MakeMaterial(Tessel::Ref<Tessel::Material>& slot, const char* shaderName);

    Tessel::Ref<Tessel::RenderTexture> _source, _destination;
    Tessel::Ref<Tessel::Camera> _forCameraCopyCam;
    Tessel::Ref<Tessel::Material> m_Material, m_MaterialAdditive;
    std::array<Tessel::RenderTexture*, kMaxIterations> m_blurBuffer1{}, m_blurBuffer2{};
    std::int32_t _lastIterations = 0;
};

void DescribeGLW6_DistortionAndBloom(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
