/*
 * Does the vector arithmetic behind skills and keeps no state between calls. Placements build on
 * two helpers, Along for an offset in a direction's own right, up and forward axes and Turn for a
 * rotation, and write the result to the view or to the output arguments. The area tests flatten
 * the vector from the centre to the view, split it into a part along the direction and a part
 * across it, and compare these with the widened sizes, borders included. The picking calls all end
 * in RayCastRay, which reads character ids from collider names.
 */
#include "game/sc/SCVUtil.h"

#include <charconv>
#include <cmath>
#include <ranges>

#include "base/LayerType.h"
#include "engine/foundation/Format.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "game/sc/SCV.h"

namespace MMO::SC {

using Tessel::Vector3;
using Vesk::VeskEngine::Game::LayerType;

namespace {

Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}
// For d = (0, 0, 1) this is (1, 0, 0). The result has the horizontal length of d, so a direction
// that is not of unit length also stretches the sideways offset.
Vector3 Right(Vector3 d) {
    return {d.z, 0, -d.x};
}
Vector3 Turn(Vector3 d, float angle) {
    return Tessel::Quaternion::AngleAxis(angle, Vector3::up()) * d;
}
// With site (10, 0, 5), d (1, 0, 0) and offset (2, 1, 3), right is (0, 0, -1) and the result is
// (13, 1, 3). Up is always the world's vertical and is not scaled by d; a tilted d adds height
// through the forward part.
Vector3 Along(Vector3 site, Vector3 d, Vector3 offset) {
    return site + Right(d) * offset.x + Vector3{0, offset.y, 0} + d * offset.z;
}
/// |a × b| of two horizontal vectors: the distance of `r` from the line along the unit `n`.
float Across(Vector3 r, Vector3 n) {
    return std::abs(r.x * n.z - r.z * n.x);
}

/// A decimal int32 that is the whole text (a sign allowed), as a character's collider is named.
bool ParseId(const std::string& text, std::int32_t& id) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts a minus sign but no plus, so a plus is stepped over by hand.
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, id);
    // Empty text and a number beyond int32, such as 2147483648, fail through ec; "12a" fails
    // because parsing stops before the end. In that last case `id` has already been written, so it
    // may be used only when this returns true.
    return ec == std::errc() && ptr == end && begin != end;
}

}  // namespace

void SCVUtil::TranslateDir(SCV& self, float delta) {
    self.set_pos(self.pos() + self.dir() * delta);
}

// From (0, 0, 0) to (0, 0, 10) with delta 4 the fraction is 0.4: the view lands on (0, 0, 4) and
// the answer is false. A next call with delta 6 or more puts it exactly on `pos` and answers true.
// The distance includes height.
bool SCVUtil::TranslatePos(SCV& self, Vector3 pos, float delta) {
    const Vector3 from = self.pos();
    const float d = Vector3::Distance(from, pos);
    self.set_dir(pos - from);
    if (delta >= d || d <= 0) {  // there already: a step back from the point itself has no direction
        self.set_pos(pos);
        return true;
    }
    // Unclamped, so that a negative delta works as a step back: -2 over a distance of 10 gives
    // -0.2, two units behind the start. The test above has already ruled out a division by zero.
    self.set_pos(Vector3::LerpUnclamped(from, pos, delta / d));
    return false;
}

// Reads the target's position anew at each call, so repeated calls follow a moving target.
bool SCVUtil::TranslateSCV(SCV& self, SCV& target, float delta) {
    return TranslatePos(self, target.pos(), delta);
}

void SCVUtil::RotateByAngle(SCV& self, SCV& reference, float angle) {
    self.set_dir(Turn(reference.dir(), angle));
}

void SCVUtil::OffsetByRDir(SCV& self, SCV& reference, Vector3 offset) {
    self.set_pos(Along(reference.pos(), reference.dir(), offset));
}

void SCVUtil::OffsetBySDir(SCV& self, SCV& reference, Vector3 offset) {
    self.set_pos(Along(reference.pos(), self.dir(), offset));
}

