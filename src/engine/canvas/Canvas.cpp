/*
 * Lays out canvases, turns their element trees into batches and draws them. Install hooks this
 * into the frame: LayoutAll sizes and places root canvases, then the camera and screen passes draw
 * the sorted canvases. Draw walks the tree through Collect, which gives a flat list in drawing
 * order with stencil and clip for each graphic, and BuildBatches merges neighbours that share all
 * drawing state. A shared list of enabled canvases, kept up by OnEnable and OnDisable, feeds both
 * layout and drawing.
 */
#include "engine/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/ImmediateGui.h"
#include "engine/canvas/Layout.h"
#include "engine/canvas/RectTransform.h"
#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

namespace {

std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// One unit is one pixel with the origin in a corner, which matches where LayoutAll puts a canvas
// that has no camera.
Matrix4x4 ScreenProjection() {
    return Matrix4x4::Ortho(0, static_cast<float>(Screen::width()), 0, static_cast<float>(Screen::height()), -10000,
                            10000);
}

}  // namespace

Camera* Canvas::worldCamera() const {
    return _camera.Get();
}
void Canvas::set_worldCamera(Camera* camera) {
    _camera = camera;
}

bool Canvas::isRootCanvas() const {
    // Starts the search at the parent, since a search from this object would find this canvas
    // itself.
    const Transform* p = transform()->parent();
    return !p || !p->sceneObject()->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (!c->isRootCanvas()) c = c->transform()->parent()->sceneObject()->GetComponentInParent<Canvas>();
    return const_cast<Canvas*>(c);
}

std::int32_t Canvas::effectiveSortingOrder() const {
    // A nested canvas has its own order only when it overrides sorting; otherwise it takes the
    // root's.
    return isRootCanvas() || overrideSorting ? sortingOrder : rootCanvas()->sortingOrder;
}

std::int32_t Canvas::sortingLayerValue() const {
    const Canvas* c = isRootCanvas() || overrideSorting ? this : rootCanvas();
    return SortingLayer::GetLayerValueFromName(c->sortingLayerName);
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    // Null has two meanings: an overlay needs no camera, and another mode has no usable one.
    // DrawnOver treats a camera canvas without a camera as an overlay, while a world canvas is
    // then not drawn.
    if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    Camera* camera = root->worldCamera();
    return camera && camera->isActiveAndEnabled() ? camera : nullptr;
}

// Goes depth first, parent before children, so later items are drawn on top. The clip is passed by
// value: a narrower one reaches the children but not the siblings.
void Canvas::Collect(const Transform* t, std::vector<Item>& out, std::int32_t level, std::optional<Rect> clip) const {
    const SceneObject* o = t->sceneObject();
    if (!o->activeInHierarchy()) return;
    // One pass over the components: this runs for every element in every frame.
    Graphic* graphics[4];
    std::size_t count = 0;
    const Mask* mask = nullptr;
    for (Component* c : o->components()) {
        if (c == t || c->destroying()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            // Takes at most four enabled graphics per element, which keeps this walk free of
            // allocation.
            if (g->enabled() && count < std::size(graphics)) graphics[count++] = g;
        } else if (auto* m = dynamic_cast<Mask*>(c)) {
            if (!mask && m->isActiveAndEnabled()) mask = m;
        } else if (auto* r = dynamic_cast<RectMask2D*>(c)) {
            if (r->isActiveAndEnabled()) {
                const Rect rect = r->screenRect();
                // A nested clip can only shrink the one above it: x ranges 0..100 and 60..150
                // leave 60..100. Ranges that do not meet give a size of 0, not a negative one.
                if (!clip) {
                    clip = rect;
                } else {
                    const float x0 = std::max(clip->xMin(), rect.xMin()), y0 = std::max(clip->yMin(), rect.yMin());
                    const float x1 = std::min(clip->xMax(), rect.xMax()), y1 = std::min(clip->yMax(), rect.yMax());
                    clip = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
                }
            }
        } else if (auto* nested = dynamic_cast<Canvas*>(c); nested && nested != this) {
            // A nested canvas that overrides sorting is drawn on its own through allCanvases, so
            // taking its subtree here as well would draw it twice. A disabled one hides its whole
            // subtree.
            if (nested->overrideSorting || !nested->enabled()) return;
        }
    }
    // A mask without an enabled graphic has no shape, so its children are drawn unmasked.
    Graphic* shape = mask ? mask->graphic() : nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        Graphic* g = graphics[i];
        // The mask's shape raises the stencil count where it is drawn; its colour shows only if
        // the mask asks for that. Other graphics just test against the current level.
        if (g == shape)
            out.push_back({g, {level, StencilState::Write::Increment, mask->showMaskGraphic}, clip});
        else
            out.push_back({g, {level, StencilState::Write::Keep, true}, clip});
    }
    // Under a mask at level 0 the children carry level 1, and the closing item, also at level 1,
    // takes the count back to 0 for whatever comes next.
    for (const Transform* child : t->children()) Collect(child, out, shape ? level + 1 : level, clip);
    // Closing the mask takes its count back off, so that what follows is not masked.
    if (shape) out.push_back({shape, {level + 1, StencilState::Write::Decrement, false}, clip});
}

