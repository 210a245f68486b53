/*
 * Sizes a ground marker and grows its fill until the cast time is over. CircleWarning and
 * RectWarning fetch the fill, scale the model and call Start, which resets the timer and picks the
 * shape; Update then runs that shape's step each frame. The run ends when the fill is full, the
 * fill's transform is gone or the component is disabled.
 */
#include "game/flag/WarningPro.h"

#include <stdexcept>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace MMO::SC::Flag {

using Tessel::Transform;
using Tessel::Vector3;

Transform& WarningPro::Model() const {
    Transform* self = transform();
    if (self->childCount() < 1 || self->GetChild(0)->childCount() < 2)
        throw std::invalid_argument("WarningPro: the marker needs a model (child 0) with its fill (child 1 of it)");
    return *self->GetChild(0);
}

void WarningPro::Start(Shape shape, float seconds) {
    func = shape;
    time = seconds;
    timer = 0;
    active = true;
}

void WarningPro::CircleWarning(float seconds, float range, float radius) {
    // Raises on an unsuitable model before anything has changed.
    Transform& model = Model();
    tr = model.GetChild(1);
    // A range of 6 on a model of radius 2 gives a scale of 3.
    const float s = range / radius;
    model.set_localScale({s, s, s});
    model.set_localPosition({0, 0, 0});
    Start(Shape::Circle, seconds);
}

void WarningPro::RectWarning(float seconds, float range1, float range2, float length) {
    Transform& model = Model();
    tr = model.GetChild(1);
    baseLen = length / 2;
    baseVec = {1, 1, 0};
    model.set_localScale({range2 / length, 0, range1 / length});
    // Moves the centre forward by half the reach, so the near edge stays at the marker's origin: a
    // range1 of 6 puts the centre at 3 and covers 0 to 6.
    model.set_localPosition({0, 0, range1 / 2});
    Start(Shape::Rect, seconds);
}

void WarningPro::Update() {
    if (!active) return;
    const float deltaTime = Tessel::Clock::Instance().deltaTime();
    if (func == Shape::Circle)
        CircleStep(deltaTime);
    else
        RectStep(deltaTime);
}

void WarningPro::OnDisable() {
    // Enabling the component again does not resume the warning; it takes a new CircleWarning or
    // RectWarning call.
    active = false;
}

void WarningPro::CircleStep(float deltaTime) {
    timer += deltaTime;
    const float p = timer / time;
    if (!tr) {
        active = false;
        return;
    }
    // A time of 0 or less (p not below 1) shows the whole fill at once.
    if (p < 1) {
        tr->set_localScale({p, p, p});
        return;
    }
    tr->set_localScale({1, 1, 1});
    active = false;
}

void WarningPro::RectStep(float deltaTime) {
    timer += deltaTime;
    const float p = timer / time;
    if (!tr) {
        active = false;
        return;
    }
    if (p < 1) {
        tr->set_localScale(baseVec + Vector3{0, 0, p});
        // Shifting the shrunken fill back pins its near edge. With a side of 2, baseLen is 1; at p
        // = 0.25 the fill is 0.5 long, centred at -0.75, and so covers -1 to -0.5 in the model's
        // space.
        tr->set_localPosition({0, 0, baseLen * (p - 1)});
        return;
    }
    tr->set_localScale({1, 1, 1});
    tr->set_localPosition({0, 0, 0});
    active = false;
}

void DescribeWarningPro(Tessel::TypeRegistry& types) {
    using W = WarningPro;
    Tessel::DescribeComponent<W>(types, "MMO.SC.Flag.WarningPro")
        .Base<Tessel::Component>()
        .Method<&W::CircleWarning>("CircleWarning")
        .Method<&W::RectWarning>("RectWarning")
        .Field<&W::active>("active")
        .Field<&W::time>("time")
        .Field<&W::timer>("timer")
        .Field<&W::baseLen>("baseLen")
        .Field<&W::baseVec>("baseVec");
}

}  // namespace MMO::SC::Flag
