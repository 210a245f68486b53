#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/navigation/NavMesh.h"
#include "world/pathfinding/NavMeshLinkFile.h"

namespace Tessel {
class NavMeshData;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::Game::PathFinder {

/// The four navigation areas of the game by name, and their indices in the navigation system,
/// looked up once on first use: the system's area names must be set by then. An index the system
/// does not know is -1.
struct AreaType {
    static inline const std::string Area_Walkable = "Walkable";
    static inline const std::string Area_Safe = "Safe";
    static inline const std::string Area_Not_Walkable = "Not Walkable";
    static inline const std::string Area_Flyable = "Flyable";

    static std::int32_t Area_Walkable_A();
    static std::int32_t Area_Safe_A();
    static std::int32_t Area_Not_Walkable_A();
    static std::int32_t Area_Flyable_A();
};

/// The answer to a path request: the draped points, whether they reach the goal, and the caller's
/// request number.
using OnPathVectorDelegate = Tessel::Delegate<void(std::vector<Tessel::Vector3>, bool, std::int32_t)>;

/// The game's one way into the navigation system. The map loader hands it the current map's
/// navigation data and link file and clears them when the map goes; scripts ask the rest: nearest
/// walkable points, walkable and safe tests, reachability, paths draped over the ground, ground
/// picking, the server's integer centimetres, and an export of a map's walkable and safe cells.
/// Without data every query gives a fixed answer. One path object serves every calculation, so
/// `Reachable` and `CalculatePath` replace each other's corners. Main thread only; everything
/// answers before it returns.
class PathFinder : public std::enable_shared_from_this<PathFinder> {
public:
    /// Made on first use and kept for the whole run.
    static const std::shared_ptr<PathFinder>& Instance();

    // Tunables, which scripts may set. Lengths in metres.
    static inline float CheckHighDis = 2.0f;    // sampling step of path draping; above 0
    static inline float HighSameIgnore = 0.1f;  // height differences below it count as none
    static inline float SamePointDis = 1.0f;    // nearer than it, a point is a link's end
    static std::int32_t& GroundAreaMask();      // every ground query's areas
    static std::int32_t& SafeAreaMask();        // the safe-area test's areas
    static constexpr float onNavDis = 1.4142f;  // default radius of nearest-point queries

    // Navigation data, from the map loader.
    /// Adds the data at its own placement; null is ignored. A handle added before is forgotten,
    /// not removed: clear first.
    void SetGraphData(Tessel::NavMeshData* data);
    /// Adds every link of a link file; links of several calls add up. A file that ends early or a
    /// record that is not JSON raises DataError, the links before it staying added.
    void AddNavMeshLink(Tessel::ByteSpan bytes);
    /// Removes the data and every link. The placement and bounds keep their last values.
    void ClearGraphData();

    bool inited() const { return _inited; }
    Tessel::Matrix4x4 LocalToWorld() const;
    Tessel::Vector3 NavMeshCenter() const;
    /// The last data's box, even once cleared.
    Tessel::Bounds NavBounds() const { return _navBounds; }
    Tessel::Vector3 Size() const;

    // The server places things in unsigned centimetres: x and z from the low corner of the
    // navigation bounds, y raised by 100 m.
    std::int32_t Server_Width() const;
    std::int32_t Server_Height() const;
    std::int32_t Server_CenterX() const;
    std::int32_t Server_CenterY() const;
    std::int32_t Server_CenterZ() const;
    Tessel::Vector3 Server_Center() const;
    float ChangeScenePosXFromServer(std::uint32_t posx) const;
    float ChangeScenePosZFromServer(std::uint32_t posz) const;
    static float ChangeScenePosYFromServer(std::uint32_t posy);
    static std::uint32_t ChangeScenePosYToServer(float posy);