std::vector<Canvas::Item> Canvas::Items() const {
    std::vector<Item> out;
    Collect(transform(), out, 0, std::nullopt);
    return out;
}

std::vector<Graphic*> Canvas::graphics() const {
    std::vector<Graphic*> out;
    // The closing item repeats the mask's graphic, so leaving it out keeps that graphic from being
    // listed twice.
    for (const Item& item : Items())
        if (item.stencil.write != StencilState::Write::Decrement) out.push_back(item.graphic);
    return out;
}

const std::vector<Canvas::Batch>& Canvas::BuildBatches() {
    _built.clear();
    Batch* open = nullptr;
    _items.clear();
    Collect(transform(), _items, 0, std::nullopt);
    for (const auto& [g, stencil, clip] : _items) {
        const auto& gv = g->localVertices();
        // A mask's shape counts even where the mask does not show it.
        const bool shape = stencil.write != StencilState::Write::Keep;
        // Fully transparent graphics are skipped, but a mask's shape still has to reach the
        // stencil.
        if (gv.empty() || (g->color().a <= 0 && !shape)) continue;
        Material* m = g->material();
        Texture* tex = g->mainTexture();
        // Only the batch opened last can take more, because merging with an earlier one would
        // change what covers what. Material, texture, stencil and clip must all match.
        const bool same = open && open->material == m && open->texture == tex && open->stencil == stencil &&
                          open->clip.has_value() == clip.has_value() && (!clip || *clip == *open->clip);
        if (!same) {
            _built.push_back(Batch{m, tex, clip, stencil, {}, {}});
            // Fetched again after each push, since growing the vector may move the batches.
            open = &_built.back();
            if (_built.size() == 1) {
                // Most canvases are one or two draws: the last frame's size saves the regrowing.
                open->vertices.reserve(_vertexHint);
                // Reckoned for quads, with 4 vertices and 6 indices each: 400 vertices reserve 600
                // indices.
                open->indices.reserve(_vertexHint / 4 * 6);
            }
        }
        // Must be read before the vertices are appended. A graphic's indices count from 0, so
        // after 8 vertices its index 2 becomes 10.
        const auto base = static_cast<std::uint32_t>(open->vertices.size());
        g->AppendWorldVertices(open->vertices);
        for (std::uint32_t i : g->indices()) open->indices.push_back(base + i);
    }
    std::erase_if(_built, [](const Batch& b) { return b.indices.empty(); });
    _vertexHint = _built.empty() ? 0 : _built.front().vertices.size();
    return _built;
}

