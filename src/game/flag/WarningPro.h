#pragma once

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Component.h"

namespace Tessel {
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::SC::Flag {

/// The component of a ground-warning marker: sizes its circle or rectangle model (child 0) to a
/// skill's area and grows the fill (child 1 of child 0) over the cast time, so that players see
/// where and when the skill will hit. The scripts place and turn the marker's own object. Times in
/// seconds of the engine's scaled frame time.
class WarningPro : public Tessel::Component {
public:
    /// A circle of radius `range`, for a model whose own radius is `radius`.
    void CircleWarning(float time, float range, float radius);
    /// A rectangle reaching `range1` forward and `range2` wide, for a model whose own side is
    /// `length`. The fill grows forward from the near edge.
    void RectWarning(float time, float range1, float range2, float length);

    void Update() override;
    void OnDisable() override;

    bool active = false;
    float time = 0;
    float timer = 0;
    float baseLen = 0;
    Tessel::Vector3 baseVec{1, 1, 0};

private:
    enum class Shape { Circle, Rect };

    /// Child 0 of the marker and its child 1; raises when the model lacks them.
    Tessel::Transform& Model() const;
    // NOLINTNEXTLINE(clang-diagnostic-overloaded-virtual): the component's own Start is not overridden here
    void Start(Shape shape, float time);
    void CircleStep(float deltaTime);
    void RectStep(float deltaTime);

    Shape func = Shape::Circle;
    Tessel::Ref<Tessel::Transform> tr;
};

void DescribeWarningPro(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
