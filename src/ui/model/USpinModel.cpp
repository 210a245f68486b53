/*
 * Turns a model as the pointer is dragged sideways and reports clicks through onClick. SetTarget
 * chooses the model and can also place a camera to watch it; without a target, dragging turns the
 * component's own transform.
 */
#include "ui/model/USpinModel.h"

#include <cmath>

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Vesk::VeskEngine::UI {

using Tessel::Vector3;

void USpinModel::Start() {
    mTrans = transform();
}

// The target is stored before the null test, so it counts for dragging even without a camera, and
// a null target returns dragging to the own transform.
void USpinModel::SetTarget(Tessel::Transform* tar, Tessel::Camera* cam) {
    _target = tar;
    if (!cam || !tar) return;
    watchCamera = cam;
    cameraTrans = cam->transform()->position();
    const Vector3 d = tar->position() - cameraTrans;
    // Horizontal distance only: offsets of 3 in x and 4 in z give 5, whatever the height.
    radius = std::sqrt(d.x * d.x + d.z * d.z);
    _historyAngle = 3.14f;
    tar->set_localRotation(Tessel::Quaternion::Euler(0, 180, 0));
    rotateCam(radius, _historyAngle, *cam->transform(), *tar);
}

void USpinModel::rotateCam(float _radius, float _angle, Tessel::Transform& trans, Tessel::Transform& tar) {
    trans.set_position(cameraTrans + Vector3(std::sin(_angle) * _radius, 0, std::cos(_angle) * _radius));
    trans.LookAt(tar.position());
    // Raised after LookAt, so the viewing direction stays the one found from the lower position.
    trans.set_position(trans.position() + Vector3(0, 1, 0));
}

void USpinModel::SetClickIgnoreThreshold(std::int32_t x, std::int32_t y) {
    clickIgnore_x = x;
    clickIgnore_y = y;
}

bool USpinModel::IgnoreClick(Tessel::Vector2 position, Tessel::Vector2 pressPosition) const {
    // Only movement to the right or upward is measured.
    return position.x - pressPosition.x > static_cast<float>(clickIgnore_x) ||
           position.y - pressPosition.y > static_cast<float>(clickIgnore_y);
}

void USpinModel::OnDrag(Tessel::PointerEventData& e) {
    EventTrigger::OnDrag(e);
    Tessel::Transform* turned = _target ? _target.Get() : mTrans ? mTrans.Get() : transform();
    // A drag of 10 to the right at speed 1 gives -5 degrees.
    const float degrees = speed * (-0.5f * e.delta.x);
    // Multiplying from the left turns about the parent's up axis, even when the model itself is
    // tilted.
    turned->set_localRotation(Tessel::Quaternion::AngleAxis(degrees, Vector3::up()) * turned->localRotation());
}

void USpinModel::OnPointerClick(Tessel::PointerEventData& e) {
    EventTrigger::OnPointerClick(e);
    // A release that still belongs to a drag is not a click.
    if (IgnoreClick(e.position, e.pressPosition) || e.dragging) return;
    if (onClick) onClick();
}

void DescribeUSpinModel(Tessel::TypeRegistry& types) {
    using S = USpinModel;
    Tessel::DescribeComponent<S>(types, "Vesk.VeskEngine.UI.USpinModel")
        .Base<Tessel::EventTrigger>()
        .Method<&S::SetTarget>("SetTarget")
        .Method<&S::rotateCam>("rotateCam")
        .Method<&S::SetClickIgnoreThreshold>("SetClickIgnoreThreshold")
        .Method<&S::IgnoreClick>("IgnoreClick")
        .Method<[](S& s, Tessel::PointerEventData& e) { s.OnDrag(e); }>("OnDrag")
        .Method<[](S& s, Tessel::PointerEventData& e) { s.OnPointerClick(e); }>("OnPointerClick")
        .Field<&S::speed>("speed")
        .Field<&S::mTrans>("mTrans")
        .Field<&S::cameraTrans>("cameraTrans")
        .Field<&S::radius>("radius")
        .Field<&S::onClick>("onClick");
}

}  // namespace Vesk::VeskEngine::UI
