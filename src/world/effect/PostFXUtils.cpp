/*
 * Runs one full-screen effect at a time on a camera's picture, and switches the separate
 * distortion and bloom component. The static setters get the shared component from Instance(),
 * store their parameters and then call SetPostFXType, which picks the material and copies the
 * parameters into it, so they must be stored first. OnEnable hooks the component to the camera on
 * its own object, and OnRenderImage then draws each picture that camera delivers. Bloom differs in
 * that its parameters are read while drawing.
 */
#include "world/effect/PostFXUtils.h"

#include <algorithm>

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "world/effect/GLW6_DistortionAndBloom.h"
#include "world/shader/ShaderManager.h"

namespace Vesk::VeskEngine::Game {

using Tessel::Camera;
using Tessel::Graphics;
using Tessel::Material;
using Tessel::RenderTexture;
using Type = PostFXUtils::POST_FX_TYPE;

// Gives null when there is neither a chosen nor a main camera, which is why the setters test the
// result. A newly added component needs Init before use, since IsSupported relies on the flag and
// shaders it fills in.
PostFXUtils* PostFXUtils::Instance() {
    if (_instance) return _instance.Get();
    if (!_curCamera) _curCamera = Camera::main();
    if (!_curCamera) return nullptr;
    if (auto* found = _curCamera->sceneObject()->GetComponent<PostFXUtils>()) {
        _instance = found;
    } else {
        _instance = _curCamera->sceneObject()->AddComponent<PostFXUtils>();
        _instance->Init();
    }
    return _instance.Get();
}

// Affects later lookups only: an instance that already exists stays on the object it was added to.
void PostFXUtils::SetCamera(Camera* camera) {
    _curCamera = camera;
}

// Replaces the shared instance; the earlier one is neither disabled nor destroyed here.
void PostFXUtils::SetInstance(PostFXUtils& pfu) {
    _instance = &pfu;
    pfu.Init();
}

// Forgetting the camera as well makes the next Instance() start again from the main camera, unless
// SetCamera is called before it.
void PostFXUtils::DestroyInstance() {
    _curCamera = nullptr;
    if (_dab) Object::DestroyImmediate(_dab.Get());
    if (_instance) Object::DestroyImmediate(_instance.Get());
    _dab = nullptr;
    _instance = nullptr;
}

// The main camera is used only while there is no instance; otherwise the camera must be on the
// instance's object, and the result is null if it has none.
Camera* PostFXUtils::EnsureCamera() {
    if (!_curCamera) _curCamera = _instance ? _instance->sceneObject()->GetComponent<Camera>() : Camera::main();
    return _curCamera.Get();
}

bool PostFXUtils::GetDepthTextureState() {
    Camera* camera = EnsureCamera();
    return camera && camera->depthTextureMode == Tessel::DepthTextureMode::Depth;
}

// Replaces the whole mode, so switching depth off also clears other modes the camera had.
void PostFXUtils::SetDepthTextureState(bool genDepth) {
    if (Camera* camera = EnsureCamera())
        camera->depthTextureMode = genDepth ? Tessel::DepthTextureMode::Depth : Tessel::DepthTextureMode::None;
}

// Because it goes through Instance(), this can add the component just to disable it. Changing to
// PFT_OFF also frees the current material.
void PostFXUtils::SetOffState() {
    PostFXUtils* pfu = Instance();
    if (!pfu) return;
    pfu->set_enabled(false);
    pfu->SetPostFXType(Type::PFT_OFF);
}

void PostFXUtils::SetGrayState(float amount, float grayTimes) {
    PostFXUtils* pfu = Instance();
    if (!pfu) return;
    pfu->set_enabled(true);
    pfu->_gray_amount = amount;
    pfu->_gray_graytimes = grayTimes;
    pfu->SetPostFXType(Type::PFT_GRAY);
}

void PostFXUtils::SetRadialBlurState(Tessel::Vector3 pos, float amount) {
    PostFXUtils* pfu = Instance();
    if (!pfu) return;
    pfu->set_enabled(true);
    pfu->_blur_pos = pos;
    pfu->_blur_amount = amount;
    pfu->SetPostFXType(Type::PFT_RADIAL_BLUR);
}

void PostFXUtils::SetBloomState(float intensity, float colorMixBlend, float agonyTint, std::int32_t downScale,
                                float amount, std::int32_t blurPass) {
    PostFXUtils* pfu = Instance();
    if (!pfu) return;
    pfu->set_enabled(true);
    pfu->_bloom_intensity = intensity;
    // The mix colour is always white here; callers control only how strongly it is blended.
    pfu->_bloom_colorMix = Tessel::Color::white();
    pfu->_bloom_colorMixBlend = colorMixBlend;
    pfu->_bloom_agonyTint = agonyTint;
    pfu->_bloom_downScale = downScale;
    pfu->_bloom_amount = amount;
    pfu->_bloom_blurPass = blurPass;
    pfu->SetPostFXType(Type::PFT_BLOOM);
}

void PostFXUtils::SetTwistState(Tessel::Vector4 centerRadius, float angle, float timeOffset, float timeScale) {
    PostFXUtils* pfu = Instance();
    if (!pfu) return;
    pfu->set_enabled(true);
    pfu->_twist_centerRadius = centerRadius;
    pfu->_twist_angle = angle;
    // The twist shader sways with the clock's time (u_time), so its start is a time of that clock.
    pfu->_twist_time_offset = Tessel::Clock::Instance().time() + timeOffset;
    pfu->_twist_time_scale = timeScale;
    pfu->SetPostFXType(Type::PFT_TWIST);
}

void PostFXUtils::EnableGLW6_DAB(float renderTextureResolutoinFactor, float threshold, float softKnee, float radius,
                                 float intensity, bool highQuality, bool antiFlicker) {
    // Once the component is known, later calls only enable it and overwrite its settings, and it
    // keeps the copy camera given the first time. A changed resolution factor takes effect in its
    // next LateUpdate, which makes the textures again.
    if (_dab) {
        _dab->set_enabled(true);
    } else if (Camera* camera = EnsureCamera()) {
        auto* dab = camera->sceneObject()->GetComponent<GLW6_DistortionAndBloom>();
        if (!dab) dab = camera->sceneObject()->AddComponent<GLW6_DistortionAndBloom>();
        dab->SetForCameraCopyCam(camera);
        _dab = dab;
    }
    if (!_dab) return;
    _dab->RenderTextureResolutoinFactor = renderTextureResolutoinFactor;
    _dab->Threshold = threshold;
    _dab->SoftKnee = softKnee;
    _dab->Radius = radius;
    _dab->Intensity = intensity;
    _dab->HighQuality = highQuality;
    _dab->AntiFlicker = antiFlicker;
}

// The component is kept, so EnableGLW6_DAB can switch the same one on again; disabling drops its
// materials but not its textures.
void PostFXUtils::DisableGLW6_DAB() {
    if (_dab) _dab->set_enabled(false);
}

void PostFXUtils::Init() {
    _isBaseSupport = Graphics::supportsImageEffects();
    // Returning here leaves the shaders unset, and IsSupported then refuses every type, PFT_OFF
    // included.
    if (!_isBaseSupport) return;
    // RGB565 takes 16 bits a pixel and has no alpha; it is used for the two reduced bloom buffers
    // where the device allows it.
    _rtFormat = RenderTexture::SupportsFormat(Tessel::RenderTextureFormat::RGB565)
                    ? Tessel::RenderTextureFormat::RGB565
                    : Tessel::RenderTextureFormat::Default;
    auto& shaders = *ShaderManager::Instance();
    _grayShader = shaders.FindShader("Q5/Post/PostGray");
    _blurShader = shaders.FindShader("Q5/Post/RadialBlur");
    _bloomShader = shaders.FindShader("Q5/Post/MobileBloom");
    _twistShader = shaders.FindShader("Q5/Post/Twist");
}

Tessel::Shader* PostFXUtils::ShaderOf(Type type) const {
    switch (type) {
        case Type::PFT_GRAY:
            return _grayShader.Get();
        case Type::PFT_RADIAL_BLUR:
            return _blurShader.Get();
        case Type::PFT_BLOOM:
            return _bloomShader.Get();
        case Type::PFT_TWIST:
            return _twistShader.Get();
        case Type::PFT_OFF:
            break;
    }
    return nullptr;
}

// PFT_OFF needs no shader, so base support is enough for it.
bool PostFXUtils::IsSupported(Type type) const {
    if (!_isBaseSupport) return false;
    if (type == Type::PFT_OFF) return true;
    Tessel::Shader* shader = ShaderOf(type);
    return shader && shader->isSupported();
}

void PostFXUtils::SetPostFXType(Type type) {
    // An unsupported type changes nothing: the earlier effect and its material stay in place.
    if (!IsSupported(type)) return;
    // Repeating the current type keeps the material and only refreshes its values, so an effect
    // can be animated by calling its setter often. PFT_OFF has no shader, so the old material goes
    // and none replaces it.
    if (type != _postType) {
        if (_material) Object::DestroyImmediate(_material.Get());
        _material = nullptr;
        if (Tessel::Shader* shader = ShaderOf(type)) _material = Object::New<Material>(shader);
        _postType = type;
    }
    // Null for PFT_OFF, whose case does not touch it. For a newly chosen effect the support check
    // has already made sure of a shader to build it from.
    Material* m = _material.Get();
    switch (type) {
        case Type::PFT_GRAY:
            m->SetFloat("_Amount", _gray_amount);
            m->SetFloat("_GrayTimes", _gray_graytimes);
            break;
        case Type::PFT_RADIAL_BLUR:
            m->SetVector("_CenterPos", {_blur_pos.x, _blur_pos.y, _blur_pos.z, 0});
            m->SetFloat("_Amount", _blur_amount);
            break;
        case Type::PFT_TWIST:
            m->SetFloat("_Angle", _twist_angle);
            m->SetFloat("_TimeScale", _twist_time_scale);
            m->SetFloat("_TimeOffset", _twist_time_offset);
            m->SetVector("_CenterRadius", _twist_centerRadius);
            break;
        case Type::PFT_BLOOM:  // set at every frame
        case Type::PFT_OFF:
            break;
    }
}

void PostFXUtils::OnEnable() {
    auto* camera = sceneObject()->GetComponent<Camera>();
    // Without a camera on the same object nothing is hooked, and the component draws nothing.
    if (!camera) return;
    // The callback holds a reference to test rather than a bare `this`, so a call that arrives
    // when the reference is empty does nothing.
    Tessel::Ref<PostFXUtils> self(this);
    _effect = Camera::ImageEffect::FromLambda([self](RenderTexture* source, RenderTexture* destination) {
        if (self) self->OnRenderImage(source, destination);
    });
    camera->onRenderImage.Add(_effect);
    // The camera and the delegate are both remembered so that OnDisable removes exactly this
    // callback from the camera that got it.
    _attachedTo = camera;
}

void PostFXUtils::OnDisable() {
    if (_attachedTo) _attachedTo->onRenderImage.Remove(_effect);
    _attachedTo = nullptr;
    _effect = nullptr;
}

// The material was created here and is destroyed; the shaders came from ShaderManager and are only
// let go.
void PostFXUtils::OnDestroy() {
    if (_material) Object::DestroyImmediate(_material.Get());
    _material = nullptr;
    _grayShader = _blurShader = _bloomShader = _twistShader = nullptr;
}

void PostFXUtils::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
    Material* m = _material.Get();
    if (_postType == Type::PFT_OFF || !m) {
        // Nothing to add: the picture goes through as it is, so the screen does not go blank.
        Graphics::Blit(source, destination);
        return;
    }
    // DrawBloom dereferences the material, so it relies on the null test above.
    if (_postType == Type::PFT_BLOOM) {
        DrawBloom(source, destination);
        return;
    }
    // Gray, radial blur and twist work from a fixed 512x256 copy whatever the size of the source,
    // so their cost there does not grow with the screen but detail is lost.
    RenderTexture* copy = RenderTexture::GetTemporary(512, 256, 0);
    Graphics::Blit(source, copy);
    if (_postType != Type::PFT_GRAY) m->SetTexture("_MainTex", copy);
    Graphics::Blit(copy, destination, m);
    RenderTexture::ReleaseTemporary(copy);
}