void Canvas::Draw(const Matrix4x4& viewProjection) {
    BuildBatches();
    Gpu& gpu = Gpu::Instance();
    // Canvases without masks skip all stencil work. Any shown masked content or closing item has a
    // level above 0, so this test finds it.
    const bool masked = std::any_of(_built.begin(), _built.end(), [](const Batch& b) { return b.stencil.level > 0; });
    if (masked) gpu.ClearStencil();
    for (const Batch& b : _built) {
        const bool shape = b.stencil.write != StencilState::Write::Keep;
        if (masked) gpu.SetStencil(b.stencil);
        // A mask's shape is the opaque part of its graphic, not its whole rectangle.
        if (shape) Shader::EnableKeyword("UI_ALPHA_CLIP");
        gpu.Draw(b.vertices, b.indices, *b.material, b.texture, viewProjection, b.clip);
        if (shape) Shader::DisableKeyword("UI_ALPHA_CLIP");
    }
    // Puts the default stencil state back, so that later draws are not masked.
    if (masked) gpu.SetStencil({});
    _batches = static_cast<std::int32_t>(_built.size());
}

std::vector<Canvas*> Canvas::allCanvases() {
    std::vector<Canvas*> out;
    // Nested canvases that do not override sorting are left out because their root collects their
    // elements.
    for (Canvas* c : Enabled())
        if (Object::IsAlive(c) && c->isActiveAndEnabled() && (c->isRootCanvas() || c->overrideSorting))
            out.push_back(c);
    // Sorts by layer first and then by order within it. Being stable, it leaves ties in the order
    // the canvases were enabled.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingLayerValue() != b->sortingLayerValue()) return a->sortingLayerValue() < b->sortingLayerValue();
        return a->effectiveSortingOrder() < b->effectiveSortingOrder();
    });
    return out;
}

namespace {
bool DrawnBy(const Canvas* c, const Camera& camera) {
    // The camera must be the canvas's own, and its culling mask must have the bit of the canvas's
    // layer: layer 5 needs bit 32.
    return c->eventCamera() == &camera && (camera.cullingMask & (1u << c->sceneObject()->layer()));
}
bool DrawnOver(const Canvas* c) {
    return c->rootCanvas()->renderMode != RenderMode::WorldSpace && !c->eventCamera();
}
}  // namespace

std::vector<Canvas*> Canvas::drawOrder() {
    const auto canvases = allCanvases();
    std::vector<Canvas*> out;
    // Runs from back to front: camera canvases in the order of the cameras, then those drawn over
    // the screen.
    for (const Camera* camera : Camera::allCameras())
        for (Canvas* c : canvases)
            if (DrawnBy(c, *camera)) out.push_back(c);
    for (Canvas* c : canvases)
        if (DrawnOver(c)) out.push_back(c);
    return out;
}

