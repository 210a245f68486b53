#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/LuaStack.h"

namespace Tessel {

class NavMeshData;
class TypeRegistry;

/// The answer of a nearest-point query or a navigation ray cast.
struct NavMeshHit {
    Vector3 position;
    float distance = 0;
    std::int32_t mask = 0;  // the area bit of the polygon found
    bool hit = false;
};

enum class NavMeshPathStatus : std::int32_t { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

/// The corners of a path, from its start to its end (or as near as it comes). Reused from one
/// calculation to the next.
class NavMeshPath {
public:
    const std::vector<Vector3>& corners() const { return _corners; }
    NavMeshPathStatus status() const { return _status; }
    void ClearCorners() {
        _corners.clear();
        _status = NavMeshPathStatus::PathInvalid;
    }

    // For the navigation system.
    std::vector<Vector3>& mutableCorners() { return _corners; }
    void set_status(NavMeshPathStatus s) { _status = s; }

private:
    std::vector<Vector3> _corners;
    NavMeshPathStatus _status = NavMeshPathStatus::PathInvalid;
};

/// A jump, ladder or gap that a path may take between two points of the mesh. Points are in the
/// link's own space, placed by the position and rotation it is added with. A link counts its length
/// at its area's cost: `costModifier` and `agentTypeID` are kept for those who read them back, since
/// there is one kind of agent and one cost an area.
struct NavMeshLinkData {
    Vector3 startPosition, endPosition;
    float width = 0;  // ends within half of it (at least half a metre) meet the mesh
    float costModifier = -1;
    bool bidirectional = true;
    std::int32_t area = 0;
    std::int32_t agentTypeID = 0;
};

/// Handles of what was added. A handle stays valid until its removal; removing twice is harmless.
struct NavMeshDataInstance {
    std::int32_t id = 0;
    bool valid() const;
    void Remove() const;
};
struct NavMeshLinkInstance {
    std::int32_t id = 0;
    bool valid() const;
    void Remove() const;
};

template <>
inline constexpr bool IsValueClass<NavMeshHit> = true;
template <>
inline constexpr bool IsValueClass<NavMeshDataInstance> = true;
template <>
inline constexpr bool IsValueClass<NavMeshLinkInstance> = true;
template <>
inline constexpr bool IsValueClass<NavMeshLinkData> = true;

/// The navigation system: baked data placed in the world, links between its points and carving
/// obstacles. An area mask holds the bit (1 << area) of every area a query may use; -1 takes all.
/// Every query first brings moved, switched or re-shaped obstacles up to date, so it sees the
/// world as it is at the call. Main thread only.
struct NavMesh {
    static constexpr std::int32_t AllAreas = -1;

    /// Adds the data at its own placement, or at the one given; raises DataError when it names its
    /// areas differently from the system (see areaNames).
    static NavMeshDataInstance AddNavMeshData(NavMeshData* data);
    static NavMeshDataInstance AddNavMeshData(NavMeshData* data, Vector3 position, Quaternion rotation);
    static void RemoveNavMeshData(NavMeshDataInstance instance);

    /// Links of any length; a link takes effect where both its ends lie on one added data.
    static NavMeshLinkInstance AddLink(const NavMeshLinkData& link);
    static NavMeshLinkInstance AddLink(const NavMeshLinkData& link, Vector3 position, Quaternion rotation);
    static void RemoveLink(NavMeshLinkInstance instance);

    /// The nearest point of the mesh within `maxDistance` of `sourcePosition` in the areas of the mask.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, std::int32_t areaMask);
    /// A path between two points near the mesh: true with a complete or partial path, false when
    /// either end is off the mesh (the path is then invalid and empty).
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, std::int32_t areaMask, NavMeshPath& path);
    /// Walks the mesh's surface in a straight line: true when something blocks the way before the
    /// target, with the hit where it stops; false with the hit at the target.
    static bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, std::int32_t areaMask);

    /// The area names by index, at most 16; "Walkable", "Not Walkable" and "Jump" to begin with.
    /// Data added later must agree with them where both name an area.
    static const std::vector<std::string>& areaNames();
    static void SetAreaNames(std::vector<std::string> names);
    /// The index of the named area, or -1.
    static std::int32_t GetAreaFromName(const std::string& name);
};

void DescribeNavMesh(TypeRegistry& types);

}  // namespace Tessel
