/*
 * Answers walkability, path and ground-picking queries for one map by combining the navigation
 * mesh with physics rays. SetGraphData and AddNavMeshLink fill the state that the queries read,
 * and ClearGraphData removes it. A path request projects both ends onto the mesh, calculates
 * corners into the shared _path, drapes them over the ground in GetFullPath and hands the points
 * to a callback. ScanMap repeats a ray, a mesh query and a reachability test over a grid in server
 * centimetres.
 */
#include "world/pathfinding/PathFinder.h"

#include <algorithm>
#include <cmath>

#include "base/LayerType.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Numeric.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshLink.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "world/pathfinding/NavMeshLinkFile.h"

namespace MMO::Game::PathFinder {

using Tessel::Matrix4x4;
using Tessel::NavMesh;
using Tessel::NavMeshHit;
using Tessel::Vector3;
using Vesk::VeskEngine::Game::LayerType;

namespace {

/// A shift by the index taken modulo 32, so that an unknown area (-1) sets the top bit.
std::int32_t AreaBit(std::int32_t index) {
    return static_cast<std::int32_t>(1u << (static_cast<std::uint32_t>(index) & 31u));
}

struct AreaIndices {
    std::int32_t walkable, safe, notWalkable, flyable;
};

// The static fills on the first call, so an area name registered later keeps the index, possibly
// -1, found then.
const AreaIndices& Areas() {
    static const AreaIndices areas{
        NavMesh::GetAreaFromName(AreaType::Area_Walkable), NavMesh::GetAreaFromName(AreaType::Area_Safe),
        NavMesh::GetAreaFromName(AreaType::Area_Not_Walkable), NavMesh::GetAreaFromName(AreaType::Area_Flyable)};
    return areas;
}

// Leaves `point` untouched on a miss, so test the answer before using it.
bool RayDown(Vector3 from, std::int32_t layerMask, Vector3& point) {
    Tessel::RaycastHit hit;
    if (!Tessel::Physics::Raycast(from, Vector3::down(), hit, Tessel::Physics::Infinity, layerMask)) return false;
    point = hit.point;
    return true;
}

std::int32_t WalkableLayerBit() {
    return AreaBit(LayerType::Layer_Walkable_L);
}

// Floor rounds toward minus infinity: 1.255 m gives 125, but -1.255 m gives -126.
std::int32_t Centimetres(float metres) {
    return Tessel::SaturateCast<std::int32_t>(std::floor(metres * 100));
}

}  // namespace

std::int32_t AreaType::Area_Walkable_A() {
    return Areas().walkable;
}
std::int32_t AreaType::Area_Safe_A() {
    return Areas().safe;
}
std::int32_t AreaType::Area_Not_Walkable_A() {
    return Areas().notWalkable;
}
std::int32_t AreaType::Area_Flyable_A() {
    return Areas().flyable;
}

// Starts from the area indices at first use, then lives as a plain variable: with indices 0 and 3
// it begins as 1 | 8 = 9. Queries read it afresh, so a write through the reference affects the
// next one.
std::int32_t& PathFinder::GroundAreaMask() {
    static std::int32_t mask = AreaBit(AreaType::Area_Safe_A()) | AreaBit(AreaType::Area_Walkable_A());
    return mask;
}

std::int32_t& PathFinder::SafeAreaMask() {
    static std::int32_t mask = AreaBit(AreaType::Area_Safe_A());
    return mask;
}

const std::shared_ptr<PathFinder>& PathFinder::Instance() {
    static const std::shared_ptr<PathFinder> instance = std::make_shared<PathFinder>();
    return instance;
}

PathFinder::PathFinder() : _localToWorld(Matrix4x4::identity()) {}

void PathFinder::SetGraphData(Tessel::NavMeshData* data) {
    if (!data) return;
    _path.ClearCorners();
    _navMeshDataInstance = NavMesh::AddNavMeshData(data, data->position(), data->rotation());
    _localToWorld = Matrix4x4::TRS(data->position(), data->rotation(), Vector3::one());
    // Centre and size are copied as the data states them, without applying its position or
    // rotation. The server conversions, ScanMap and top-down picking build on them.
    _navMeshCenter = data->sourceBoundsCenter();
    _size = data->sourceBoundsSize();
    _navBounds = Tessel::Bounds(_navMeshCenter, _size);
    // Queries here test the handle through HasData, not this flag, which records that data was
    // given.
    _inited = true;
}

void PathFinder::AddNavMeshLink(Tessel::ByteSpan bytes) {
    // Runs once per record and appends one entry to each of three parallel lists. WorldStart and
    // WorldEnd need index i to mean the same link in the last two, so keep the pushes together.
    ReadNavMeshLinks(bytes, [this](const NavMeshLinkJson& json) {
        Tessel::NavMeshLinkData link;
        link.agentTypeID = json.agentTypeID;
        link.costModifier = static_cast<float>(json.cost);
        link.width = json.width;
        link.startPosition = json.startPoint;
        link.endPosition = json.endPoint;
        link.bidirectional = json.bidirectional;
        link.area = json.area;
        auto instance = NavMesh::AddLink(link, json.positon, json.rotation);
        _navMeshLinkInstanceList.push_back(instance);
        _navMeshLinkDataList.push_back(link);
        _navMeshLinkLocalToWorldList.push_back(Matrix4x4::TRS(json.positon, json.rotation, Vector3::one()));
    });
}

void PathFinder::ClearGraphData() {
    // Handles are removed before the lists that hold them are cleared. The data handle is not
    // reset, so HasData relies on valid() turning false once it is removed.
    if (_navMeshDataInstance.valid()) _navMeshDataInstance.Remove();
    for (const auto& link : _navMeshLinkInstanceList)
        if (link.valid()) link.Remove();
    _navMeshLinkInstanceList.clear();
    _navMeshLinkDataList.clear();
    _navMeshLinkLocalToWorldList.clear();
    _path.ClearCorners();
    _inited = false;
}

// Without data the matrix is all zeros, not identity, so a stale placement does not show after
// ClearGraphData.
Matrix4x4 PathFinder::LocalToWorld() const {
    if (HasData()) return _localToWorld;
    Matrix4x4 zero;
    zero.m = glm::mat4(0.0f);
    return zero;
}

Vector3 PathFinder::NavMeshCenter() const {
    return HasData() ? _navMeshCenter : Vector3();
}
Vector3 PathFinder::Size() const {
    return HasData() ? _size : Vector3();
}

// Width is the x extent and Height the z extent: a map 200.5 m by 100 m gives 20050 and 10000.
std::int32_t PathFinder::Server_Width() const {
    return HasData() ? Centimetres(_size.x) : 0;
}
std::int32_t PathFinder::Server_Height() const {
    return HasData() ? Centimetres(_size.z) : 0;
}
std::int32_t PathFinder::Server_CenterX() const {
    return HasData() ? Centimetres(_navMeshCenter.x) : 0;
}
std::int32_t PathFinder::Server_CenterY() const {
    return HasData() ? Centimetres(_navMeshCenter.y) : 0;
}
std::int32_t PathFinder::Server_CenterZ() const {
    return HasData() ? Centimetres(_navMeshCenter.z) : 0;
}

Vector3 PathFinder::Server_Center() const {
    return {static_cast<float>(Server_CenterX()), static_cast<float>(Server_CenterY()),
            static_cast<float>(Server_CenterZ())};
}

// Subtracts half the width, adds the centre, then scales to metres. With width 20000 and centre
// 500, posx 0 gives (0 - 10000 + 500) * 0.01 = -95 m, and posx 10000 gives 5 m, the centre.
// Without data the result is just posx * 0.01.
float PathFinder::ChangeScenePosXFromServer(std::uint32_t posx) const {
    return (static_cast<float>(posx) + static_cast<float>(Server_Width()) * -0.5f +
            static_cast<float>(Server_CenterX())) *
           0.01f;
}

float PathFinder::ChangeScenePosZFromServer(std::uint32_t posz) const {
    return (static_cast<float>(posz) + static_cast<float>(Server_Height()) * -0.5f +
            static_cast<float>(Server_CenterZ())) *
           0.01f;
}

float PathFinder::ChangeScenePosYFromServer(std::uint32_t posy) {
    return static_cast<float>(posy) * 0.01f - 100;
}

std::uint32_t PathFinder::ChangeScenePosYToServer(float posy) {
    float v = (posy + 100) * 100;
    // Heights at or below -100 m, and NaN, fail the comparison and give 0; 25.5 m gives 12550.
    return v > 0 ? Tessel::SaturateCast<std::uint32_t>(v) : 0;
}

bool PathFinder::GetNearestPos(Vector3 point, Vector3& result, float maxDis) const {
    return GetNearestPos(point, result, GroundAreaMask(), maxDis);
}

// The two failures write different results: without data the point comes back unchanged, while a
// miss within maxDis writes (0, 0, 0).
bool PathFinder::GetNearestPos(Vector3 point, Vector3& result, std::int32_t areaMask, float maxDis) const {
    if (!HasData()) {
        result = point;
        return false;
    }
    NavMeshHit hit;
    if (NavMesh::SamplePosition(point, hit, maxDis, areaMask)) {
        result = hit.position;
        return true;
    }
    result = Vector3();
    return false;
}

// Without data this answers false, whereas IsSafetyArea answers true. The default tolerance is
// tiny, so project a point onto the mesh first, as ScanMap does.
bool PathFinder::IsWalkable(Vector3 point, float ignoreDis) const {
    NavMeshHit hit;
    return HasData() && NavMesh::SamplePosition(point, hit, ignoreDis, GroundAreaMask());
}

bool PathFinder::IsSafetyArea(Vector3 point, float ignoreDis) const {
    NavMeshHit hit;
    return !HasData() || NavMesh::SamplePosition(point, hit, ignoreDis, SafeAreaMask());
}

// Both conditions are needed, as a calculation can succeed with a partial path that stops short of
// the goal. Unlike in CalculatePath, the points are not projected first.
bool PathFinder::Reachable(Vector3 beginPoint, Vector3 endPoint) {
    return NavMesh::CalculatePath(beginPoint, endPoint, GroundAreaMask(), _path) &&
           _path.status() == Tessel::NavMeshPathStatus::PathComplete;
}

Vector3 PathFinder::GetLineWalkPos(Vector3 begin, Vector3 end, bool /*depth*/) const {
    if (!HasData()) return begin;
    NavMeshHit hit;
    // True means an edge stopped the line, and the walk ends there. Otherwise the hit counts if
    // its area is in the ground mask and some distance was covered; failing that, the walker stays
    // at `begin`.
    if (NavMesh::Raycast(begin, end, hit, GroundAreaMask())) return hit.position;
    return (hit.mask & GroundAreaMask()) != 0 && hit.distance > 0 ? hit.position : begin;
}

bool PathFinder::IsSamePoint(Vector3 point1, Vector3 point2) const {
    return Vector3::Distance(point1, point2) < SamePointDis;
}

bool PathFinder::isSameHigh(Vector3 point1, Vector3 point2) const {
    return std::abs(point1.y - point2.y) < HighSameIgnore;
}

// There is no range check: `i` must be below the size of the link lists.
Vector3 PathFinder::WorldStart(std::size_t i) const {
    return _navMeshLinkLocalToWorldList[i].MultiplyPoint3x4(_navMeshLinkDataList[i].startPosition);
}

Vector3 PathFinder::WorldEnd(std::size_t i) const {
    return _navMeshLinkLocalToWorldList[i].MultiplyPoint3x4(_navMeshLinkDataList[i].endPosition);
}

// Links are tried in the order added and the first match wins, even if a later link's end is
// nearer. The start is tested before the end, so on a short two-way link a point near both is sent
// to the end.
bool PathFinder::IsNavMeshLinkPos2(Vector3 pos, Vector3& destPos) const {
    for (std::size_t i = 0; i < _navMeshLinkDataList.size(); ++i) {
        Vector3 start = WorldStart(i), end = WorldEnd(i);
        if (IsSamePoint(start, pos)) {
            destPos = end;
            return true;
        }
        if (_navMeshLinkDataList[i].bidirectional && IsSamePoint(end, pos)) {
            destPos = start;
            return true;
        }
    }
    destPos = Vector3();
    return false;
}

bool PathFinder::IsNavMeshLinkPos(Vector3 pos) const {
    Vector3 other;
    return IsNavMeshLinkPos2(pos, other);
}

Vector3 PathFinder::TryGetOffLinkPos(Vector3 hitPoint) const {
    Vector3 other;
    return IsNavMeshLinkPos2(hitPoint, other) ? other : hitPoint;
}

std::vector<Vector3> PathFinder::GetNavMeshLinkPoints() const {
    std::vector<Vector3> points;
    points.reserve(_navMeshLinkDataList.size() * 2);
    for (std::size_t i = 0; i < _navMeshLinkDataList.size(); ++i) {
        points.push_back(WorldStart(i));
        points.push_back(WorldEnd(i));
    }
    return points;
}

bool PathFinder::GetOnNavmeshPosByXZ(Vector3 originPos, Vector3& result) const {
    Vector3 ground;
    // The ray starts one map height above the point, so a position below the ground still finds
    // it: y 3 on a map 50 m high starts at 53. The first walkable collider under that start is
    // taken, even one above originPos. With none, the mesh is searched around the point itself.
    if (!RayDown(originPos + Vector3(0, _size.y, 0), WalkableLayerBit(), ground))
        return GetNearestPos(originPos, result, onNavDis);
    NavMeshHit hit;
    if (NavMesh::SamplePosition(ground, hit, onNavDis, GroundAreaMask())) {
        result = hit.position;
        return true;
    }
    // This miss returns originPos, but a miss in the fallback above writes (0, 0, 0), so do not
    // rely on `result` after false.
    result = originPos;
    return false;
}

void PathFinder::CalculatePath(Vector3 begin, Vector3 end, const OnPathVectorDelegate& pathCallBack,
                               std::int32_t index) {
    Vector3 from, to;
    if (HasData() && GetOnNavmeshPosByXZ(begin, from) && GetOnNavmeshPosByXZ(end, to)) {
        // The callback is tested after the calculation, so a call without one still replaces _path
        // but skips the draping.
        if (!NavMesh::CalculatePath(from, to, GroundAreaMask(), _path) || !pathCallBack) return;
        auto points = GetFullPath(_path.corners());
        // Status and index are evaluated before the callback runs, so a callback that starts
        // another request, overwriting _path, does not disturb this answer. A partial path is
        // delivered with false.
        pathCallBack(std::move(points.value()), _path.status() == Tessel::NavMeshPathStatus::PathComplete, index);
        return;
    }
    if (pathCallBack) pathCallBack({begin}, false, index);
}

std::optional<std::vector<Vector3>> PathFinder::GetFullPath(const std::optional<std::vector<Vector3>>& path) const {
    if (!path) return std::nullopt;
    // The negated comparison refuses NaN as well as zero, which would be a divisor below. A null
    // path has already returned null, whatever the step.
    if (!(CheckHighDis > 0)) throw Tessel::ArgumentError("PathFinder.GetFullPath: CheckHighDis must be above 0");
    const auto& corners = *path;
    std::vector<Vector3> points;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        Vector3 corner = corners[i];
        // The index test comes first because corners[i - 1] does not exist for the first corner. A
        // corner equal to the one before is copied here, since its sample count would be 0 and the
        // loop below would drop it.
        if (i == 0 || IsNavMeshLinkPos(corner) || Vector3::Distance(corners[i - 1], corner) == 0) {
            points.push_back(corner);
            continue;
        }
        Vector3 from = corners[i - 1];
        // A script may set a tiny step: each leg takes at most this many samples, so a path still
        // comes back in a frame.
        constexpr std::int32_t maxSamplesPerLeg = 10000;
        // Rounding up keeps the spacing within CheckHighDis until the cap applies: a 5 m leg with
        // step 2 gives ceil(2.5) = 3 samples, about 1.67 m apart.
        auto count =
            std::min(maxSamplesPerLeg,
                     Tessel::SaturateCast<std::int32_t>(std::ceil(Vector3::Distance(from, corner) / CheckHighDis)));
        for (std::int32_t j = 1; j <= count; ++j) {
            Vector3 sample = Vector3::LerpUnclamped(from, corner, static_cast<float>(j) / static_cast<float>(count));
            Vector3 projected;
            // A failed projection may have written (0, 0, 0); without this the path could jump to
            // the origin.
            if (!GetOnNavmeshPosByXZ(sample, projected)) projected = sample;
            // The last sample is the corner and is kept whatever its height. Others are compared
            // with the last kept point, not the last sample, so a gentle slope adds up: rising
            // 0.04 m per sample against a 0.1 m limit, the third, 0.12 m up, is kept.
            if (j == count || (!points.empty() && !isSameHigh(points.back(), projected))) points.push_back(projected);
        }
    }
    return points;
}

