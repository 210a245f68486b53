// A map's link file from outside: it reads link by link, or raises.
#include <cstdint>

#include "world/pathfinding/NavMeshLinkFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        int links = 0;
        MMO::Game::PathFinder::ReadNavMeshLinks({data, size}, [&links](const auto&) { ++links; });
    } catch (const std::exception&) {
    }
    return 0;
}
