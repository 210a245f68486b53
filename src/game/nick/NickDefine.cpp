/*
 * Supplies the tables and helpers behind name plates and floating numbers: a factory per plate
 * type, an animation script per number level, and camera conversions. The tables are filled at
 * static initialisation and stay open to change by the game's scripts, which is why StepOf
 * validates a level's script at each request instead of relying on the initial values.
 */
#include "game/nick/NickDefine.h"

#include <stdexcept>
#include <string>

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "game/nick/NickPad.h"

namespace MMO::NickUI {

namespace {

std::shared_ptr<NickStep> Script(std::array<float, 3> times, std::array<std::array<float, 3>, 3> scales) {
    // Each call makes its own object, so changing one level's script leaves the other levels
    // alone.
    auto s = std::make_shared<NickStep>();
    // The number of phases, which has to match the lists below, since StepOf checks every index
    // under it.
    s->step = 3;
    s->time.assign(times.begin(), times.end());
    s->speed = {Tessel::Vector3{0, 0, 0}, Tessel::Vector3{0, 0, 0}, Tessel::Vector3{1, 1, 1}};
    for (const auto& abc : scales) s->scale.emplace_back(abc.begin(), abc.end());
    s->fadeTime = 0.5f;
    return s;
}

}  // namespace

// The position is the plate type: 0 makes a NickPad and 1 a NickPad1, so reordering the entries
// changes what a type creates.
std::array<NickDefine::GenAction, NickDefine::resNum> NickDefine::genAction{GenAction(&NickPad::Gen),
                                                                            GenAction(&NickPad1::Gen)};

// The scale curves peak early in phase 0 and settle on the phase's end value.
std::array<std::shared_ptr<NickStep>, 3> NickDefine::step{
    Script({0.35f, 0.30f, 0.15f}, {{{-11.190476f, 3.488095f, 1}, {0, 0, 1}, {0, 0, 1}}}),
    Script({0.35f, 0.30f, 0.15f}, {{{-18.095238f, 5.619048f, 1.1f}, {0, 0, 1.1f}, {0, 0, 1.1f}}}),
    Script({0.3f, 0.3f, 0.3f}, {{{-6.666667f, 1.666667f, 1}, {0, 0, 1.1f}, {0, 0, 1.1f}}}),
};

Tessel::Vector3 NickDefine::WorldToScreen(Tessel::Vector3 worldPos, Tessel::Camera& camera) {
    return camera.WorldToScreenPoint(worldPos);
}

Tessel::Vector3 NickDefine::ScreenToCanvas(Tessel::Vector3 screenPos, Tessel::Camera& camera) {
    // Given a point that WorldToScreen projected with another camera, this carries it through
    // pixels into this camera's space.
    return camera.ScreenToWorldPoint(screenPos);
}

const NickStep& NickDefine::StepOf(std::int32_t level) {
    // Negative levels are refused before the cast to size_t, which would turn -1 into a huge
    // index.
    if (level < 0 || level >= static_cast<std::int32_t>(step.size()))
        throw std::out_of_range("NickDefine.step: level " + std::to_string(level) + " is not 0, 1 or 2");
    // An entry can be null because the scripts may assign to the array.
    if (!step[static_cast<std::size_t>(level)])
        throw std::invalid_argument("NickDefine.step: level " + std::to_string(level) + " has no script");
    // The whole script, before a number takes anything from a pool: a phase missing from its lists would
    // otherwise raise later, from the frame.
    const NickStep& script = *step[static_cast<std::size_t>(level)];
    for (std::int32_t i = 0; i < script.step; ++i) script.Check(i);
    // The reference is owned by the entry in step; replacing that entry can destroy the object, so
    // callers should not keep the reference across script code.
    return script;
}

void DescribeNickDefine(Tessel::TypeRegistry& types) {
    using D = NickDefine;
    types.Class<D>("MMO.NickUI.NickDefine")
        .StaticProperty<[] { return D::resNum; }>("resNum")
        .StaticField<&D::resPath>("resPath")
        .StaticField<&D::genAction>("genAction")
        .StaticField<&D::bgAtlas>("bgAtlas")
        .StaticField<&D::bgName>("bgName")
        .StaticField<&D::bloodAtlas>("bloodAtlas")
        .StaticField<&D::bloodName>("bloodName")
        .StaticField<&D::prepareAtlas>("prepareAtlas")
        .StaticField<&D::prepareName>("prepareName")
        .StaticField<&D::step>("step")
        .StaticField<&D::time>("time")
        .StaticField<&D::speed>("speed")
        .StaticField<&D::length>("length")
        .StaticField<&D::commonScale>("commonScale")
        .StaticField<&D::superScale>("superScale")
        .Function<&D::WorldToScreen>("WorldToScreen")
        .Function<&D::ScreenToCanvas>("ScreenToCanvas");
}

}  // namespace MMO::NickUI