// Reduces the source into `a`, blurs it if asked, and combines the result with the full-size
// source in pass 0.
void PostFXUtils::DrawBloom(RenderTexture* source, RenderTexture* destination) {
    Material& m = *_material;
    // The tint fades by 2.75 a second, clamped to 0 to 1: starting from 1 it is gone after about
    // 0.36 seconds. It is changed in the field itself, so it lasts only until SetBloomState sets
    // it again.
    _bloom_agonyTint = std::clamp(_bloom_agonyTint - Tessel::Clock::Instance().deltaTime() * 2.75f, 0.0f, 1.0f);
    // A scale of 0 or less would divide by zero or give a negative size. With a scale of 4, a
    // 1920x1080 source gives 480x270 buffers.
    const std::int32_t scale = std::max(_bloom_downScale, 1);
    const std::int32_t w = std::max(1, source->width() / scale), h = std::max(1, source->height() / scale);
    RenderTexture* a = RenderTexture::GetTemporary(w, h, 0, _rtFormat);
    RenderTexture* b = RenderTexture::GetTemporary(w, h, 0, _rtFormat);
    m.SetColor("_ColorMix", _bloom_colorMix);
    m.SetVector("_Parameter",
                {_bloom_colorMixBlend * 0.25f, _bloom_amount, 0, 1 - _bloom_intensity - _bloom_agonyTint});
    m.SetVector("_MainTex_TexelSize", {1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h), 0, 0});
    // The reduction reads this frame's picture rather than whatever the last composite left.
    _lastReductionPass = _bloom_agonyTint >= 0.5f ? 5 : 1;
    Graphics::Blit(source, a, &m, _lastReductionPass);
    // Two blur passes go from `a` to `b` and back, so the result ends in `a`, whose old content
    // may be discarded once pass 2 has read it. Otherwise pass 7 writes `b`, which is used only
    // for a blur count of 1; other counts take the unblurred `a`.
    if (_bloom_blurPass == 2) {
        Graphics::Blit(a, b, &m, 2);
        a->DiscardContents();
        Graphics::Blit(b, a, &m, 3);
        m.SetTexture("_Bloom", a);
    } else {
        Graphics::Blit(a, b, &m, 7);
        m.SetTexture("_Bloom", _bloom_blurPass == 1 ? b : a);
    }
    Graphics::Blit(source, destination, &m, 0);
    // The material outlives this call, so it must let go of the buffer before that returns to the
    // temporary pool.
    m.SetTexture("_Bloom", nullptr);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(b);
}