    // Queries. `result`, `destPos` and `pos` are always written.
    bool GetNearestPos(Tessel::Vector3 point, Tessel::Vector3& result, float maxDis = onNavDis) const;
    bool GetNearestPos(Tessel::Vector3 point, Tessel::Vector3& result, std::int32_t areaMask,
                       float maxDis = onNavDis) const;
    bool IsWalkable(Tessel::Vector3 point, float ignoreDis = 0.00001f) const;
    bool IsSafetyArea(Tessel::Vector3 point, float ignoreDis = 0.00001f) const;
    /// Whether a complete path joins the points.
    bool Reachable(Tessel::Vector3 beginPoint, Tessel::Vector3 endPoint);
    /// How far a straight walk from `begin` toward `end` gets. `depth` is kept for callers; it does nothing.
    Tessel::Vector3 GetLineWalkPos(Tessel::Vector3 begin, Tessel::Vector3 end, bool depth = true) const;
    bool IsSamePoint(Tessel::Vector3 point1, Tessel::Vector3 point2) const;
    bool isSameHigh(Tessel::Vector3 point1, Tessel::Vector3 point2) const;
    /// Whether `pos` is a link's start, or either end of a link both ways; `destPos` is the other end.
    bool IsNavMeshLinkPos2(Tessel::Vector3 pos, Tessel::Vector3& destPos) const;
    bool IsNavMeshLinkPos(Tessel::Vector3 pos) const;
    Tessel::Vector3 TryGetOffLinkPos(Tessel::Vector3 hitPoint) const;
    /// Each link's world start, then its world end, in the order added.
    std::vector<Tessel::Vector3> GetNavMeshLinkPoints() const;
    /// The mesh point under `originPos`: down onto the walkable layer's colliders, then onto the mesh.
    bool GetOnNavmeshPosByXZ(Tessel::Vector3 originPos, Tessel::Vector3& result) const;

    /// Answers through `pathCallBack` before it returns, at most once; a path that cannot be
    /// calculated between two projected ends gets no answer.
    void CalculatePath(Tessel::Vector3 begin, Tessel::Vector3 end, const OnPathVectorDelegate& pathCallBack,
                       std::int32_t index);
    /// The corners with the ground's rises and falls filled in every `CheckHighDis` metres; a
    /// segment that ends at a link's end is left straight. A sample that projects nowhere is kept
    /// as it is. Null for null.
    std::optional<std::vector<Tessel::Vector3>> GetFullPath(
        const std::optional<std::vector<Tessel::Vector3>>& path) const;
    void RemovePath(std::int32_t index) const;

    /// The walkable and safe cells, every `pointDis` centimetres, that are reachable from the birth
    /// point given in server units, as text: {[{x,h,z},...],[...]}. Null without data; raises
    /// ArgumentError for a `pointDis` below 1. A tool operation: a ray, a query and a path a cell.
    std::optional<std::string> ScanMap(Tessel::Vector3 bornServerPos, std::int32_t pointDis = 100);

    /// The walkable layer's colliders under a screen point (pixels from the lower left), along the
    /// main camera's ray through it, however far; with no camera or no hit, (0, 0, 0) and false.
    bool RayGround(Tessel::Vector3 point, Tessel::Vector3& pos) const;

    /// Straight down from the point of the map at these fractions of its size from its centre.
    bool RayGroundTopDown(float mapRatioX, float mapRatioZ, Tessel::Vector3& pos) const;
    /// Straight down from `top` onto the walkable layer's colliders; with no hit, `pos` is the
    /// nearest mesh point (or what that query writes) and the answer false.
    bool RayGroundTopDown(Tessel::Vector3 top, Tessel::Vector3& pos) const;

    PathFinder();

private:
    bool HasData() const { return _navMeshDataInstance.valid(); }
    Tessel::Vector3 WorldStart(std::size_t i) const;
    Tessel::Vector3 WorldEnd(std::size_t i) const;

    bool _inited = false;
    Tessel::NavMeshDataInstance _navMeshDataInstance;
    std::vector<Tessel::NavMeshLinkInstance> _navMeshLinkInstanceList;
    std::vector<Tessel::NavMeshLinkData> _navMeshLinkDataList;
    std::vector<Tessel::Matrix4x4> _navMeshLinkLocalToWorldList;
    Tessel::NavMeshPath _path;
    Tessel::Matrix4x4 _localToWorld;
    Tessel::Vector3 _navMeshCenter;
    Tessel::Bounds _navBounds;
    Tessel::Vector3 _size;
};

void DescribePathFinder(Tessel::TypeRegistry& types);

}  // namespace MMO::Game::PathFinder
