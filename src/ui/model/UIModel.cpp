/*
 * Builds and tears down one off-world stage on which a 3D model is drawn into a texture for the
 * interface. The constructor makes the root, then the texture, the camera and, for formats without
 * alpha, the key-out material. It can stop after the root, so the later calls test the references
 * they use. SetBgColor and SetSizeAndPosition adjust the picture, SetRawImage gives it to an
 * image, and Destroy ends it all.
 */
#include "ui/model/UIModel.h"

#include <string>

#include "base/LayerType.h"
#include "base/VLogger.h"
#include "engine/canvas/Graphic.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "ui/shaders/UiShaders.h"

namespace Vesk::VeskEngine::UI {

using Base::VLogger;

namespace {

/// Formats that keep alpha, so the camera's clear colour is transparent by itself.
bool KeepsAlpha(Tessel::RenderTextureFormat f) {
    using F = Tessel::RenderTextureFormat;
    return f == F::ARGB32 || f == F::Default || f == F::ARGB4444 || f == F::ARGBHalf || f == F::DefaultHDR;
}

/// The format's name as scripts know it, or its number when it has none.
std::string FormatName(Tessel::RenderTextureFormat f) {
    if (const auto* formats = Tessel::TypeRegistry::Instance().Find<Tessel::RenderTextureFormat>())
        for (const auto& [name, value] : formats->constants)
            if (value == static_cast<std::int64_t>(f)) return name;
    return std::to_string(static_cast<std::int32_t>(f));
}

// Logs as a side effect, so a slot whose requested format and fallback both fail leaves two
// errors.
bool Supported(Tessel::RenderTextureFormat f) {
    if (Tessel::RenderTexture::SupportsFormat(f)) return true;
    VLogger::Error(Tessel::Format("The RenderTextFormat {0} is not support!", {FormatName(f)}));
    return false;
}

}  // namespace

// If neither the requested format nor the default is supported, only the root exists afterwards:
// camera, texture and material stay null.
UIModel::UIModel(std::uint32_t id, Tessel::Transform* parentRoot, std::int32_t mode, std::int32_t ratiomode,
                 std::int32_t sizeX, std::int32_t sizeY, Tessel::RenderTextureFormat rt_format)
    : _index(id), _sizeX(sizeX), _sizeY(sizeY), _textureFormat(rt_format), _mode(mode), _ratioMode(ratiomode) {
    const std::string name = "model" + std::to_string(id);
    _Root = Tessel::SceneObject::Create(name);
    _Root->transform()->SetParent(parentRoot, true);
    // The world position is set after parenting, so the parent's own place does not shift the
    // slot. Id 3 stands at x = 300, y = 10000.
    _Root->transform()->set_position({static_cast<float>(id) * 100, 10000, 0.29f});

    if (!Supported(_textureFormat)) {
        _textureFormat = Tessel::RenderTextureFormat::Default;
        if (!Supported(_textureFormat)) return;
    }
    // A size the device cannot have is taken as the smallest texture rather than an error.
    _cameraTexture = Tessel::Object::New<Tessel::RenderTexture>(std::max(1, _sizeX), std::max(1, _sizeY),
                                                                defaultCameraDepth, _textureFormat);
    _cameraObj = Tessel::SceneObject::Create(name + "-Camera");
    _cameraObj->transform()->SetParent(_Root->transform(), false);
    _camera = _cameraObj->AddComponent<Tessel::Camera>();
    SetDefaultCamera();
    // Asks the created texture for its format, which may not be the requested one after the
    // fallback above.
    if (!_mat && !KeepsAlpha(_cameraTexture->format())) {
        _mat = Tessel::Object::New<Tessel::Material>(FindUiShader(transparentAlphaPatternShader));
        _mat->SetFloat("_BGDiff", transparentAlphaPatternShader_BGDiff);
        // Called once the material exists, so that camera and material start with the same
        // background colour.
        SetBgColor(defaultCameraBgColor);
    }
}

// Can be called again later to undo custom framing; it does nothing when the slot has no camera.
void UIModel::SetDefaultCamera() {
    if (!_camera || !_cameraObj) return;
    Tessel::Transform* t = _cameraObj->transform();
    t->set_localPosition(defaultCameraLocalPosition);
    _camera->farClipPlane = 100;
    _camera->nearClipPlane = 0.1f;
    // The position above is local to the root, but this rotation is in world space, so the 13
    // degree downward tilt does not depend on how the root is turned.
    t->set_rotation(Tessel::Quaternion::Euler(13, 0, 0));
    _camera->set_targetTexture(_cameraTexture.Get());
    _camera->clearFlags = Tessel::CameraClearFlags::SolidColor;
    const std::int32_t layer = Game::LayerType::Layer_UIModel_L;
    // Layer 8, for example, gives the mask 1 << 8 = 256. A negative layer gives 0, so the camera
    // draws no layer, and a shift by a negative count, which is undefined, is avoided.
    _camera->cullingMask = layer >= 0 ? 1u << static_cast<unsigned>(layer) : 0u;
    _camera->depth = 3;
    // Has no effect while the camera is orthographic, as set below; the orthographic size does the
    // framing.
    _camera->fieldOfView = 40;
    _camera->orthographicSize = defaultOrthographicSize;
    if (layer >= 0) _cameraObj->set_layer(layer);
    _camera->allowHDR = false;
    _camera->orthographic = true;
    _camera->backgroundColor = defaultCameraBgColor;
}

// Camera and material must change together: the key-out looks for the colour the camera cleared
// with. Without a material the alpha of the colour counts instead: 0 by default, but 1 through the
// three-float overload.
void UIModel::SetBgColor(Tessel::Color c) {
    _bgColor = c;
    if (_camera) _camera->backgroundColor = c;
    if (_mat) _mat->SetColor("_BGColor", c);
}

// With either part missing, the error tells which one, and nothing is changed.
void UIModel::SetSizeAndPosition(float _size, Tessel::Vector3 vtor3) {
    if (!_cameraObj || !_camera) {
        VLogger::Error(Tessel::Format("camera go state is {0}, com state is {1}",
                                      {static_cast<bool>(_cameraObj), static_cast<bool>(_camera)}));
        return;
    }
    _cameraObj->transform()->set_localPosition(vtor3);
    _camera->orthographicSize = _size;
}

// The material is passed even when null, as it is for formats that keep alpha. The slot still owns
// both objects, and Destroy ends them even if the image still shows them.
void UIModel::SetRawImage(Tessel::RawImage& rawImage) {
    rawImage.set_texture(_cameraTexture.Get());
    rawImage.set_material(_mat.Get());
}

// The camera hangs under the root, so it is switched together with the model.
void UIModel::SetActive(bool active) {
    if (_Root) _Root->SetActive(active);
}

bool UIModel::IsActive() const {
    return _Root && _Root->activeSelf();
}

// The class declares no destructor, so the holder has to call this. The camera goes with the root,
// its parent, and therefore before the texture it draws into. A second call finds only null
// references and does nothing.
void UIModel::Destroy() {
    if (_Root) Tessel::Object::DestroyImmediate(_Root.Get());
    _Root = nullptr;
    _cameraObj = nullptr;
    _camera = nullptr;
    if (_cameraTexture) {
        _cameraTexture->Release();
        Tessel::Object::DestroyImmediate(_cameraTexture.Get());
    }
    _cameraTexture = nullptr;
    if (_mat) Tessel::Object::DestroyImmediate(_mat.Get());
    _mat = nullptr;
}

void DescribeUIModel(Tessel::TypeRegistry& types) {
    // The casts pick one overload each, and both SetBgColor forms are registered under the same
    // name.
    types.Class<UIModel>("Vesk.VeskEngine.UI.UIModel")
        .Constructor<std::uint32_t, Tessel::Transform*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     Tessel::RenderTextureFormat>()
        .Method<&UIModel::GetUIModelRoot>("GetUIModelRoot")
        .Method<&UIModel::GetCamera>("GetCamera")
        .Property<&UIModel::Mode>("Mode")
        .Property<&UIModel::ratioMode>("ratioMode")
        .Method<&UIModel::SetRawImage>("SetRawImage")
        .Method<&UIModel::SetActive>("SetActive")
        .Method<&UIModel::IsActive>("IsActive")
        .Method<&UIModel::HideModel>("HideModel")
        .Method<static_cast<void (UIModel::*)(Tessel::Color)>(&UIModel::SetBgColor)>("SetBgColor")
        .Method<static_cast<void (UIModel::*)(float, float, float)>(&UIModel::SetBgColor)>("SetBgColor")
        .Method<&UIModel::SetSizeAndPosition>("SetSizeAndPosition")
        .Method<&UIModel::ResetSizeAndPosition>("ResetSizeAndPosition")
        .Method<&UIModel::SetDefaultCamera>("SetDefaultCamera")
        .Method<&UIModel::Destroy>("Destroy");
}

}  // namespace Vesk::VeskEngine::UI