// Nothing waits to be cancelled, because CalculatePath finishes before it returns.
void PathFinder::RemovePath(std::int32_t /*index*/) const {}

std::optional<std::string> PathFinder::ScanMap(Vector3 bornServerPos, std::int32_t pointDis) {
    if (!HasData()) return std::nullopt;
    // A step of 0 would keep the loops below from advancing.
    if (pointDis < 1) throw Tessel::ArgumentError("PathFinder.ScanMap: pointDis must be at least 1");
    auto server = [](float v) { return Tessel::SaturateCast<std::uint32_t>(v); };
    // The height is scaled as given: a birth below the server's zero (100 m down) stays there.
    Vector3 born(ChangeScenePosXFromServer(server(bornServerPos.x)), std::trunc(bornServerPos.y) * 0.01f - 100,
                 ChangeScenePosZFromServer(server(bornServerPos.z)));
    float halfCell = static_cast<float>(pointDis) / 100 * 0.5f;
    // Rays start at 280 m or higher: centre 200 and size 120 give 320, above the box top at 260.
    float top = std::max(280.0f, _navMeshCenter.y + _size.y);
    std::int32_t layerMask = LayerType::GetMask(std::vector<std::string>{LayerType::Layer_Walkable});
    std::string walkable, safe;
    auto add = [](std::string& list, std::int64_t x, std::uint32_t h, std::int64_t z) {
        if (!list.empty()) list += ',';
        list += '{' + std::to_string(x) + ',' + std::to_string(h) + ',' + std::to_string(z) + '}';
    };
    // The 64-bit counters cannot overflow when a large pointDis is added near the 32-bit limit.
    // Width 250 with step 100 visits 0, 100 and 200.
    for (std::int64_t posx = 0; posx < Server_Width(); posx += pointDis) {
        for (std::int64_t posz = 0; posz < Server_Height(); posz += pointDis) {
            float x = ChangeScenePosXFromServer(static_cast<std::uint32_t>(posx));
            float z = ChangeScenePosZFromServer(static_cast<std::uint32_t>(posz));
            Vector3 ground;
            NavMeshHit hit;
            if (!RayDown({x, top, z}, layerMask, ground)) continue;
            if (!NavMesh::SamplePosition(ground, hit, onNavDis, GroundAreaMask())) continue;
            Vector3 p = hit.position;
            // Replaces _path, so an earlier request's corners do not survive a cell that gets this
            // far.
            if (!Reachable(born, p)) continue;
            // SamplePosition may have moved the point sideways. One that left this cell's square
            // is dropped, so the cell is not credited with ground next to it: with pointDis 100,
            // halfCell is 0.5 and a shift of 0.8 m fails.
            if (std::abs(p.x - x) > halfCell || std::abs(p.z - z) > halfCell) continue;
            std::uint32_t h = ChangeScenePosYToServer(p.y);
            // The two lists are filled independently: the default ground mask includes the safe
            // area, so a safe cell appears in both. Entries carry the grid position with the mesh
            // height.
            if (IsWalkable(p, 0.00001f)) add(walkable, posx, h, posz);
            if (IsSafetyArea(p, 0.00001f)) add(safe, posx, h, posz);
        }
    }
    return "{[" + walkable + "],[" + safe + "]}";
}

