// A map's link file from outside: the reader takes it link by link, or raises; the path finder
// places whatever links it reads on a small baked map, however odd their numbers, so that the
// links' tile rebuilds see them too, and lets them go again.
#include <cstdint>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBaker.h"
#include "engine/navigation/NavMeshData.h"
#include "world/pathfinding/NavMeshLinkFile.h"
#include "world/pathfinding/PathFinder.h"

namespace {

/// Two 10 m squares 2 m apart, baked once.
Tessel::NavMeshData* Map() {
    static Tessel::NavMeshData* data = [] {
        Tessel::NavMeshBuildSource source;
        for (float x0 : {0.0f, 12.0f}) {
            const auto base = static_cast<std::int32_t>(source.vertices.size());
            source.vertices.insert(source.vertices.end(), {{x0, 0, 0}, {x0 + 10, 0, 0}, {x0 + 10, 0, 10}, {x0, 0, 10}});
            source.indices.insert(source.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
            source.areas.insert(source.areas.end(), {0, 0});
        }
        Tessel::NavMeshBuildSettings settings;
        settings.cellSize = 0.5f;
        settings.tileSize = 32;
        return Tessel::NavMeshData::FromBytes(Tessel::BakeNavMesh(source, settings));
    }();
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        int links = 0;
        MMO::Game::PathFinder::ReadNavMeshLinks({data, size}, [&links](const auto&) { ++links; });
    } catch (const std::exception&) {
    }
    auto& finder = *MMO::Game::PathFinder::PathFinder::Instance();
    finder.SetGraphData(Map());
    try {
        finder.AddNavMeshLink({data, size});
    } catch (const std::exception&) {
    }
    finder.GetNavMeshLinkPoints();
    finder.Reachable({5, 0, 5}, {17, 0, 5});
    finder.ClearGraphData();
    return 0;
}
