// map.leak: the engine objects that stay alive after 100 map changes that did not before them,
// going to and fro between two packed maps with navigation data, links and minimap data, the town
// kept in the cache slot on half the changes, with an obstacle added on every visit. Any object a
// change leaves behind (a scene, a bundle, a scene object, an obstacle, an asset) is counted.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/RegisterBaseTypes.h"
#include "base/TimeHelper.h"
#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/RegisterAssetsTypes.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/foundation/Binary.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBaker.h"
#include "engine/navigation/RegisterNavigationTypes.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "pack/BundleWriter.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "platform/RegisterPlatformTypes.h"
#include "resources/ResManager.h"
#include "support/Figures.h"
#include "world/RegisterWorldTypes.h"
#include "world/map/MapItem.h"
#include "world/map/MinimapJson.h"
#include "world/pathfinding/NavMeshLinkFile.h"

using namespace Vesk::VeskEngine::Game;
namespace fs = std::filesystem;

namespace {

fs::path root;

void Write(const std::string& path, const std::string& file, const Tessel::Bytes& content) {
    const auto packed = VeskPack::PackBundle(path + ".ab", {{file, content}});
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / (path + ".ab"), std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.bytes.data()), static_cast<std::streamsize>(packed.bytes.size()));
}

void PackMaps() {
    for (const std::string name : {"Town", "Cave"}) {
        Write("Maps/" + name, name + ".scene.json", Tessel::ToBytes(R"({"roots": [{"name": "Ground"},
            {"name": "Obstacles", "children": [{"name": "gate", "components": [{"type": "Tessel.NavMeshObstacle",
              "fields": {"shape": 1, "carving": true}}]}]}]})"));
        Tessel::NavMeshBuildSource ground;
        ground.vertices = {{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}};
        ground.indices = {0, 2, 1, 0, 3, 2};
        ground.areas = {0, 0};
        Tessel::NavMeshBuildSettings settings;
        settings.cellSize = 0.5f;
        settings.tileSize = 32;
        settings.areaNames = {"Walkable"};
        Write("Maps/" + name + "Nav", name + "Nav.navmesh", Tessel::BakeNavMesh(ground, settings));
        MMO::Game::PathFinder::NavMeshLinkJson link;
        link.startPoint = {1, 0, 1};
        link.endPoint = {30, 0, 30};
        link.width = 1;
        link.rotation = Tessel::Quaternion::identity();
        Write("Maps/" + name + "Link", name + "Link.bytes",
              MMO::Game::PathFinder::WriteNavMeshLinks(std::vector{link}));
        MinimapJson minimap;
        minimap.fov = 60;
        Write("Maps/" + name + "Mini", name + "Mini.bytes", WriteMinimapFile(minimap));
    }
}

void Frame() {
    Tessel::FrameLoop::Instance().RunFrame();
    Vesk::VeskEngine::Base::ResManager::Instance().Update();
    Vesk::VeskEngine::Base::TimeHelper::Update();
}

/// Changes to the map and waits for it; false when it did not come within a second of frames.
/// The obstacle of the last visit is taken away first, as scripts do before leaving a map that
/// may stay loaded in the cache slot.
bool Change(MapItem& map, const std::string& name, bool cacheTown, int visit) {
    if (map.HasObstacle("crate" + std::to_string(visit - 1))) map.RemoveObstacle("crate" + std::to_string(visit - 1));
    auto md = std::make_shared<MapData>();
    md->MapPath = "Maps/" + name;
    md->NavMeshPath = "Maps/" + name + "Nav";
    md->NavMeshLinkPath = "Maps/" + name + "Link";
    md->MinimapPath = "Maps/" + name + "Mini";
    md->AfterLoadActive = true;
    if (cacheTown) md->CachePath = "Maps/Town";
    bool ready = false;
    md->CallBack = MapData::Action::FromLambda([&ready] { ready = true; });
    map.StartLoad(md);
    for (int frame = 0; frame < 30 && !ready; ++frame) Frame();
    if (!ready || !map.Done()) return false;
    map.AddBosObstacle("crate" + std::to_string(visit), {10, 0, 10}, {1, 1, 1});
    Frame();
    return true;
}

double LiveObjectsGained() {
    auto map = std::make_shared<MapItem>();
    const char* maps[] = {"Town", "Cave"};
    int visit = 0;
    auto changes = [&](int count) {
        for (int i = 0; i < count; ++i, ++visit)
            if (!Change(*map, maps[visit % 2], visit % 4 < 2, visit)) return false;
        for (int i = 0; i < 5; ++i) Frame();
        Tessel::Object::FlushDestroyed();
        return true;
    };
    if (!changes(10)) return 1e9;  // the first visits fill the caches
    const auto before = static_cast<double>(Tessel::Object::LiveCount());
    if (!changes(100)) return 1e9;
    return static_cast<double>(Tessel::Object::LiveCount()) - before;
}

}  // namespace

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    const fs::path dir = fs::temp_directory_path() / ("vesk-bench-map-" + std::to_string(::getpid()));
    root = dir / "pkg";
    fs::create_directories(root);
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(dir.string());
    Vesk::Plugins::PlatformPaths::SetStreamingAssetsPath(root.string());
    Tessel::BundleCache::Instance().SetDirectory(dir / "Cache");
    auto& types = Tessel::TypeRegistry::Instance();
    Tessel::RegisterSceneTypes(types);
    Tessel::RegisterAssetsTypes(types);
    Tessel::RegisterRenderTypes(types);
    Tessel::RegisterNavigationTypes(types);
    Tessel::RegisterPhysicsTypes(types);
    Tessel::RegisterCanvasTypes(types);
    Tessel::RegisterAnimationTypes(types);
    Vesk::Plugins::RegisterPlatformTypes(types);
    Vesk::VeskEngine::Base::RegisterBaseTypes(types);
    RegisterWorldTypes(types);
    Tessel::NavMesh::SetAreaNames({"Walkable"});
    Tessel::Clock::Instance().SetFixedStep(true);
    PackMaps();
    VeskBench::Figure("map.leak", 0, LiveObjectsGained);
    const int status = VeskBench::Main(argc, argv);
    fs::remove_all(dir);
    return status;
}
