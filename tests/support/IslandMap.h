#pragma once

#include <cstdint>

#include "engine/navigation/NavMeshBaker.h"

namespace VeskTest {

/// The navigation tests' map, as source triangles. The main island is 20 x 20 m at height 0, its
/// corner x, z < 5 a safe area, with a wall 3 m high along x = 10 from z = 0 to 17; north of it a
/// ramp climbs 2 m over z = 20..30 to a terrace. A second island lies 10 m east, x = 30..40,
/// z = 0..10; only a link joins them. The bounds are 40 x 3 x 35 m from the origin.
struct IslandMap {
    static constexpr std::uint8_t Walkable = 0, Safe = 3;

    Tessel::NavMeshBuildSource source;

    void Quad(Tessel::Vector3 a, Tessel::Vector3 b, Tessel::Vector3 c, Tessel::Vector3 d, std::uint8_t area) {
        auto base = static_cast<std::int32_t>(source.vertices.size());
        source.vertices.insert(source.vertices.end(), {a, b, c, d});
        source.indices.insert(source.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        source.areas.insert(source.areas.end(), {area, area});
    }
    void Flat(float x0, float z0, float x1, float z1, float y, std::uint8_t area) {
        Quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, area);
    }
    /// A box: its top is walkable, its sides are walls.
    void Block(Tessel::Vector3 lo, Tessel::Vector3 hi) {
        Flat(lo.x, lo.z, hi.x, hi.z, hi.y, Walkable);
        Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, Walkable);
        Quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, Walkable);
        Quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, Walkable);
        Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, Walkable);
    }

    IslandMap() {
        Flat(0, 0, 5, 5, 0, Safe);
        Flat(5, 0, 20, 5, 0, Walkable);
        Flat(0, 5, 20, 20, 0, Walkable);
        Block({9.8f, 0, 0}, {10.2f, 3, 17});
        Quad({0, 0, 20}, {20, 0, 20}, {20, 2, 30}, {0, 2, 30}, Walkable);
        Flat(0, 30, 20, 35, 2, Walkable);
        Flat(30, 0, 40, 10, 0, Walkable);
    }
};

}  // namespace VeskTest
