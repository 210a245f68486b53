#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Component.h"

namespace Tessel {

class RenderTexture;
class Renderer;

enum class CameraClearFlags : std::int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

/// What a camera leaves for shaders besides its picture.
enum class DepthTextureMode : std::int32_t { None = 0, Depth = 1 };

struct Ray {
    Vector3 origin, direction;
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A view into the scene: perspective or orthographic, drawn into the screen or a texture, in
/// order of depth. Screen points are pixels of the target from the lower left, with z the distance
/// in front of the camera. Its view space looks down -z while the object looks down +z. An image
/// effect receives the camera's picture and writes the final one. Main thread only.
class Camera : public Component {
public:
    float fieldOfView = 60;
    bool orthographic = false;
    float orthographicSize = 5;
    float nearClipPlane = 0.3f, farClipPlane = 1000;
    float depth = 0;
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    /// The part of the target drawn into, in 0..1.
    Rect rect{0, 0, 1, 1};
    /// With image effects, the picture they receive keeps values above 1 (half floats) where the
    /// device can draw into such textures.
    bool allowHDR = false;
    /// With Depth, once its scene is drawn the camera leaves its depth in a texture that
    /// shaders read as the global "_CameraDepthTexture": its opaque things drawn again, into depth alone.
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    RenderTexture* targetTexture() const;
    void set_targetTexture(RenderTexture* texture);

    Rect pixelRect() const;
    std::int32_t pixelWidth() const { return static_cast<std::int32_t>(pixelRect().width); }
    std::int32_t pixelHeight() const { return static_cast<std::int32_t>(pixelRect().height); }
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    /// Draws what the camera sees into its target now.
    void Render();

    /// Post-processing: (source, destination) with the camera's picture and the final target.
    using ImageEffect = Delegate<void(RenderTexture* source, RenderTexture* destination)>;
    Multicast<void(RenderTexture*, RenderTexture*)> onRenderImage;

    /// The first enabled camera named "Main Camera", else the first enabled one; null when none.
    static Camera* main();
    /// Enabled cameras in the order they draw.
    static std::vector<Camera*> allCameras();

    void OnEnable() override;
    void OnDisable() override;

private:
    void RenderDepth(const std::vector<Renderer*>& visible, const Matrix4x4& viewProjection, RenderTexture* drawnTo,
                     Rect region);

    Ref<RenderTexture> _target, _depthTexture;
};

/// Named sorting layers drawn in list order: "Default" (ID 0), then the game's "TopLayer" above
/// it; more may be added.
struct SortingLayer {
    static std::int32_t NameToID(const std::string& name);
    static std::string IDToName(std::int32_t id);
    /// The layer's place in the drawing order; 0 for an unknown one.
    static std::int32_t GetLayerValueFromName(const std::string& name);
    /// Appends a layer (nothing when it is there); returns its ID.
    static std::int32_t Add(const std::string& name);
    static std::vector<std::string> layers();
};

}  // namespace Tessel
