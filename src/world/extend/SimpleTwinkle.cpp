/*
 * Makes an object blink by rewriting its alpha. Start picks the target, either the renderer's
 * material or a private copy of the mesh, and Update samples the curve and writes the result to
 * whichever was found. If nothing was found, Update runs on but changes no colour.
 */
#include "world/extend/SimpleTwinkle.h"

#include <algorithm>

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::Plugins::Extend {

namespace {

/// A mesh of the filter's own, so that its colours change on this object only.
Tessel::Mesh* OwnMesh(Tessel::MeshFilter& filter) {
    // A filter without a mesh yields null, which leaves the vertex mode idle. Otherwise the data
    // is copied field by field, skin weights included, and the filter switches over once the copy
    // is complete.
    const Tessel::Mesh* shared = filter.mesh();
    if (!shared) return nullptr;
    auto* own = Tessel::Object::New<Tessel::Mesh>();
    own->set_name(shared->name());
    own->vertices = shared->vertices;
    own->uv = shared->uv;
    own->colors = shared->colors;
    own->normals = shared->normals;
    own->triangles = shared->triangles;
    own->boneWeights = shared->boneWeights;
    own->boneIndices = shared->boneIndices;
    own->bindposes = shared->bindposes;
    own->RecalculateBounds();
    filter.set_mesh(own);
    return own;
}

}  // namespace

void SimpleTwinkle::Start() {
    if (ccType == ColorChangeType::SHADER_COLOR) {
        auto* renderer = sceneObject()->GetComponent<Tessel::Renderer>();
        _mat = renderer ? renderer->material() : nullptr;
        // The red, green and blue read here are kept for later writes, since Update replaces just
        // the alpha. Without the property the colour stays white.
        if (_mat && _mat->HasProperty(shaderColorName)) _color = _mat->GetColor(shaderColorName);
    } else if (auto* filter = sceneObject()->GetComponent<Tessel::MeshFilter>()) {
        _mesh = OwnMesh(*filter);
        _colorsLen = _mesh ? _mesh->vertexCount() : 0;
        // One white entry per vertex; these replace the copied vertex colours at the first update.
        _colors.assign(static_cast<std::size_t>(_colorsLen), Tessel::Color::white());
    }
}

void SimpleTwinkle::Update() {
    const float t = Tessel::Clock::Instance().time();
    // With updateTime 0.1 and frames of 0.016 s, six frames make 0.096 and are skipped; the
    // seventh, at 0.112, writes.
    if (t - _lastedUpdateTime < updateTime) return;
    // The curve is read at the absolute game time, not at the time since Start. Without a curve
    // the alpha is 0.
    const float alpha = std::clamp(aniCurve ? aniCurve->Evaluate(t) : 0.0f, 0.0f, 1.0f);
    if (ccType == ColorChangeType::SHADER_COLOR) {
        if (_mat) _mat->SetColor(shaderColorName, {_color.r, _color.g, _color.b, alpha});
    } else if (_mesh) {
        for (Tessel::Color& c : _colors) c.a = alpha;
        _mesh->colors = _colors;
    }
    _lastedUpdateTime = t;
}

void DescribeSimpleTwinkle(Tessel::TypeRegistry& types) {
    types.Enum<ColorChangeType>("Vesk.Plugins.Extend.ColorChangeType")
        .Value("SHADER_COLOR", ColorChangeType::SHADER_COLOR)
        .Value("VERTEX_COLOR", ColorChangeType::VERTEX_COLOR);
    Tessel::DescribeComponent<SimpleTwinkle>(types, "Vesk.Plugins.Extend.SimpleTwinkle")
        .Base<Tessel::Component>()
        .Field<&SimpleTwinkle::ccType>("ccType")
        .Field<&SimpleTwinkle::shaderColorName>("shaderColorName")
        .Field<&SimpleTwinkle::aniCurve>("aniCurve")
        .Field<&SimpleTwinkle::updateTime>("updateTime")
        .Method<&SimpleTwinkle::OnBecameVisible>("OnBecameVisible", Tessel::Publish::No)
        .Method<&SimpleTwinkle::OnBecameInvisible>("OnBecameInvisible", Tessel::Publish::No);
}

}  // namespace Vesk::Plugins::Extend
