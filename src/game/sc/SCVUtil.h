#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/Maths.h"

namespace Tessel {
struct Ray;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::SC {

class SCV;

/// Skill geometry for the scripts: placing views relative to each other, testing whether a view
/// stands inside a skill's area, and picking characters by ray. Positions and directions have y up;
/// "right" of a direction d is (d.z, 0, -d.x); turning by an angle is about the vertical axis, in
/// degrees. The area tests ignore heights and widen every area by `bodyRange` and `radius`, the
/// sizes of the bodies involved. A placement writes the view's `pos` or `dir` through its
/// properties, so an avatar view keeps only the horizontal part of a direction. Main thread only.
struct SCVUtil {
    static void TranslateDir(SCV& self, float delta);
    /// Faces `pos` and moves `delta` towards it; true, standing on it, when `delta` reaches it.
    static bool TranslatePos(SCV& self, Tessel::Vector3 pos, float delta);
    static bool TranslateSCV(SCV& self, SCV& target, float delta);
    static void RotateByAngle(SCV& self, SCV& reference, float angle);
    /// Places the view at `offset` (right, up, forward) from the reference along its direction.
    static void OffsetByRDir(SCV& self, SCV& reference, Tessel::Vector3 offset);
    /// The same along the view's own direction.
    static void OffsetBySDir(SCV& self, SCV& reference, Tessel::Vector3 offset);
    /// Faces from the reference towards `targetPos`, then places as OffsetByRDir along that.
    static void OffsetByTarget(SCV& self, SCV& reference, Tessel::Vector3 targetPos, Tessel::Vector3 offset);
    /// `pos` = `site` + `offset` along `forward` (not normalised: its length scales the offset);
    /// `dir` = `forward` turned by `angle`.
    static void OffsetByVec(Tessel::Vector3 site, Tessel::Vector3 forward, Tessel::Vector3 offset, float angle,
                            Tessel::Vector3& pos, Tessel::Vector3& dir);
    static void OffsetByVec_SCVPos_SCVDir(SCV& caster, Tessel::Vector3 offset, float angle, Tessel::Vector3& pos,
                                          Tessel::Vector3& dir);
    static void OffsetByVec_SCVPos_Dir(SCV& caster, Tessel::Vector3 forward, Tessel::Vector3 offset, float angle,
                                       Tessel::Vector3& pos, Tessel::Vector3& dir);
    static void OffsetByVec_Pos_SCVDir(SCV& caster, Tessel::Vector3 site, Tessel::Vector3 offset, float angle,
                                       Tessel::Vector3& pos, Tessel::Vector3& dir);

    static bool InRange(SCV& scv, Tessel::Vector3 center, float range, float bodyRange, float radius);
    /// Between the inner radius `range2` and the outer `range1`.
    static bool InRing(SCV& scv, Tessel::Vector3 center, float range1, float range2, float bodyRange, float radius);
    /// Two bars `width` wide crossing at `center`, along and across `dir`, each reaching `range` both ways.
    static bool InCross(SCV& scv, Tessel::Vector3 center, Tessel::Vector3 dir, float range, float width,
                        float bodyRange, float radius);
    /// A rectangle `width` wide from `radius` / 2 behind `center`, reaching `range` forward along `dir`.
    static bool InRect(SCV& scv, Tessel::Vector3 center, Tessel::Vector3 dir, float range, float width, float bodyRange,
                       float radius);
    /// A sector opening `angle` degrees in all around `dir`, its apex at `center`.
    static bool InSector(SCV& scv, Tessel::Vector3 center, Tessel::Vector3 dir, float range, float angle,
                         float bodyRange, float radius);

    /// The ids of the characters whose colliders (on the layer "Role") the ray meets, farthest first.
    static std::vector<std::int32_t> RayCastRay(const Tessel::Ray& ray);
    /// Through the main camera at a screen point (pixels); nothing without a main camera.
    static std::vector<std::int32_t> RayCast(Tessel::Vector2 mousePosition);
    /// Straight down onto a ground point, from 100 above it.
    static std::vector<std::int32_t> RayCastWorld(Tessel::Vector3 position);

    /// The number as the composite format "{0:N}" writes it: digit groups and two decimals, halves
    /// away from zero; 1234567.891 is "1,234,567.89".
    static std::string FormatNum(double num);
};

void DescribeSCVUtil(Tessel::TypeRegistry& types);

}  // namespace MMO::SC
