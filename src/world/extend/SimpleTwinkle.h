#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {
class Material;
class Mesh;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::Plugins::Extend {

enum class ColorChangeType : std::int32_t { SHADER_COLOR = 0, VERTEX_COLOR = 1 };

/// Drives the alpha of its object from `aniCurve` over game time, at most once every
/// `updateTime` seconds: the colour `shaderColorName` of its renderer's own material, or the
/// vertex colours of its own copy of its mesh. It runs only while its object is seen by a camera.
class SimpleTwinkle : public Tessel::Component {
public:
    ColorChangeType ccType = ColorChangeType::SHADER_COLOR;
    std::string shaderColorName = "_Color";
    std::shared_ptr<Tessel::AnimationCurve> aniCurve = std::make_shared<Tessel::AnimationCurve>();
    float updateTime = 0.1f;

    void Start() override;
    void Update() override;
    void OnBecameVisible() { set_enabled(true); }
    void OnBecameInvisible() { set_enabled(false); }

private:
    friend void DescribeSimpleTwinkle(Tessel::TypeRegistry& types);
    Tessel::Ref<Tessel::Material> _mat;
    Tessel::Color _color = Tessel::Color::white();
    Tessel::Ref<Tessel::Mesh> _mesh;
    std::int32_t _colorsLen = 0;
    std::vector<Tessel::Color> _colors;
    float _lastedUpdateTime = 0;
};

void DescribeSimpleTwinkle(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Extend