void SCVUtil::OffsetByTarget(SCV& self, SCV& reference, Vector3 targetPos, Vector3 offset) {
    self.set_dir(targetPos - reference.pos());
    // Reads the direction back from the view instead of reusing the difference, so the offset
    // follows what the property kept; a Zealot, for one, drops the height. This is why the
    // direction is set first.
    self.set_pos(Along(reference.pos(), self.dir(), offset));
}

// The offset is laid along the unturned `forward`; `angle` affects only `dir`. Inputs are taken by
// value, so a caller may pass the same variables as inputs and outputs.
void SCVUtil::OffsetByVec(Vector3 site, Vector3 forward, Vector3 offset, float angle, Vector3& pos, Vector3& dir) {
    pos = Along(site, forward, offset);
    dir = Turn(forward, angle);
}

void SCVUtil::OffsetByVec_SCVPos_SCVDir(SCV& caster, Vector3 offset, float angle, Vector3& pos, Vector3& dir) {
    OffsetByVec(caster.pos(), caster.dir(), offset, angle, pos, dir);
}

void SCVUtil::OffsetByVec_SCVPos_Dir(SCV& caster, Vector3 forward, Vector3 offset, float angle, Vector3& pos,
                                     Vector3& dir) {
    OffsetByVec(caster.pos(), forward, offset, angle, pos, dir);
}

// Only the caster's direction is read here; its position plays no part.
void SCVUtil::OffsetByVec_Pos_SCVDir(SCV& caster, Vector3 site, Vector3 offset, float angle, Vector3& pos,
                                     Vector3& dir) {
    OffsetByVec(site, caster.dir(), offset, angle, pos, dir);
}

bool SCVUtil::InRange(SCV& scv, Vector3 center, float range, float bodyRange, float radius) {
    return Flat(scv.pos() - center).magnitude() <= range + bodyRange + radius;
}

// With range1 8, range2 5 and body sizes adding up to 1, distances from 4 to 9 count. Once the
// body sizes reach range2 the hole is gone and the centre itself is a hit.
bool SCVUtil::InRing(SCV& scv, Vector3 center, float range1, float range2, float bodyRange, float radius) {
    const float m = Flat(scv.pos() - center).magnitude();
    return range2 - bodyRange - radius <= m && m <= range1 + bodyRange + radius;
}

bool SCVUtil::InCross(SCV& scv, Vector3 center, Vector3 dir, float range, float width, float bodyRange, float radius) {
    const Vector3 r = Flat(scv.pos() - center);
    const Vector3 n = Flat(dir).normalized();
    const float a = std::abs(Vector3::Dot(r, n));
    const float c = Across(r, n);
    const float L = range + bodyRange + radius;
    const float W = width / 2 + bodyRange + radius;
    // With range 10, width 2 and both body sizes 0.5, L is 11 and W is 2. A view 1.5 along and 9
    // across is in the second bar; one 3 along and 3 across is in neither.
    return (a <= L && c <= W) || (a <= W && c <= L);
}

bool SCVUtil::InRect(SCV& scv, Vector3 center, Vector3 dir, float range, float width, float bodyRange, float radius) {
    const Vector3 n = Flat(dir).normalized();
    // Distances are measured from the back edge, not from `center`. With range 10, bodyRange 0.5
    // and radius 1 the edge lies 0.5 behind the centre and the limit is 11.5 from there, so the
    // area ends 11 ahead of the centre.
    const Vector3 r = Flat(scv.pos() - (center - n * (radius / 2)));
    const float a = Vector3::Dot(r, n);
    if (a < 0) return false;
    return Across(r, n) <= width / 2 + bodyRange + radius / 2 && a <= range + bodyRange + radius;
}

