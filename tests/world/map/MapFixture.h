#pragma once

#include <string>
#include <vector>

#include "base/LayerType.h"
#include "base/RegisterBaseTypes.h"
#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBaker.h"
#include "engine/navigation/RegisterNavigationTypes.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "platform/RegisterPlatformTypes.h"
#include "support/IslandMap.h"
#include "world/RegisterWorldTypes.h"
#include "world/load/WorldLoadTest.h"
#include "world/map/MinimapJson.h"
#include "world/pathfinding/NavMeshLinkFile.h"

namespace VeskTest {

/// Maps packed as the game ships them: a scene bundle per map ("Maps/Town" holds the scene Town)
/// and its companions, the navigation data of the island map, a link file with one link over its
/// gap and minimap camera data looking straight down at the island.
struct MapFixture : WorldLoadTest {
    static inline const std::vector<std::string> AreaNames{"Walkable", "Not Walkable", "Jump", "Safe", "Flyable"};

    MapFixture() {
        Tessel::NavMesh::SetAreaNames(AreaNames);
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterNavigationTypes(types);
        Tessel::RegisterPhysicsTypes(types);
        Tessel::RegisterAnimationTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Game::RegisterWorldTypes(types);
    }

    /// A scene bundle `Maps/<name>` whose scene has a root "<name>Ground" and, when asked, an
    /// "Obstacles" root with a carving gate north of the wall (the only way round it) and two rocks
    /// of one name.
    void PackScene(const std::string& name, bool obstacles = false) {
        std::string roots = R"({"name": ")" + name + R"(Ground"})";
        if (obstacles)
            roots += R"(, {"name": "Obstacles", "children": [
                {"name": "gate", "position": [10, 1, 26], "components": [{"type": "Tessel.NavMeshObstacle",
                  "fields": {"shape": 1, "size": [2, 4, 20], "carving": true, "carvingTimeToStationary": 0}}]},
                {"name": "rock", "position": [1, 0, 1]},
                {"name": "rock", "position": [2, 0, 2]}]})";
        PackFiles("Maps/" + name + ".ab", {File(name + ".scene.json", R"({"roots": [)" + roots + "]}")});
    }

    void PackNavigation(const std::string& path = "Maps/TownNav") {
        IslandMap map;
        Tessel::NavMeshBuildSettings settings;
        settings.cellSize = 0.25f;
        settings.tileSize = 64;
        settings.areaNames = AreaNames;
        PackBytes(path, ".navmesh", Tessel::BakeNavMesh(map.source, settings));
    }

    static Tessel::Bytes LinkFile() {
        MMO::Game::PathFinder::NavMeshLinkJson link;
        link.startPoint = {0, 0, -6};
        link.endPoint = {0, 0, 6};
        link.width = 1;
        link.bidirectional = true;
        link.positon = {25, 0, 5};
        link.rotation = Tessel::Quaternion::Euler(0, 90, 0);
        return MMO::Game::PathFinder::WriteNavMeshLinks(std::vector{link});
    }

    /// A camera 60 m above the island's middle, looking down, 60 degrees high, square.
    static Vesk::VeskEngine::Game::MinimapJson Minimap() {
        Vesk::VeskEngine::Game::MinimapJson data;
        const auto place = Tessel::Matrix4x4::TRS({20, 60, 17.5f}, Tessel::Quaternion::Euler(90, 0, 0), {1, 1, 1});
        // View space looks down -z; a camera looks along its own +z.
        Tessel::Matrix4x4 flip;
        flip.Set(2, 2, -1);
        data.cameraToWorld = place * flip;
        data.worldToCamera = data.cameraToWorld.inverse();
        data.projection = Tessel::Matrix4x4::Perspective(60, 1, 0.3f, 1000);
        data.fov = 60;
        return data;
    }

    /// One asset of raw bytes in its own bundle, named after the bundle.
    void PackBytes(const std::string& path, const std::string& extension, const Tessel::Bytes& bytes) {
        const std::string stem = path.substr(path.rfind('/') + 1);
        const auto packed = VeskPack::PackBundle(path + ".ab", {{stem + extension, bytes}});
        scratch.Write("pkg/" + path + ".ab", std::string(packed.bytes.begin(), packed.bytes.end()));
    }

    /// The whole town: scene with obstacles, navigation, links and minimap.
    void PackTown() {
        PackScene("Town", true);
        PackNavigation();
        PackBytes("Maps/TownLink", ".bytes", LinkFile());
        PackBytes("Maps/TownMini", ".bytes", Vesk::VeskEngine::Game::WriteMinimapFile(Minimap()));
    }

    static Tessel::Scene* LoadedScene(const std::string& name) {
        Tessel::Scene* scene = Tessel::SceneManager::Instance().GetSceneByName(name);
        return scene && scene->isLoaded() ? scene : nullptr;
    }
    /// Whether the scene's first root is active.
    static bool Shown(const std::string& name) {
        Tessel::Scene* scene = LoadedScene(name);
        return scene && !scene->rootObjects().empty() && scene->rootObjects().front()->activeSelf();
    }
};

}  // namespace VeskTest
