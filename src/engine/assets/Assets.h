#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/reflect/Object.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Routine.h"

namespace Tessel {

class AssetRequest;
class Bundle;

/// Engine-wide operations on loaded assets. Main thread only.
class Assets {
public:
    /// Destroys one asset now; a bundle that is still loaded makes it again when asked. Raises
    /// ArgumentError for scene objects, components and bundles, which are not assets.
    static void UnloadAsset(Object* asset);
    /// In the next frame, destroys every asset made by a bundle that nothing references any more:
    /// no Ref outside the bundle that made it (fields, scripts, requests), whether or not that
    /// bundle is still loaded. A template counts as referenced while its root or one of the root's
    /// components is. Built-in resources are never unloaded.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    /// How many assets made by bundles live now.
    static std::size_t LoadedCount();

    // For bundles: an asset they made, and which bundle holds it at which of its indices.
    static void Track(Object* asset, Bundle* from, std::size_t index = 0);
};

/// The engine's built-in resources by path ("Shaders/Default", no extension). A later folder adds
/// its own at start; they live as long as nobody destroys them. Main thread only.
class BuiltinResources {
public:
    static BuiltinResources& Instance();

    void Add(const std::string& path, Object* resource);
    /// The resource at the path, or null.
    Object* Load(const std::string& path) const;
    /// The same, handed over in the next frame.
    std::shared_ptr<AssetRequest> LoadAsync(const std::string& path) const;

private:
    BuiltinResources() = default;
    std::unordered_map<std::string, Ref<Object>> _resources;
};

/// Publishes the asset operations and the built-in resources.
void DescribeAssets(TypeRegistry& types);

}  // namespace Tessel
