#pragma once

#include "engine/assets/RegisterAssetsTypes.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "launcher/AssetList.h"
#include "resources/ResTest.h"

namespace VeskTest {

/// Resource tests with the drawing classes and the asset list described, so that packed
/// templates, shaders and atlases load as they do in the game.
struct WorldLoadTest : ResTest {
    WorldLoadTest() {
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Tessel::RegisterAssetsTypes(types);
        Tessel::RegisterRenderTypes(types);
        Tessel::RegisterCanvasTypes(types);
        if (!types.Find("Vesk.Plugins.Components.AssetList")) Vesk::Plugins::Components::DescribeAssetList(types);
    }

    /// A bundle of the given files in the packaged root.
    void PackFiles(const std::string& path, std::vector<VeskPack::SourceFile> files) {
        const auto packed = VeskPack::PackBundle(path, std::move(files));
        scratch.Write("pkg/" + path, std::string(packed.bytes.begin(), packed.bytes.end()));
    }
    static VeskPack::SourceFile File(const std::string& name, const std::string& text) {
        return {name, Tessel::ToBytes(text)};
    }
    /// A template `name` whose asset list names these assets of its bundle ("" for an empty entry).
    static VeskPack::SourceFile ListTemplate(const std::string& name, const std::vector<std::string>& assets) {
        std::string list;
        for (const auto& a : assets)
            list += (list.empty() ? "" : ",") + (a.empty() ? "null" : "{\"asset\":\"" + a + "\"}");
        return File(
            name + ".template.json",
            "{\"components\":[{\"type\":\"Vesk.Plugins.Components.AssetList\",\"fields\":{\"list\":[" + list + "]}}]}");
    }
};

}  // namespace VeskTest
