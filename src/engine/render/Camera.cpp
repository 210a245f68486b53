/*
 * Turns a camera's settings and transform into matrices, converts points between world, viewport
 * and screen, and draws the scene. Render picks a target, clears it, culls and sorts the
 * renderers, draws them, may repeat the opaque ones into a depth texture, then runs the pipeline's
 * passes and any image effects. Cameras enter a shared list when enabled and leave it when
 * disabled; allCameras filters and sorts that list. Sorting layers live in a second list, whose
 * indexes serve as both ID and drawing order.
 */
#include "engine/render/Camera.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "engine/device/Display.h"
#include "engine/render/Gpu.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {

std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}

std::vector<std::string>& Layers() {
    // The game's own layers: loading screens and other top-most interface draw on "TopLayer".
    static std::vector<std::string> layers{"Default", "TopLayer"};
    return layers;
}

/// Whether a box lies wholly outside one side of the view.
bool Culled(const Bounds& b, const Matrix4x4& viewProjection) {
    // Counts, for each of the six clip planes, the box corners beyond it. Only a box with all
    // eight corners beyond the same plane is dropped, so one that surrounds the camera stays, and
    // some boxes just off a corner of the view are kept needlessly.
    int outside[6] = {};
    for (int i = 0; i < 8; ++i) {
        const Vector3 lo = b.min(), hi = b.max();
        // The bits of i pick the corner: i = 5 takes hi.x, lo.y and hi.z. Comparing with w instead
        // of dividing by it avoids flipping corners behind the eye, where a perspective w is
        // negative.
        const Vector4 c = viewProjection * Vector4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
        outside[0] += c.x<-c.w, outside[1] += c.x> c.w, outside[2] += c.y < -c.w;
        outside[3] += c.y > c.w, outside[4] += c.z<-c.w, outside[5] += c.z> c.w;
    }
    return std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

}  // namespace

RenderTexture* Camera::targetTexture() const {
    return _target.Get();
}
void Camera::set_targetTexture(RenderTexture* texture) {
    _target = texture;
}

// Scales the 0..1 rect by the target's size, or the display's when there is no target: {0.5, 0,
// 0.5, 1} on 1920 x 1080 gives {960, 0, 960, 1080}.
Rect Camera::pixelRect() const {
    const float w = _target ? static_cast<float>(_target->width()) : static_cast<float>(Display::Instance().width());
    const float h = _target ? static_cast<float>(_target->height()) : static_cast<float>(Display::Instance().height());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    Matrix4x4 flip;
    // Negating z after the inverse puts a point 5 units ahead of the object at view z -5, as the
    // projections expect. The scale is fixed at one so that scaling the object does not distort
    // the view.
    flip.Set(2, 2, -1);
    return flip * Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        // The size is half the visible height: 5 with an aspect of 2 shows -5..5 vertically and
        // -10..10 horizontally.
        const float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector3 ndc = projectionMatrix().MultiplyPoint(view);
    // Maps -1..1 to 0..1 and turns view z into a positive distance, so a point 5 units straight
    // ahead becomes (0.5, 0.5, 5).
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, -view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    // A point at distance z in front: find the clip depth of that view distance.
    const Matrix4x4 projection = projectionMatrix();
    const Vector4 clip = projection * Vector4(0, 0, -viewport.z, 1);
    // Perspective gives a w of 0 at distance 0, so the division is skipped there.
    const float ndcZ = clip.w != 0 ? clip.z / clip.w : clip.z;
    const Matrix4x4 inverse = (projection * worldToCameraMatrix()).inverse();
    return inverse.MultiplyPoint({viewport.x * 2 - 1, viewport.y * 2 - 1, ndcZ});
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect r = pixelRect();
    return ViewportToWorldPoint({(screen.x - r.x) / r.width, (screen.y - r.y) / r.height, screen.z});
}

// Unprojects the same viewport position at two depths one unit apart, which suits perspective and
// orthographic views alike. The ray starts on the near plane, not at the camera's position, and
// the z passed in is ignored.
Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    const Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    const Vector3 farPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1});
    return {nearPoint, (farPoint - nearPoint).normalized()};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    const Rect r = pixelRect();
    return ViewportPointToRay({(screen.x - r.x) / r.width, (screen.y - r.y) / r.height, 0});
}

