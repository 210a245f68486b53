#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/canvas/Graphic.h"
#include "engine/foundation/Maths.h"
#include "engine/render/Gpu.h"
#include "engine/scene/Component.h"

namespace Tessel {

struct CanvasFields;

class Camera;
class Graphic;
class Material;
class Texture;

enum class RenderMode : std::int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

/// The root of an interface: its graphics drawn in hierarchy order, neighbours that share a
/// material, a texture, a clip and a mask drawn as one. A root canvas on the screen covers it: its
/// rectangle is the screen (or its camera's part of it) divided by the scale factor. An overlay
/// canvas's space is the screen's pixels and it draws over every camera. A camera canvas stands
/// `planeDistance` in front of its camera, facing it and filling its view, and draws with that
/// camera, behind what the camera has drawn nearer; without a camera it is an overlay. A world
/// canvas is placed like any object and drawn by its camera. A nested canvas with overrideSorting
/// draws on its own, ordered by sorting layer and order like the roots. Main thread only.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    float planeDistance = 100;
    bool overrideSorting = false;
    std::int32_t sortingOrder = 0;
    std::string sortingLayerName = "Default";

    Camera* worldCamera() const;
    void set_worldCamera(Camera* camera);
    float scaleFactor() const { return _scaleFactor; }
    void set_scaleFactor(float f) { _scaleFactor = f > 0 ? f : 1; }

    /// The camera that draws this canvas and turns screen points into rays onto it: its root's
    /// camera in camera and world modes; null for an overlay, or a camera canvas without one.
    Camera* eventCamera() const;

    bool isRootCanvas() const;
    /// The root canvas above, or this one.
    Canvas* rootCanvas() const;
    /// Sorting that applies: its own when root or overriding, else its root's.
    std::int32_t effectiveSortingOrder() const;
    std::int32_t sortingLayerValue() const;

    /// One draw: neighbouring graphics with the same material, texture, clip and mask state.
    struct Batch {
        Material* material = nullptr;
        Texture* texture = nullptr;
        std::optional<Rect> clip;  // screen pixels
        StencilState stencil;      // inside masks, or a mask's own opening or closing draw
        std::vector<Vertex> vertices;
        std::vector<std::uint32_t> indices;
    };
    /// The draws of this canvas's own graphics (not those of overriding canvases below), with
    /// only the out-of-date graphics built again.
    const std::vector<Batch>& BuildBatches();
    /// Builds and draws now.
    void Draw(const Matrix4x4& viewProjection);
    /// The graphics this canvas draws, in order.
    std::vector<Graphic*> graphics() const;
    /// Draws of the last Draw.
    std::int32_t lastBatchCount() const { return _batches; }

    /// Enabled canvases in drawing order: by sorting layer, then order, then creation.
    static std::vector<Canvas*> allCanvases();
    /// The canvases as a frame draws them, back first: those of each camera in camera order,
    /// then the overlays over all of them. What is drawn later lies on top and takes hits first.
    static std::vector<Canvas*> drawOrder();
    /// Sizes root canvases to the screen; the frame loop's canvas stage calls it.
    static void LayoutAll();
    /// Hooks layout and drawing into the frame; once per process.
    static void Install();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct CanvasFields;
    /// A graphic to draw, with the masks around it.
    struct Item {
        Graphic* graphic;
        StencilState stencil;
        std::optional<Rect> clip;  // screen pixels
    };
    void Collect(const class Transform* t, std::vector<Item>& out, std::int32_t level, std::optional<Rect> clip) const;
    std::vector<Item> Items() const;
    std::vector<Item> _items;  // kept between frames for its room
    std::vector<Batch> _built;
    std::size_t _vertexHint = 0;
    Ref<Camera> _camera;
    float _scaleFactor = 1;
    std::int32_t _batches = 0;
};

/// Shows what lies below it only where its own graphic is drawn (its opaque part), and hits outside
/// its rectangle do not count below it. The graphic itself shows unless showMaskGraphic is off.
/// Masks nest. Each costs two draws of its graphic.
class Mask : public Component, public RaycastFilter {
public:
    bool showMaskGraphic = true;
    /// The graphic on the same object that gives the shape, or null.
    Graphic* graphic() const;
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;
};

enum class ScaleMode : std::int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

/// Gives its canvas a scale factor for the screen: constant, or from a reference resolution,
/// matching the width (0), the height (1) or between, in powers of two.
class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;

    /// The factor for a screen of that size.
    float ScaleFor(float width, float height) const;
};

}  // namespace Tessel