bool PathFinder::RayGround(Vector3 point, Vector3& pos) const {
    pos = Vector3();
    const Tessel::Camera* camera = Tessel::Camera::main();
    if (!camera) return false;
    const Tessel::Ray ray = camera->ScreenPointToRay(point);
    Tessel::RaycastHit hit;
    if (!Tessel::Physics::Raycast(ray.origin, ray.direction, hit, Tessel::Physics::Infinity, WalkableLayerBit()))
        return false;
    pos = hit.point;
    return true;
}

bool PathFinder::RayGroundTopDown(float mapRatioX, float mapRatioZ, Vector3& pos) const {
    // Ratios from -0.5 to 0.5 span the box, and the ray starts at its top face: centre 10, size
    // 200 and ratio 0.25 give x = 60. Data is not tested, so the last map's bounds still apply
    // after ClearGraphData.
    Vector3 top(_navMeshCenter.x + _size.x * mapRatioX, _navMeshCenter.y + _size.y * 0.5f,
                _navMeshCenter.z + _size.z * mapRatioZ);
    return RayGroundTopDown(top, pos);
}

bool PathFinder::RayGroundTopDown(Vector3 top, Vector3& pos) const {
    if (RayDown(top, WalkableLayerBit(), pos)) return true;
    // The longest side as radius lets the search reach far across the map. The answer stays false
    // even when a mesh point is found: it reports the collider hit, not whether `pos` is usable.
    GetNearestPos(top, pos, std::max({_size.x, _size.y, _size.z}));
    return false;
}