void Camera::Render() {
    Gpu& gpu = Gpu::Instance();
    if (!gpu.Ready()) return;
    const bool effects = !onRenderImage.empty();
    RenderTexture* final = _target.Get();
    RenderTexture* drawTo = final;
    if (effects) {
        // Effects need the picture in a texture of its own, as large as the camera's region and at
        // least 1 x 1. The scene then fills that texture from (0, 0), without the region's offset.
        const Rect r = pixelRect();
        const bool hdr = allowHDR && RenderTexture::SupportsFormat(RenderTextureFormat::DefaultHDR);
        drawTo =
            RenderTexture::GetTemporary(std::max(1, static_cast<int>(r.width)), std::max(1, static_cast<int>(r.height)),
                                        24, hdr ? RenderTextureFormat::DefaultHDR : RenderTextureFormat::Default);
    }
    gpu.SetTarget(drawTo);
    // SetTarget has just reset the viewport to the whole target, so the camera's region must be
    // applied after it.
    if (!effects) gpu.SetViewport(pixelRect());
    if (clearFlags == CameraClearFlags::SolidColor || clearFlags == CameraClearFlags::Skybox) {
        const Rect r = effects ? Rect(0, 0, static_cast<float>(drawTo->width()), static_cast<float>(drawTo->height()))
                               : pixelRect();
        // glClear ignores the viewport but obeys the scissor. Without it, a camera covering half
        // the target would wipe what others drew in the other half.
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(r.x), static_cast<GLint>(r.y), static_cast<GLsizei>(r.width),
                  static_cast<GLsizei>(r.height));
        gpu.Clear(true, true, backgroundColor);
        glDisable(GL_SCISSOR_TEST);
    } else if (clearFlags == CameraClearFlags::Depth) {
        gpu.Clear(false, true, backgroundColor);
    }

    const Matrix4x4 viewProjection = projectionMatrix() * worldToCameraMatrix();
    std::vector<Renderer*> visible;
    for (Renderer* r : Object::FindObjectsOfType<Renderer>()) {
        if (!r->isActiveAndEnabled() || !r->sharedMaterial()) continue;
        // Layer n is bit n of the mask, so layer 3 is drawn when the mask contains 8.
        if (!(cullingMask & (1u << r->sceneObject()->layer()))) continue;
        if (Culled(r->bounds(), viewProjection)) continue;
        r->NoteSeen();
        visible.push_back(r);
    }
    const Vector3 eye = transform()->position();
    // Queues up to 2500 are opaque and come first, by queue and then near to far, so that hidden
    // pixels fail the depth test early. The others go by sorting layer, order and queue, then far
    // to near, because blending needs what lies behind to be there already. A transparent thing on
    // "TopLayer" thus draws after one on "Default" however distant it is. Squared distances
    // suffice for comparing, and full ties keep the order in which they were found.
    std::stable_sort(visible.begin(), visible.end(), [&](Renderer* a, Renderer* b) {
        const int qa = a->sharedMaterial()->renderQueue(), qb = b->sharedMaterial()->renderQueue();
        const bool ta = qa > 2500, tb = qb > 2500;
        if (ta != tb) return !ta;
        if (ta) {
            const int la = SortingLayer::GetLayerValueFromName(a->sortingLayerName());
            const int lb = SortingLayer::GetLayerValueFromName(b->sortingLayerName());
            if (la != lb) return la < lb;
            if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        }
        if (qa != qb) return qa < qb;
        const float da = (a->bounds().center - eye).sqrMagnitude(), db = (b->bounds().center - eye).sqrMagnitude();
        return ta ? da > db : da < db;
    });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    for (Renderer* r : visible) {
        const bool transparent = r->sharedMaterial()->renderQueue() > 2500;
        // Transparent things are tested against depth but do not write it, or a near one could
        // hide another drawn later.
        glDepthMask(transparent ? GL_FALSE : GL_TRUE);
        r->Draw(*this, viewProjection);
    }
    // Leaves the depth state that Gpu::SetDepthTest(false) sets: no testing, writes allowed.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    // Comes before the pipeline's passes and the image effects, so both can read the depth
    // texture.
    if (depthTextureMode == DepthTextureMode::Depth)
        RenderDepth(visible, viewProjection, drawTo,
                    effects ? Rect(0, 0, static_cast<float>(drawTo->width()), static_cast<float>(drawTo->height()))
                            : pixelRect());
    RenderPipeline::Instance().RunCameraPasses(*this);

    if (effects) {
        // Nothing else copies the picture to the final target, so the effect must write it; a null
        // destination means the screen. The source goes back to the pool straight afterwards and
        // must not be kept.
        onRenderImage(drawTo, final);
        RenderTexture::ReleaseTemporary(drawTo);
    }
}

