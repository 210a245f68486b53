#pragma once

#include <cstdint>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"
#include "engine/render/RenderTexture.h"

namespace Tessel {
class Camera;
class Material;
class RawImage;
class SceneObject;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// One slot for a 3D model in the interface: a root far above the game world (slot ids stand
/// 100 units apart), where the scripts put the model, and an orthographic camera under it that
/// sees only the layer "UIModel" and draws into a render texture that a raw image shows. When the
/// texture keeps no alpha, a key-out material turns the background colour transparent. Owns its
/// root, texture and material until Destroy. Plain object, held by Lua; main thread only.
class UIModel {
public:
    UIModel(std::uint32_t id, Tessel::Transform* parentRoot, std::int32_t mode, std::int32_t ratiomode,
            std::int32_t sizeX, std::int32_t sizeY, Tessel::RenderTextureFormat rt_format);

    static inline const Tessel::Vector3 defaultCameraLocalPosition{-0.14f, 4, 0.29f};
    static inline const float defaultOrthographicSize = 1.5f;
    static inline const Tessel::Color defaultCameraBgColor{130 / 255.0f, 130 / 255.0f, 130 / 255.0f, 0};
    /// Bits of the render texture's depth buffer.
    static inline const std::int32_t defaultCameraDepth = 16;
    static inline const char* const transparentAlphaPatternShader = "Q5/UI/TransparentAlphaPattern";
    static inline const float transparentAlphaPatternShader_BGDiff = 0.02f;

    Tessel::SceneObject* GetUIModelRoot() const { return _Root.Get(); }
    /// None when no render format was supported.
    Tessel::Camera* GetCamera() const { return _camera.Get(); }
    std::int32_t Mode() const { return _mode; }
    std::int32_t ratioMode() const { return _ratioMode; }
    Tessel::RenderTexture* texture() const { return _cameraTexture.Get(); }
    Tessel::Material* material() const { return _mat.Get(); }

    void SetRawImage(Tessel::RawImage& rawImage);
    void SetActive(bool active);
    bool IsActive() const;
    void HideModel() { SetActive(false); }
    void SetBgColor(Tessel::Color c);
    void SetBgColor(float r, float g, float b) { SetBgColor(Tessel::Color(r, g, b, 1)); }
    /// Frames the camera: its local position and orthographic size.
    void SetSizeAndPosition(float _size, Tessel::Vector3 vtor3);
    void ResetSizeAndPosition() { SetSizeAndPosition(defaultOrthographicSize, defaultCameraLocalPosition); }
    void SetDefaultCamera();
    void Destroy();

private:
    std::uint32_t _index = 0;
    Tessel::Ref<Tessel::RenderTexture> _cameraTexture;
    Tessel::Ref<Tessel::Material> _mat;
    Tessel::Ref<Tessel::SceneObject> _cameraObj;
    Tessel::Ref<Tessel::SceneObject> _Root;
    Tessel::Color _bgColor = defaultCameraBgColor;
    Tessel::Ref<Tessel::Camera> _camera;
    std::int32_t _sizeX, _sizeY;
    Tessel::RenderTextureFormat _textureFormat;
    std::int32_t _mode, _ratioMode;
};

void DescribeUIModel(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