bool SCVUtil::InSector(SCV& scv, Vector3 center, Vector3 dir, float range, float angle, float bodyRange, float radius) {
    const Vector3 r = Flat(scv.pos() - center);
    const float m = r.magnitude();
    // A view on the apex has no angle to test, and going on would divide by zero below.
    if (m == 0) return true;
    const Vector3 n = Flat(dir).normalized();
    const float a = Vector3::Dot(r, n);
    if (a < 0) return false;
    // Rounding can leave the dot product slightly above the length, and acos of more than 1 is not
    // a number; min keeps the quotient at 1 or less.
    const float theta = std::acos(std::min(a, m) / m);
    const float h = angle * Tessel::Mathf::PI / 180 / 2;
    if (theta <= h) return m <= range + bodyRange + radius;
    // Outside the opening, a body may still overlap the nearer edge. At distance 5 and 0.1 radians
    // past it, the view is about 0.499 from the edge line, which a bodyRange of 0.5 covers; the
    // range is then compared with the 4.975 measured along that edge.
    if (m * std::sin(theta - h) > bodyRange) return false;
    return m * std::cos(theta - h) <= range + bodyRange + radius;
}

std::vector<std::int32_t> SCVUtil::RayCastRay(const Tessel::Ray& ray) {
    // A project without a "Role" layer has no characters to pick.
    const std::int32_t layer = LayerType::Layer_Role_L;
    if (layer < 0 || layer > 31) return {};
    const auto hits = Tessel::Physics::RaycastAll(ray.origin, ray.direction, Tessel::Physics::Infinity, 1 << layer);
    std::vector<std::int32_t> ids;
    // Walked backwards to give the farthest-first order, which counts on RaycastAll listing hits
    // from near to far. Colliders whose name is not a number are skipped, and an id appears once
    // per collider hit, so it can repeat.
    for (const auto& hit : std::views::reverse(hits)) {
        if (!hit.collider) continue;
        std::int32_t id = 0;
        if (ParseId(hit.collider->sceneObject()->name(), id)) ids.push_back(id);
    }
    return ids;
}

std::vector<std::int32_t> SCVUtil::RayCast(Tessel::Vector2 mousePosition) {
    Tessel::Camera* camera = Tessel::Camera::main();
    if (!camera) return {};
    return RayCastRay(camera->ScreenPointToRay({mousePosition.x, mousePosition.y, 0}));
}

std::vector<std::int32_t> SCVUtil::RayCastWorld(Vector3 position) {
    // The ray has no end, so colliders below the given point are met as well.
    return RayCastRay(Tessel::Ray{position + Vector3{0, 100, 0}, Vector3::down()});
}

std::string SCVUtil::FormatNum(double num) {
    return Tessel::Format("{0:N}", {num});
}

void DescribeSCVUtil(Tessel::TypeRegistry& types) {
    using U = SCVUtil;
    // OffsetByVec is registered twice: as OffsetByVec_Pos_Dir it completes the family whose names
    // tell whether position and direction come from the caster or from the arguments.
    types.Class<U>("MMO.SC.SCVUtil")
        .Function<&U::TranslateDir>("TranslateDir")
        .Function<&U::TranslatePos>("TranslatePos")
        .Function<&U::TranslateSCV>("TranslateSCV")
        .Function<&U::RotateByAngle>("RotateByAngle")
        .Function<&U::OffsetByRDir>("OffsetByRDir")
        .Function<&U::OffsetBySDir>("OffsetBySDir")
        .Function<&U::OffsetByTarget>("OffsetByTarget")
        .Function<&U::OffsetByVec>("OffsetByVec")
        .Function<&U::OffsetByVec_SCVPos_SCVDir>("OffsetByVec_SCVPos_SCVDir")
        .Function<&U::OffsetByVec_SCVPos_Dir>("OffsetByVec_SCVPos_Dir")
        .Function<&U::OffsetByVec_Pos_SCVDir>("OffsetByVec_Pos_SCVDir")
        .Function<&U::OffsetByVec>("OffsetByVec_Pos_Dir")
        .Function<&U::InRange>("InRange")
        .Function<&U::InRing>("InRing")
        .Function<&U::InCross>("InCross")
        .Function<&U::InRect>("InRect")
        .Function<&U::InSector>("InSector")
        .Function<&U::RayCastRay>("RayCastRay")
        .Function<&U::RayCast>("RayCast")
        .Function<&U::RayCastWorld>("RayCastWorld")
        .Function<&U::FormatNum>("FormatNum");
}

}  // namespace MMO::SC