void Canvas::LayoutAll() {
    for (Canvas* c : Enabled()) {
        // Only roots are fitted to the view, and world canvases keep the place and size given to
        // them.
        if (!Object::IsAlive(c) || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        if (c->renderMode == RenderMode::WorldSpace) continue;
        Camera* camera = c->eventCamera();
        const Rect view = camera
                              ? camera->pixelRect()
                              : Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
        const float w = view.width, h = view.height;
        if (w <= 0 || h <= 0) continue;
        // The scale has to be set before the size below is worked out from it.
        if (auto* scaler = c->sceneObject()->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            c->set_scaleFactor(scaler->ScaleFor(w, h));
        auto* rt = dynamic_cast<RectTransform*>(c->transform());
        if (!rt) continue;
        const float s = c->scaleFactor();
        // The canvas is measured in its own units: a 1920 by 1080 view at scale 2 makes it 960 by
        // 540. Each setter below is called only when its value differs, so an unchanged canvas is
        // not written to every frame.
        const Vector2 size{w / s, h / s};
        if (!(rt->sizeDelta() == size)) rt->set_sizeDelta(size);
        if (!(rt->pivot() == Vector2(0.5f, 0.5f))) rt->set_pivot({0.5f, 0.5f});
        Vector3 at{w / 2, h / 2, 0};
        Quaternion facing = Quaternion::identity();
        float unit = s;  // world units of one canvas unit
        if (camera) {
            // Fill the camera's view at the plane's distance, facing it.
            const Transform* eye = camera->transform();
            const float d = c->planeDistance;
            // The height of the view in world units; in perspective it grows with the distance d.
            // An orthographic size of 5 gives 10, so a canvas 1000 units high gets a unit of 0.01.
            const float viewHeight = camera->orthographic
                                         ? 2 * camera->orthographicSize
                                         : 2 * d * std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad);
            at = eye->position() + eye->forward() * d;
            facing = eye->rotation();
            unit = viewHeight / size.y;
        }
        if (!(rt->position() == at)) rt->set_position(at);
        if (!(rt->rotation() == facing)) rt->set_rotation(facing);
        if (!(rt->localScale() == Vector3(unit, unit, unit))) rt->set_localScale({unit, unit, unit});
    }
}

void Canvas::Install() {
    static bool installed = false;
    // The hooks are added once; a second set would lay out and draw everything twice.
    if (installed) return;
    installed = true;
    FrameLoop::Instance().AddHook(Stage::CanvasLayout, Delegate<void()>::FromLambda([] {
                                      // Root canvases get their size first, so the layout groups
                                      // that follow work with this frame's sizes.
                                      LayoutAll();
                                      LayoutGroup::LayoutAll();
                                  }));
    RenderPipeline::Instance().AddScreenPass(Delegate<void()>::FromLambda([] {
        const Matrix4x4 projection = ScreenProjection();
        for (Canvas* c : allCanvases())
            if (DrawnOver(c)) c->Draw(projection);
        // Runs after the overlay canvases, so immediate GUI lands on top of them.
        GuiComponent::RunAll();
    }));
    RenderPipeline::Instance().AddCameraPass(Delegate<void(Camera&)>::FromLambda([](Camera& camera) {
        const Matrix4x4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
        for (Canvas* c : allCanvases()) {
            if (!DrawnBy(c, camera)) continue;
            // A camera canvas stands among the scene: what the camera drew nearer hides it.
            const bool inScene = c->rootCanvas()->renderMode == RenderMode::ScreenSpaceCamera;
            // Depth testing is on only around this draw, so world canvases in the same pass are
            // drawn without it.
            if (inScene) Gpu::Instance().SetDepthTest(true);
            c->Draw(viewProjection);
            if (inScene) Gpu::Instance().SetDepthTest(false);
        }
    }));
}

void Canvas::Awake() {
    if (!dynamic_cast<RectTransform*>(transform())) sceneObject()->AddComponent<RectTransform>();
    // Every canvas takes pointers unless its ray caster is switched off: one that a script or a
    // template makes works like one with a ray caster listed.
    if (!sceneObject()->GetComponent<GraphicRaycaster>()) sceneObject()->AddComponent<GraphicRaycaster>();
}
void Canvas::OnEnable() {
    Enabled().push_back(this);
}
void Canvas::OnDisable() {
    std::erase(Enabled(), this);
}

Graphic* Mask::graphic() const {
    auto* g = sceneObject()->GetComponent<Graphic>();
    return g && g->enabled() ? g : nullptr;
}

bool Mask::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) {
    Graphic* g = graphic();
    // Without a graphic the mask blocks no pointer, just as Collect then masks nothing.
    return !g || g->ContainsScreenPoint(screenPoint, eventCamera);
}

float CanvasScaler::ScaleFor(float width, float height) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // Blends the two ratios as logarithms, so doubling and halving weigh the same. With a
    // reference of 800 by 600, a 1600 by 600 view gives logs of 1 and 0: a match of 0 scales by 2,
    // a match of 1 by 1, and 0.5 by about 1.41.
    const float logW = std::log2(width / referenceResolution.x), logH = std::log2(height / referenceResolution.y);
    const float match = Mathf::Clamp01(matchWidthOrHeight);
    return std::pow(2.0f, logW + (logH - logW) * match);
}

}  // namespace Tessel
