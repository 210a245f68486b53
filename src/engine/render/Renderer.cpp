/*
 * Supplies the renderers that cameras draw: meshes, lines and trails, along with the material
 * ownership and visibility they share. While a frame is drawn, NoteSeen gathers the renderers in
 * view; SettleVisibility then compares them with those of the last settled frame and sends
 * messages for the changes. The Draw methods hand Gpu vertices built on the CPU at each call. A
 * trail also needs LateUpdate to run, since that is where its points are added and dropped.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {

// A turned box no longer lies along the axes, so all eight corners are transformed and enclosed.
// The bits of i pick the corner: i = 5 takes hi.x, lo.y and hi.z. The result starts from a real
// corner, as an empty box at the origin would stretch it.
Bounds ToWorld(const Bounds& local, const Matrix4x4& m) {
    Bounds out{m.MultiplyPoint3x4(local.min()), {}};
    for (int i = 0; i < 8; ++i) {
        const Vector3 lo = local.min(), hi = local.max();
        out.Encapsulate(m.MultiplyPoint3x4({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
    }
    return out;
}

}  // namespace

void Renderer::set_sharedMaterial(Material* material) {
    // Only a copy made by material() belongs to the renderer and is destroyed on replacement; a
    // shared material is left alone. The comparison keeps the very material being set from being
    // destroyed.
    if (_ownMaterial && _material && _material.Get() != material) Object::Destroy(_material.Get());
    _material = material;
    _ownMaterial = false;
}

Material* Renderer::material() {
    if (!_material) return nullptr;
    if (!_ownMaterial) {
        // The copy takes the place of the shared material, so changes made through it do not reach
        // other renderers, and sharedMaterial() returns the copy from now on.
        _material = Object::New<Material>(_material.Get());
        _ownMaterial = true;
    }
    return _material.Get();
}

void Renderer::set_sortingLayerName(const std::string& name) {
    _sortingLayerName = name;
}
// The name is what is stored; the id is looked up at each call.
std::int32_t Renderer::sortingLayerID() const {
    return SortingLayer::NameToID(_sortingLayerName);
}
void Renderer::set_sortingLayerID(std::int32_t id) {
    _sortingLayerName = SortingLayer::IDToName(id);
}

// A box of no size at the object's position, which the derived classes also fall back on when they
// have nothing to measure.
Bounds Renderer::bounds() const {
    return {transform()->position(), {}};
}

namespace {
std::vector<Ref<Renderer>>& SeenThisFrame() {
    static std::vector<Ref<Renderer>> seen;
    return seen;
}
std::vector<Ref<Renderer>>& Shown() {
    static std::vector<Ref<Renderer>> shown;
    return shown;
}
}  // namespace

void Renderer::NoteSeen() {
    // The flag keeps the list free of duplicates when several cameras see the same renderer;
    // SettleVisibility clears it.
    if (_seen) return;
    _seen = true;
    SeenThisFrame().emplace_back(this);
}

// If A and B were shown and B and C are seen now, A is told it is hidden, B hears nothing and C is
// told it is visible; the next comparison starts from B and C. The hidden ones must go first,
// while the _seen flags still tell who was drawn.
void Renderer::SettleVisibility() {
    const auto seen = std::exchange(SeenThisFrame(), {});
    const auto shown = std::exchange(Shown(), {});
    // Messages may destroy renderers or draw again: both lists are taken first.
    for (const Ref<Renderer>& r : shown)
        if (r && !r->_seen) r->NoteVisible(false);
    for (const Ref<Renderer>& r : seen) {
        if (!r) continue;
        // Cleared before the message goes out, so that a draw started by its receiver can note
        // this renderer again for the next settling.
        r->_seen = false;
        Shown().push_back(r);
        r->NoteVisible(true);
    }
}

void Renderer::NoteVisible(bool visible) {
    if (visible == _visible) return;
    // Set before sending, so that a receiver that reads isVisible gets the new state.
    _visible = visible;
    sceneObject()->SendMessage(visible ? "OnBecameVisible" : "OnBecameInvisible");
}

void MeshFilter::set_mesh(Mesh* mesh) {
    _mesh = mesh;
}

Bounds MeshRenderer::bounds() const {
    const auto* filter = sceneObject()->GetComponent<MeshFilter>();
    if (!filter || !filter->mesh()) return Renderer::bounds();
    return ToWorld(filter->mesh()->bounds(), transform()->localToWorldMatrix());
}

void MeshRenderer::Draw(const Camera&, const Matrix4x4& viewProjection) {
    const auto* filter = sceneObject()->GetComponent<MeshFilter>();
    if (!filter || !filter->mesh()) return;
    const Mesh& mesh = *filter->mesh();
    const auto vertices = mesh.BuildVertices();
    const auto indices = mesh.BuildIndices();
    const Matrix4x4& model = transform()->localToWorldMatrix();
    Texture* lightmap = LightmapSettings::GetLightmap(lightmapIndex);
    // The light map travels through shader globals, so they must be set before the draw and the
    // switch turned off after it.
    if (lightmap) {
        Shader::SetGlobalTexture("_LightMap", lightmap);
        Shader::SetGlobalVector("_LightMapST", lightmapScaleOffset);
        Shader::SetGlobalFloat("_LightMapOn", 1);
    }
    // The material is dereferenced, so a renderer without one must not get this far. In the
    // product the model matrix applies first, then the camera's.
    Gpu::Instance().Draw(vertices, indices, *sharedMaterial(), nullptr, viewProjection * model, std::nullopt, model);
    // Only this draw: other renderers with the same shaders are not light-mapped.
    if (lightmap) Shader::SetGlobalFloat("_LightMapOn", 0);
}

// Changes existing points only; set_positionCount has to make room first.
void LineRenderer::SetPosition(std::int32_t index, Vector3 p) {
    if (index < 0 || index >= positionCount())
        throw IndexError("a line of " + std::to_string(positionCount()) + " points has no point " +
                         std::to_string(index));
    positions[static_cast<std::size_t>(index)] = p;
}

Bounds LineRenderer::bounds() const {
    if (positions.empty()) return Renderer::bounds();
    const Matrix4x4 m = useWorldSpace ? Matrix4x4::identity() : transform()->localToWorldMatrix();
    Bounds b{m.MultiplyPoint3x4(positions.front()), {}};
    for (Vector3 p : positions) b.Encapsulate(m.MultiplyPoint3x4(p));
    return b;
}

void LineRenderer::Draw(const Camera&, const Matrix4x4& viewProjection) {
    if (positions.size() < 2) return;
    std::vector<Vertex> lines;
    // Colour follows the point's index, not the length of the line: with three points last is 2
    // and the blends are 0, 0.5 and 1. The early return keeps it from being 0.
    const float last = static_cast<float>(positions.size() - 1);
    // Each segment gets its own two vertices, so n points give 2(n - 1).
    for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
        lines.push_back({positions[i], Color::Lerp(startColor, endColor, static_cast<float>(i) / last), {}});
        lines.push_back({positions[i + 1], Color::Lerp(startColor, endColor, static_cast<float>(i + 1) / last), {}});
    }
    const Matrix4x4 model = useWorldSpace ? Matrix4x4::identity() : transform()->localToWorldMatrix();
    Gpu::Instance().DrawLines(lines, *sharedMaterial(), viewProjection * model);
}

// Index 0 is the oldest point left, because new ones are added at the end.
Vector3 TrailRenderer::GetPosition(std::int32_t index) const {
    if (index < 0 || index >= positionCount())
        throw IndexError("a trail of " + std::to_string(positionCount()) + " points has no point " +
                         std::to_string(index));
    return _points[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::LateUpdate() {
    const float now = Clock::Instance().time();
    // Comes before the test of emitting, so that a trail that has stopped still runs out.
    std::erase_if(_points, [&](const Point& p) { return now - p.born > time; });
    if (!emitting) return;
    const Vector3 here = transform()->position();
    // The distance is taken from the last point kept, so small steps add up: with 0.1, moving 0.06
    // adds nothing and a further 0.06 the same way adds a point. An object at rest gets a new
    // point once its old ones have expired.
    if (_points.empty() || Vector3::Distance(_points.back().position, here) >= minVertexDistance)
        _points.push_back({here, now});
}

Bounds TrailRenderer::bounds() const {
    if (_points.empty()) return Renderer::bounds();
    Bounds b{_points.front().position, {}};
    for (const Point& p : _points) b.Encapsulate(p.position);
    return b;
}

void TrailRenderer::Draw(const Camera&, const Matrix4x4& viewProjection) {
    if (_points.size() < 2) return;
    const float now = Clock::Instance().time();
    auto colour = [&](const Point& p) {
        // With a time of 5, a point 2 seconds old is 0.4 of the way to endColor. A time of zero or
        // less takes endColor outright instead of dividing by it.
        return Color::Lerp(startColor, endColor, time > 0 ? (now - p.born) / time : 1);
    };
    std::vector<Vertex> lines;
    for (std::size_t i = 0; i + 1 < _points.size(); ++i) {
        lines.push_back({_points[i].position, colour(_points[i]), {}});
        lines.push_back({_points[i + 1].position, colour(_points[i + 1]), {}});
    }
    // Points are recorded in world space, so no model matrix is applied.
    Gpu::Instance().DrawLines(lines, *sharedMaterial(), viewProjection);
}

}  // namespace Tessel
