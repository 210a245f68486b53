#include "engine/assets/Assets.h"

#include <vector>

#include "engine/assets/AssetWorker.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

namespace {

struct Tracked {
    Ref<Object> asset;
    Ref<Bundle> from;
    std::size_t index = 0;  // where the bundle holds it: a sweep asks each asset's bundle once, not each slot
};

std::vector<Tracked>& Made() {
    static std::vector<Tracked> made;
    return made;
}

void Prune() {
    std::erase_if(Made(), [](const Tracked& t) { return !t.asset; });
}

/// Whether something holds the root of a template or one of the root's components: references that
/// expect a scene object get those in place of the template. The tree's own references to its root
/// count too, which errs on the side of keeping.
bool RootHeld(const Object* asset) {
    const auto* tree = dynamic_cast<const Template*>(asset);
    const SceneObject* root = tree ? tree->root() : nullptr;
    if (!root) return false;
    if (root->shell()->refs > 1) return true;
    for (const Component* c : root->components())
        if (c->shell()->refs > 1) return true;
    return false;
}

void SweepUnused() {
    Prune();
    // Gather first: destroying one asset may drop references that others hold.
    for (bool again = true; again;) {
        again = false;
        std::vector<Object*> unused;
        for (const Tracked& t : Made()) {
            Object* asset = t.asset.Get();
            if (!asset) continue;
            std::uint32_t own = 2;  // the object's own count and this list's Ref
            if (Bundle* b = t.from.Get(); b && b->HoldsAssetAt(t.index, asset)) ++own;
            if (asset->shell()->refs <= own && !RootHeld(asset)) unused.push_back(asset);
        }
        for (Object* asset : unused) {
            Object::DestroyImmediate(asset);
            again = true;
        }
        Prune();
    }
}

}  // namespace

void Assets::UnloadAsset(Object* asset) {
    if (!asset) return;
    if (dynamic_cast<SceneObject*>(asset) || dynamic_cast<Component*>(asset) || dynamic_cast<Bundle*>(asset))
        throw ArgumentError("only assets can be unloaded, not " + asset->GetClass().fullName() + " " + asset->name());
    Object::DestroyImmediate(asset);
}

std::shared_ptr<AsyncOperation> Assets::UnloadUnusedAssets() {
    auto operation = std::make_shared<AsyncOperation>();
    AssetWorker::Instance().Submit([] { return std::string(); },
                                   [operation](const std::string&) {
                                       SweepUnused();
                                       operation->Complete();
                                   });
    return operation;
}

std::size_t Assets::LoadedCount() {
    Prune();
    return Made().size();
}

void Assets::Track(Object* asset, Bundle* from, std::size_t index) {
    Made().push_back({asset, from, index});
}

BuiltinResources& BuiltinResources::Instance() {
    static BuiltinResources resources;
    return resources;
}

void BuiltinResources::Add(const std::string& path, Object* resource) {
    _resources[path] = resource;
}

Object* BuiltinResources::Load(const std::string& path) const {
    auto it = _resources.find(path);
    return it == _resources.end() ? nullptr : it->second.Get();
}

std::shared_ptr<AssetRequest> BuiltinResources::LoadAsync(const std::string& path) const {
    auto request = std::make_shared<AssetRequest>();
    Ref<Object> found = Load(path);
    AssetWorker::Instance().Submit([] { return std::string(); },
                                   [request, found](const std::string&) {
                                       std::vector<Object*> assets;
                                       if (found) assets.push_back(found.Get());
                                       request->Finish(std::move(assets));
                                   });
    return request;
}

void DescribeAssets(TypeRegistry& types) {
    struct AssetsTag {};
    types.Class<AssetsTag>("Tessel.Assets")
        .Function<&Assets::UnloadAsset>("UnloadAsset")
        .Function<[] { (void)Assets::UnloadUnusedAssets(); }>("UnloadUnusedAssets")
        .Function<[](const std::string& path) { return BuiltinResources::Instance().Load(path); }>("LoadBuiltin");
}

}  // namespace Tessel