void DescribePostFXUtils(Tessel::TypeRegistry& types) {
    types.Enum<Type>("Vesk.VeskEngine.Game.PostFXUtils.POST_FX_TYPE")
        .Value("PFT_OFF", Type::PFT_OFF)
        .Value("PFT_GRAY", Type::PFT_GRAY)
        .Value("PFT_RADIAL_BLUR", Type::PFT_RADIAL_BLUR)
        .Value("PFT_BLOOM", Type::PFT_BLOOM)
        .Value("PFT_TWIST", Type::PFT_TWIST);
    // Reading the Instance property calls Instance(), so a mere read can add the component to the
    // camera. The effect functions are static and need no object from the caller.
    Tessel::DescribeComponent<PostFXUtils>(types, "Vesk.VeskEngine.Game.PostFXUtils")
        .Base<Tessel::Component>()
        .StaticProperty<&PostFXUtils::Instance>("Instance")
        .Function<&PostFXUtils::SetCamera>("SetCamera")
        .Function<&PostFXUtils::SetInstance>("SetInstance")
        .Function<&PostFXUtils::DestroyInstance>("DestroyInstance")
        .Function<&PostFXUtils::GetDepthTextureState>("GetDepthTextureState")
        .Function<&PostFXUtils::SetDepthTextureState>("SetDepthTextureState")
        .Function<&PostFXUtils::SetOffState>("SetOffState")
        .Function<&PostFXUtils::SetGrayState>("SetGrayState")
        .Function<&PostFXUtils::SetRadialBlurState>("SetRadialBlurState")
        .Function<&PostFXUtils::SetBloomState>("SetBloomState")
        .Function<&PostFXUtils::SetTwistState>("SetTwistState")
        .Function<&PostFXUtils::EnableGLW6_DAB>("EnableGLW6_DAB")
        .Function<&PostFXUtils::DisableGLW6_DAB>("DisableGLW6_DAB");
}

}  // namespace Vesk::VeskEngine::Game
