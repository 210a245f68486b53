/*
 * Turns each navigation source among a bundle's files into a baked navigation mesh. BakeNavMeshes
 * picks the sources by suffix and hands each to Bake with the complete file list, because a source
 * only names its model and the model may need further files of the list. Bake checks the JSON,
 * fills the baker's settings, collects the model's triangles through ModelTriangles and returns
 * one new file. The sources leave the list only after the last bake, and the models stay in it.
 */
#include "pack/NavMeshImport.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/navigation/NavMeshBaker.h"
#include "pack/ModelImport.h"

namespace VeskPack {

namespace {

constexpr std::string_view Suffix = ".navmesh.json";

// The strict size comparison refuses a bare ".navmesh.json", which would give a result without a
// name, and keeps the subtraction from wrapping on shorter paths.
bool IsSource(const std::string& path) {
    return path.size() > Suffix.size() && path.compare(path.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

SourceFile Bake(const SourceFile& source, const std::vector<SourceFile>& files) {
    auto fail = [&source](const std::string& reason) { return SourceError(source.path, reason); };
    // With exceptions turned off, malformed text gives a discarded value, so it ends in the same
    // SourceError as a document that is no object.
    const auto doc = nlohmann::json::parse(source.content.begin(), source.content.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw fail("a navigation source is a JSON object");
    // Unknown members are refused, so a misspelt "nodeArea" stops the run and is not silently
    // ignored.
    for (const auto& [key, value] : doc.items())
        if (key != "model" && key != "areas" && key != "nodeAreas" && key != "settings")
            throw fail("a navigation source has no member " + key);
    if (!doc.contains("model") || !doc["model"].is_string()) throw fail("a navigation source names its model");
    const auto slash = source.path.rfind('/');
    // The folder keeps its slash: "maps/Town.navmesh.json" naming "TownGround.gltf" looks for
    // "maps/TownGround.gltf". The result is compared as text, so it must match a listed path
    // exactly.
    const std::string folder = slash == std::string::npos ? "" : source.path.substr(0, slash + 1);
    const std::string modelPath = folder + doc["model"].get<std::string>();
    auto model = std::find_if(files.begin(), files.end(), [&](const SourceFile& f) { return f.path == modelPath; });
    if (model == files.end()) throw fail("names the model " + modelPath + ", which the bundle lacks");

    Tessel::NavMeshBuildSettings settings;
    try {
        // Area names are read before nodeAreas, which looks its names up in them; without "areas"
        // the lookup uses the default names.
        if (doc.contains("areas")) settings.areaNames = doc["areas"].get<std::vector<std::string>>();
        std::map<std::string, std::uint8_t> nodeAreas;
        if (doc.contains("nodeAreas"))
            for (const auto& [node, area] : doc["nodeAreas"].items()) {
                const auto at =
                    std::find(settings.areaNames.begin(), settings.areaNames.end(), area.get<std::string>());
                if (at == settings.areaNames.end()) throw fail("gives " + node + " an area it does not name");
                // An area's number is its position in the list: in "Walkable", "Not Walkable",
                // "Jump", "Safe", the name "Safe" becomes 3.
                nodeAreas[node] = static_cast<std::uint8_t>(at - settings.areaNames.begin());
            }
        if (doc.contains("settings")) {
            // Pairs each JSON name with the field it fills, so a new float setting needs one row
            // here. The integer tileSize is handled apart in the loop below.
            const std::pair<const char*, float*> floats[] = {
                {"agentRadius", &settings.agentRadius},
                {"agentHeight", &settings.agentHeight},
                {"agentClimb", &settings.agentClimb},
                {"agentSlope", &settings.agentSlope},
                {"cellSize", &settings.cellSize},
                {"cellHeight", &settings.cellHeight},
                {"maxEdgeLength", &settings.maxEdgeLength},
                {"maxSimplificationError", &settings.maxSimplificationError},
                {"minRegionArea", &settings.minRegionArea}};
            for (const auto& [key, value] : doc["settings"].items()) {
                auto f =
                    std::find_if(std::begin(floats), std::end(floats), [&](const auto& p) { return key == p.first; });
                if (f != std::end(floats))
                    *f->second = value.get<float>();
                else if (key == "tileSize")
                    settings.tileSize = value.get<std::int32_t>();
                else
                    throw fail("has no setting " + key);
            }
        }
        const Tessel::NavMeshBuildSource ground = ModelTriangles(*model, files, nodeAreas);
        // Only the suffix is exchanged: "maps/Town.navmesh.json" becomes "maps/Town.navmesh".
        return {source.path.substr(0, source.path.size() - Suffix.size()) + ".navmesh",
                Tessel::BakeNavMesh(ground, settings)};
    } catch (const nlohmann::json::exception& e) {
        // The typed reads above throw on a value of the wrong kind, such as a text for
        // "agentRadius"; this turns that into an error naming the source.
        throw fail(std::string("a navigation source that is not well formed: ") + e.what());
    } catch (const Tessel::Error& e) {  // bad settings, or a bake that failed part-way
        throw fail(std::string("cannot be baked: ") + e.what());
    }
}

}  // namespace

std::vector<SourceFile> BakeNavMeshes(std::vector<SourceFile> files) {
    std::vector<SourceFile> baked;
    for (const SourceFile& f : files)
        if (IsSource(f.path)) baked.push_back(Bake(f, files));
    if (baked.empty()) return files;
    // Sources are erased only now, since the loop above iterates over this list and each bake
    // searches it.
    std::erase_if(files, [](const SourceFile& f) { return IsSource(f.path); });
    std::move(baked.begin(), baked.end(), std::back_inserter(files));
    return files;
}

}  // namespace VeskPack