void Camera::RenderDepth(const std::vector<Renderer*>& visible, const Matrix4x4& viewProjection, RenderTexture* drawnTo,
                         Rect region) {
    Gpu& gpu = Gpu::Instance();
    const auto w = static_cast<std::int32_t>(region.width), h = static_cast<std::int32_t>(region.height);
    // On this early return the global depth texture stays whatever it was before.
    if (w <= 0 || h <= 0 || !RenderTexture::SupportsFormat(RenderTextureFormat::Depth)) return;
    // The texture is kept between frames and replaced only when the region's size changes.
    if (!_depthTexture || _depthTexture->width() != w || _depthTexture->height() != h) {
        if (_depthTexture) Object::DestroyImmediate(_depthTexture.Get());
        _depthTexture = Object::New<RenderTexture>(w, h, 0, RenderTextureFormat::Depth);
    }
    // The opaque things once more, into depth alone.
    gpu.SetTarget(_depthTexture.Get());
    gpu.Clear(false, true, backgroundColor);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (Renderer* r : visible)
        if (r->sharedMaterial()->renderQueue() <= 2500) r->Draw(*this, viewProjection);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    // Puts back the target for the passes that follow. SetTarget resets the viewport, so the
    // region has to be set again after it.
    gpu.SetTarget(drawnTo);
    gpu.SetViewport(region);
    Shader::SetGlobalTexture("_CameraDepthTexture", _depthTexture.Get());
}

bool Graphics::supportsImageEffects() {
    // Effects draw the camera's picture into a texture first.
    return RenderTexture::SupportsFormat(RenderTextureFormat::ARGB32);
}

// Searches the depth-sorted list, so among several cameras with that name the one of lowest depth
// wins.
Camera* Camera::main() {
    const auto cameras = allCameras();
    for (Camera* c : cameras)
        if (c->sceneObject()->name() == "Main Camera") return c;
    return cameras.empty() ? nullptr : cameras.front();
}

// Returns a fresh list, so a caller may enable or disable cameras while walking it. Cameras of
// equal depth keep the order in which they were enabled.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras;
    for (Camera* c : Enabled())
        if (Object::IsAlive(c) && c->isActiveAndEnabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return cameras;
}

void Camera::OnEnable() {
    Enabled().push_back(this);
}
void Camera::OnDisable() {
    std::erase(Enabled(), this);
}

// An unknown name gives 0, the same as "Default", so callers cannot tell the two apart.
std::int32_t SortingLayer::NameToID(const std::string& name) {
    const auto& l = Layers();
    auto it = std::find(l.begin(), l.end(), name);
    return it == l.end() ? 0 : static_cast<std::int32_t>(it - l.begin());
}
std::string SortingLayer::IDToName(std::int32_t id) {
    const auto& l = Layers();
    return id >= 0 && id < static_cast<std::int32_t>(l.size()) ? l[static_cast<std::size_t>(id)] : std::string();
}
std::int32_t SortingLayer::GetLayerValueFromName(const std::string& name) {
    return NameToID(name);
}
// IDs are list indexes, so layers are only ever appended; inserting or reordering would change IDs
// already handed out.
std::int32_t SortingLayer::Add(const std::string& name) {
    auto& l = Layers();
    if (std::find(l.begin(), l.end(), name) == l.end()) l.push_back(name);
    return NameToID(name);
}
std::vector<std::string> SortingLayer::layers() {
    return Layers();
}

// Leaves the destination as the current target for later draws. A negative pass draws each pass of
// the material in turn.
void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, std::int32_t pass) {
    Gpu& gpu = Gpu::Instance();
    if (!gpu.Ready()) return;
    static Ref<Material> plain;
    if (!material) {
        if (!plain) plain = Object::New<Material>(Shader::Find("Hidden/Blit"));
        material = plain.Get();
    }
    gpu.SetTarget(destination);
    // The corners are already in clip space, so with identity matrices the quad covers the whole
    // target, with uv (0, 0) at the lower left.
    const Vertex quad[] = {{{-1, -1, 0}, Color::white(), {0, 0}},
                           {{1, -1, 0}, Color::white(), {1, 0}},
                           {{1, 1, 0}, Color::white(), {1, 1}},
                           {{-1, 1, 0}, Color::white(), {0, 1}}};
    const std::uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    gpu.Draw(quad, indices, *material, source, Matrix4x4::identity(), std::nullopt, Matrix4x4::identity(), pass);
}

}  // namespace Tessel
