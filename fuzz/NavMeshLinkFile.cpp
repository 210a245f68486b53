// A map's link file from outside: the reader takes it link by link, or raises; the path finder
// places whatever links it reads, however odd their numbers, and lets them go again.
#include <cstdint>

#include "world/pathfinding/NavMeshLinkFile.h"
#include "world/pathfinding/PathFinder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        int links = 0;
        MMO::Game::PathFinder::ReadNavMeshLinks({data, size}, [&links](const auto&) { ++links; });
    } catch (const std::exception&) {
    }
    auto& finder = *MMO::Game::PathFinder::PathFinder::Instance();
    try {
        finder.AddNavMeshLink({data, size});
    } catch (const std::exception&) {
    }
    finder.GetNavMeshLinkPoints();
    finder.ClearGraphData();
    return 0;
}