void DescribePathFinder(Tessel::TypeRegistry& types) {
    // The strings are the names scripts see, so changing one breaks its callers. These entries
    // have no setter.
    types.Class<AreaType>("MMO.Game.PathFinder.AreaType")
        .StaticProperty<[] { return AreaType::Area_Walkable; }>("Area_Walkable")
        .StaticProperty<[] { return AreaType::Area_Safe; }>("Area_Safe")
        .StaticProperty<[] { return AreaType::Area_Not_Walkable; }>("Area_Not_Walkable")
        .StaticProperty<[] { return AreaType::Area_Flyable; }>("Area_Flyable")
        .StaticProperty<&AreaType::Area_Walkable_A>("Area_Walkable_A")
        .StaticProperty<&AreaType::Area_Safe_A>("Area_Safe_A")
        .StaticProperty<&AreaType::Area_Not_Walkable_A>("Area_Not_Walkable_A")
        .StaticProperty<&AreaType::Area_Flyable_A>("Area_Flyable_A");

    using P = PathFinder;
    // Default arguments are not part of a member pointer's type, so the shorter call forms are
    // registered as lambdas. Overloaded members need lambdas too, to say which overload is meant.
    types.Class<P>("MMO.Game.PathFinder.PathFinder")
        .StaticProperty<&P::Instance>("Instance")
        .StaticField<&P::CheckHighDis>("CheckHighDis")
        .StaticField<&P::HighSameIgnore>("HighSameIgnore")
        .StaticField<&P::SamePointDis>("SamePointDis")
        .StaticProperty<[] { return P::GroundAreaMask(); }, [](std::int32_t m) { P::GroundAreaMask() = m; }>(
            "GroundAreaMask")
        .StaticProperty<[] { return P::SafeAreaMask(); }, [](std::int32_t m) { P::SafeAreaMask() = m; }>("SafeAreaMask")
        .StaticProperty<[] { return P::onNavDis; }>("onNavDis")
        .Method<&P::SetGraphData>("SetGraphData")
        .Method<[](P& self, const Tessel::Bytes& bytes) { self.AddNavMeshLink(bytes); }>("AddNavMeshLink")
        .Method<&P::ClearGraphData>("ClearGraphData")
        .Property<&P::LocalToWorld>("LocalToWorld")
        .Property<&P::NavMeshCenter>("NavMeshCenter")
        .Property<&P::NavBounds>("NavBounds")
        .Property<&P::Size>("Size")
        .Property<&P::Server_Width>("Server_Width")
        .Property<&P::Server_Height>("Server_Height")
        .Property<&P::Server_CenterX>("Server_CenterX")
        .Property<&P::Server_CenterY>("Server_CenterY")
        .Property<&P::Server_CenterZ>("Server_CenterZ")
        .Property<&P::Server_Center>("Server_Center")
        .Method<&P::ChangeScenePosXFromServer>("ChangeScenePosXFromServer")
        .Method<&P::ChangeScenePosZFromServer>("ChangeScenePosZFromServer")
        .Method<[](P&, std::uint32_t y) { return P::ChangeScenePosYFromServer(y); }>("ChangeScenePosYFromServer")
        .Method<[](P&, float y) { return P::ChangeScenePosYToServer(y); }>("ChangeScenePosYToServer")
        .Method<[](P& self, Vector3 p, Vector3& r) { return self.GetNearestPos(p, r); }>("GetNearestPos")
        // An integer after the point is an area mask, a float a distance, whole or not.
        .Method<[](P& self, Vector3 p, Vector3& r, std::int32_t mask) { return self.GetNearestPos(p, r, mask); }>(
            "GetNearestPos")
        .Method<[](P& self, Vector3 p, Vector3& r, float maxDis) { return self.GetNearestPos(p, r, maxDis); }>(
            "GetNearestPos")
        .Method<[](P& self, Vector3 p, Vector3& r, std::int32_t mask, float maxDis) {
            return self.GetNearestPos(p, r, mask, maxDis);
        }>("GetNearestPos")
        .Method<[](P& self, Vector3 p) { return self.IsWalkable(p); }>("IsWalkable")
        .Method<[](P& self, Vector3 p, float d) { return self.IsWalkable(p, d); }>("IsWalkable")
        .Method<[](P& self, Vector3 p) { return self.IsSafetyArea(p); }>("IsSafetyArea")
        .Method<[](P& self, Vector3 p, float d) { return self.IsSafetyArea(p, d); }>("IsSafetyArea")
        .Method<&P::Reachable>("Reachable")
        .Method<[](P& self, Vector3 b, Vector3 e) { return self.GetLineWalkPos(b, e); }>("GetLineWalkPos")
        .Method<&P::GetLineWalkPos>("GetLineWalkPos")
        .Method<&P::IsSamePoint>("IsSamePoint")
        .Method<&P::isSameHigh>("isSameHigh")
        .Method<&P::IsNavMeshLinkPos2>("IsNavMeshLinkPos2")
        .Method<&P::IsNavMeshLinkPos>("IsNavMeshLinkPos")
        .Method<&P::TryGetOffLinkPos>("TryGetOffLinkPos")
        .Method<&P::GetNavMeshLinkPoints>("GetNavMeshLinkPoints")
        .Method<&P::GetOnNavmeshPosByXZ>("GetOnNavmeshPosByXZ")
        .Method<&P::CalculatePath>("CalculatePath")
        .Method<&P::GetFullPath>("GetFullPath")
        .Method<&P::RemovePath>("RemovePath")
        .Method<[](P& self, Vector3 born) { return self.ScanMap(born); }>("ScanMap")
        .Method<&P::ScanMap>("ScanMap")
        .Method<[](P& self, float rx, float rz, Vector3& pos) { return self.RayGroundTopDown(rx, rz, pos); }>(
            "RayGroundTopDown")
        .Method<[](P& self, Vector3 top, Vector3& pos) { return self.RayGroundTopDown(top, pos); }>("RayGroundTopDown")
        .Method<&P::RayGround>("RayGround");
    // `From` is not registered here; scripts get a component's record as text through ToJson.
    types.Class<NavMeshLinkJson>("MMO.Game.PathFinder.NavMeshLinkJson")
        .Constructor<>()
        .Field<&NavMeshLinkJson::startPoint>("startPoint")
        .Field<&NavMeshLinkJson::endPoint>("endPoint")
        .Field<&NavMeshLinkJson::width>("width")
        .Field<&NavMeshLinkJson::cost>("cost")
        .Field<&NavMeshLinkJson::area>("area")
        .Field<&NavMeshLinkJson::agentTypeID>("agentTypeID")
        .Field<&NavMeshLinkJson::bidirectional>("bidirectional")
        .Field<&NavMeshLinkJson::positon>("positon")
        .Field<&NavMeshLinkJson::rotation>("rotation")
        .Function<&NavMeshLinkJson::ToJson>("ToJson");
}

}  // namespace MMO::Game::PathFinder
