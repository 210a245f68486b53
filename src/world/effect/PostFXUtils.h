#pragma once

#include <array>
#include <cstdint>

#include "engine/foundation/Maths.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"

namespace Tessel {
class Material;
class Shader;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

class GLW6_DistortionAndBloom;

/// One full-screen effect at a time on the picture of the current camera: a grey fade, a radial
/// blur, a cheap bloom or a twist, each drawn through one material of the "Q5/Post" shaders.
/// Scripts drive it through the class-wide operations, which find or add the component on the
/// current camera (the main camera unless told otherwise); it also switches the grab-texture bloom
/// of that camera on and off. A setter enables the component, and disabling it turns the effect
/// off until the next setter. With the effect off and the component enabled, the picture is copied
/// through unchanged. Main thread only.
class PostFXUtils : public Tessel::Component {
public:
    enum class POST_FX_TYPE : std::int32_t {
        PFT_OFF = 0,
        PFT_GRAY = 1,
        PFT_RADIAL_BLUR = 2,
        PFT_BLOOM = 3,
        PFT_TWIST = 4
    };

    /// The component on the current camera, found or made (and initialised) on first use; null
    /// without any camera.
    static PostFXUtils* Instance();
    static void SetCamera(Tessel::Camera* camera);
    static void SetInstance(PostFXUtils& pfu);
    /// Detaches the effects from their camera at once and forgets the camera.
    static void DestroyInstance();
    static bool GetDepthTextureState();
    static void SetDepthTextureState(bool genDepth);
    static void SetOffState();
    static void SetGrayState(float amount, float grayTimes);
    static void SetRadialBlurState(Tessel::Vector3 pos, float amount);
    static void SetBloomState(float intensity, float colorMixBlend, float agonyTint, std::int32_t downScale,
                              float amount, std::int32_t blurPass);
    /// The time offset counts from the clock's present time.
    static void SetTwistState(Tessel::Vector4 centerRadius, float angle, float timeOffset, float timeScale);
    static void EnableGLW6_DAB(float renderTextureResolutoinFactor, float threshold, float softKnee, float radius,
                               float intensity, bool highQuality, bool antiFlicker);
    static void DisableGLW6_DAB();

    /// Looks up the four shaders when the device can post-process at all.
    void Init();
    /// Nothing when the effect is not supported; a different effect replaces the material.
    void SetPostFXType(POST_FX_TYPE type);

    POST_FX_TYPE postType() const { return _postType; }
    Tessel::Material* material() const { return _material.Get(); }
    static Tessel::Camera* curCamera() { return _curCamera.Get(); }
    static GLW6_DistortionAndBloom* dab() { return _dab.Get(); }
    /// The shader pass that reduced the picture in the last bloom frame.
    std::int32_t lastReductionPass() const { return _lastReductionPass; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    float _gray_amount = 1, _gray_graytimes = 1;
    Tessel::Vector3 _blur_pos{0, 0, 0};
    float _blur_amount = 1;
    float _bloom_intensity = 0.5f;
    Tessel::Color _bloom_colorMix = Tessel::Color::white();
    float _bloom_colorMixBlend = 0.25f, _bloom_agonyTint = 0;
    std::int32_t _bloom_downScale = 4;
    float _bloom_amount = 1;
    std::int32_t _bloom_blurPass = 1;
    float _twist_angle = 1, _twist_time_scale = 5, _twist_time_offset = 0;
    Tessel::Vector4 _twist_centerRadius{0, 0, 0, 0};

private:
    static Tessel::Camera* EnsureCamera();
    bool IsSupported(POST_FX_TYPE type) const;
    Tessel::Shader* ShaderOf(POST_FX_TYPE type) const;
    void OnRenderImage(Tessel::RenderTexture* source, Tessel::RenderTexture* destination);
    void DrawBloom(Tessel::RenderTexture* source, Tessel::RenderTexture* destination);

    static inline Tessel::Ref<Tessel::Camera> _curCamera;
    static inline Tessel::Ref<PostFXUtils> _instance;
    static inline Tessel::Ref<GLW6_DistortionAndBloom> _dab;

    POST_FX_TYPE _postType = POST_FX_TYPE::PFT_OFF;
    bool _isBaseSupport = false;
    Tessel::RenderTextureFormat _rtFormat = Tessel::RenderTextureFormat::Default;
    Tessel::Ref<Tessel::Shader> _grayShader, _blurShader, _bloomShader, _twistShader;
    Tessel::Ref<Tessel::Material> _material;
    Tessel::Ref<Tessel::Camera> _attachedTo;
    Tessel::Camera::ImageEffect _effect;
    std::int32_t _lastReductionPass = -1;
};

void DescribePostFXUtils(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
