#include "engine/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/Graphic.h"
#include "engine/canvas/ImmediateGui.h"
#include "engine/canvas/Layout.h"
#include "engine/canvas/RectTransform.h"
#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

namespace {

std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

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
    const Transform* p = transform()->parent();
    return !p || !p->sceneObject()->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (!c->isRootCanvas()) c = c->transform()->parent()->sceneObject()->GetComponentInParent<Canvas>();
    return const_cast<Canvas*>(c);
}

std::int32_t Canvas::effectiveSortingOrder() const {
    return isRootCanvas() || overrideSorting ? sortingOrder : rootCanvas()->sortingOrder;
}

std::int32_t Canvas::sortingLayerValue() const {
    const Canvas* c = isRootCanvas() || overrideSorting ? this : rootCanvas();
    return SortingLayer::GetLayerValueFromName(c->sortingLayerName);
}

void Canvas::Collect(const Transform* t, std::vector<Graphic*>& out) const {
    const SceneObject* o = t->sceneObject();
    if (!o->activeInHierarchy()) return;
    if (const auto* c = o->GetComponent<Canvas>(); c && c != this && (c->overrideSorting || !c->enabled())) return;
    for (Component* component : o->components())
        if (auto* g = dynamic_cast<Graphic*>(component); g && g->enabled()) out.push_back(g);
    for (const Transform* child : t->children()) Collect(child, out);
}

std::vector<Graphic*> Canvas::graphics() const {
    std::vector<Graphic*> out;
    Collect(transform(), out);
    return out;
}

const std::vector<Canvas::Batch>& Canvas::BuildBatches() {
    _built.clear();
    Batch* open = nullptr;
    for (Graphic* g : graphics()) {
        std::optional<Rect> clip;
        for (const Transform* t = g->transform(); t; t = t->parent()) {
            if (auto* mask = t->sceneObject()->GetComponent<RectMask2D>(); mask && mask->isActiveAndEnabled()) {
                const Rect r = mask->screenRect();
                if (!clip) {
                    clip = r;
                } else {
                    const float x0 = std::max(clip->xMin(), r.xMin()), y0 = std::max(clip->yMin(), r.yMin());
                    const float x1 = std::min(clip->xMax(), r.xMax()), y1 = std::min(clip->yMax(), r.yMax());
                    clip = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
                }
            }
            if (t == transform()) break;
        }
        const auto& gv = g->worldVertices();
        if (gv.empty() || g->color().a <= 0) continue;
        Material* m = g->material();
        Texture* tex = g->mainTexture();
        const bool same = open && open->material == m && open->texture == tex &&
                          open->clip.has_value() == clip.has_value() && (!clip || *clip == *open->clip);
        if (!same) {
            _built.push_back(Batch{m, tex, clip, {}, {}});
            open = &_built.back();
            if (_built.size() == 1) {
                // Most canvases are one or two draws: the last frame's size saves the regrowing.
                open->vertices.reserve(_vertexHint);
                open->indices.reserve(_vertexHint / 4 * 6);
            }
        }
        const auto base = static_cast<std::uint32_t>(open->vertices.size());
        open->vertices.insert(open->vertices.end(), gv.begin(), gv.end());
        for (std::uint32_t i : g->indices()) open->indices.push_back(base + i);
    }
    std::erase_if(_built, [](const Batch& b) { return b.indices.empty(); });
    _vertexHint = _built.empty() ? 0 : _built.front().vertices.size();
    return _built;
}

void Canvas::Draw(const Matrix4x4& viewProjection) {
    BuildBatches();
    Gpu& gpu = Gpu::Instance();
    for (const Batch& b : _built) gpu.Draw(b.vertices, b.indices, *b.material, b.texture, viewProjection, b.clip);
    _batches = static_cast<std::int32_t>(_built.size());
}

std::vector<Canvas*> Canvas::allCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Enabled())
        if (Object::IsAlive(c) && c->isActiveAndEnabled() && (c->isRootCanvas() || c->overrideSorting))
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingLayerValue() != b->sortingLayerValue()) return a->sortingLayerValue() < b->sortingLayerValue();
        return a->effectiveSortingOrder() < b->effectiveSortingOrder();
    });
    return out;
}

void Canvas::LayoutAll() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    for (Canvas* c : Enabled()) {
        if (!Object::IsAlive(c) || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        if (c->renderMode == RenderMode::WorldSpace) continue;
        if (auto* scaler = c->sceneObject()->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            c->set_scaleFactor(scaler->ScaleFor(w, h));
        auto* rt = dynamic_cast<RectTransform*>(c->transform());
        if (!rt) continue;
        const float s = c->scaleFactor();
        const Vector2 size{w / s, h / s};
        if (!(rt->sizeDelta() == size)) rt->set_sizeDelta(size);
        if (!(rt->pivot() == Vector2(0.5f, 0.5f))) rt->set_pivot({0.5f, 0.5f});
        const Vector3 at{w / 2, h / 2, 0};
        if (!(rt->position() == at)) rt->set_position(at);
        if (!(rt->localScale() == Vector3(s, s, s))) rt->set_localScale({s, s, s});
    }
}

void Canvas::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    FrameLoop::Instance().AddHook(Stage::CanvasLayout, Delegate<void()>::FromLambda([] {
                                      LayoutAll();
                                      LayoutGroup::LayoutAll();
                                  }));
    RenderPipeline::Instance().AddScreenPass(Delegate<void()>::FromLambda([] {
        const Matrix4x4 projection = ScreenProjection();
        for (Canvas* c : allCanvases())
            if (c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) c->Draw(projection);
        GuiComponent::RunAll();
    }));
    RenderPipeline::Instance().AddCameraPass(Delegate<void(Camera&)>::FromLambda([](Camera& camera) {
        for (Canvas* c : allCanvases()) {
            Canvas* root = c->rootCanvas();
            if (root->renderMode == RenderMode::ScreenSpaceOverlay || root->worldCamera() != &camera) continue;
            if (root->renderMode == RenderMode::ScreenSpaceCamera)
                c->Draw(ScreenProjection());
            else
                c->Draw(camera.projectionMatrix() * camera.worldToCameraMatrix());
        }
    }));
}

void Canvas::Awake() {
    if (!dynamic_cast<RectTransform*>(transform())) sceneObject()->AddComponent<RectTransform>();
}
void Canvas::OnEnable() {
    Enabled().push_back(this);
}
void Canvas::OnDisable() {
    std::erase(Enabled(), this);
}

float CanvasScaler::ScaleFor(float width, float height) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    const float logW = std::log2(width / referenceResolution.x), logH = std::log2(height / referenceResolution.y);
    const float match = Mathf::Clamp01(matchWidthOrHeight);
    return std::pow(2.0f, logW + (logH - logW) * match);
}

}  // namespace Tessel
