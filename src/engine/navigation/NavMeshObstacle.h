#pragma once

#include <cstdint>

#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {

class TypeRegistry;

enum class NavMeshObstacleShape : std::int32_t { Capsule = 0, Box = 1 };

/// Cuts a hole of its shape, widened by the agent's radius, out of the navigation mesh wherever
/// it stands, for as long as it is carving and its object active. A box turns with its object about
/// the vertical; a capsule stands upright. Any size carves: a large shape is cut in pieces.
/// With `carveOnlyStationary` a moving obstacle leaves the mesh whole until it has stood still for
/// `carvingTimeToStationary` seconds; a move shorter than `carvingMoveThreshold` counts as none.
/// Main thread only.
class NavMeshObstacle : public Component {
public:
    NavMeshObstacleShape shape() const { return _shape; }
    void set_shape(NavMeshObstacleShape s) { _shape = s, ++_version; }
    /// In the object's own space, scaled by it.
    Vector3 center() const { return _center; }
    void set_center(Vector3 c) { _center = c, ++_version; }
    /// The box's size.
    Vector3 size() const { return _size; }
    void set_size(Vector3 s) { _size = s, ++_version; }
    /// The capsule's radius and height.
    float radius() const { return _radius; }
    void set_radius(float r) { _radius = r, ++_version; }
    float height() const { return _height; }
    void set_height(float h) { _height = h, ++_version; }

    bool carving() const { return _carving; }
    void set_carving(bool c) { _carving = c; }
    bool carveOnlyStationary() const { return _carveOnlyStationary; }
    void set_carveOnlyStationary(bool c) { _carveOnlyStationary = c; }
    float carvingMoveThreshold() const { return _carvingMoveThreshold; }
    void set_carvingMoveThreshold(float t) { _carvingMoveThreshold = t; }
    float carvingTimeToStationary() const { return _carvingTimeToStationary; }
    void set_carvingTimeToStationary(float t) { _carvingTimeToStationary = t; }

    /// Counts every change of shape, for the navigation system.
    std::uint32_t version() const { return _version; }

    void Awake() override;

protected:
    void OnDestroyObject() override;

private:
    friend void DescribeNavMeshObstacle(TypeRegistry& types);
    NavMeshObstacleShape _shape = NavMeshObstacleShape::Capsule;
    Vector3 _center, _size{1, 1, 1};
    float _radius = 0.5f, _height = 2;
    bool _carving = false, _carveOnlyStationary = true;
    float _carvingMoveThreshold = 0.1f, _carvingTimeToStationary = 0.5f;
    std::uint32_t _version = 0;
};

void DescribeNavMeshObstacle(TypeRegistry& types);

}  // namespace Tessel
