#pragma once

#include <cstdint>

#include "engine/canvas/EventSystem.h"
#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"

namespace Tessel {
class Camera;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// Turns a model about the vertical axis with a horizontal drag (half a degree per pixel at speed
/// 1, to the left for a drag to the right) and raises onClick for a click that was no drag. The
/// entries configured on the trigger for drag and click still run first. Without a target it
/// turns its own object. SetTarget can also place a camera on a circle round the target.
/// Main thread only.
class USpinModel : public Tessel::EventTrigger {
public:
    float speed = 1;
    Tessel::Ref<Tessel::Transform> mTrans;
    /// The camera's world position when SetTarget ran: the centre of its placement.
    Tessel::Vector3 cameraTrans;
    /// Horizontal distance between camera and target.
    float radius = 0;
    Tessel::Delegate<void()> onClick;

    /// The model to turn; with a camera, also turns the target to face it and places the camera.
    void SetTarget(Tessel::Transform* tar, Tessel::Camera* cam);
    /// Puts `trans` on the circle of `_radius` round cameraTrans at `_angle` radians, looking at
    /// `tar`, then one unit higher.
    void rotateCam(float _radius, float _angle, Tessel::Transform& trans, Tessel::Transform& tar);
    void SetClickIgnoreThreshold(std::int32_t x, std::int32_t y);
    /// Whether a release that far right of or above its press is no click.
    bool IgnoreClick(Tessel::Vector2 position, Tessel::Vector2 pressPosition) const;

    void OnDrag(Tessel::PointerEventData& e) override;
    void OnPointerClick(Tessel::PointerEventData& e) override;
    void Start() override;

    Tessel::Transform* target() const { return _target.Get(); }
    float historyAngle() const { return _historyAngle; }

private:
    Tessel::Ref<Tessel::Transform> _target;
    Tessel::Ref<Tessel::Camera> watchCamera;
    float _historyAngle = 3.14f;
    std::int32_t clickIgnore_x = 3, clickIgnore_y = 3;
};

void DescribeUSpinModel(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
