#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetKind.h"
#include "engine/assets/BundleData.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"

namespace Tessel {

class Bundle;

/// An asynchronous bundle load: `bundle()` is the loaded bundle once done, or null when it failed,
/// and then `error()` says why.
class BundleRequest : public AsyncOperation {
public:
    Bundle* bundle() const;
    const std::string& error() const { return _error; }
    void Finish(Bundle* bundle, std::string error = {});

private:
    Ref<Bundle> _bundle;
    std::string _error;
};

/// An asynchronous asset load: the asset (or every asset) once done; null and empty when it failed.
class AssetRequest : public AsyncOperation {
public:
    Object* asset() const;
    std::vector<Object*> allAssets() const;
    void Finish(std::vector<Object*> assets);

private:
    std::vector<Ref<Object>> _assets;
};

/// A loaded bundle: named assets of registered kinds and scenes, read on demand from the archive.
/// Each asset is made once and handed out again while it lives; unloading the bundle keeps or
/// destroys what it made. Bad input never makes an object: the failure goes to the console as one
/// error line and the load gives null. Main thread only; reading and decoding for the asynchronous
/// loads run on the asset worker, and they end in the next frame on the fixed-step clock.
class Bundle : public Object {
public:
    /// Use the loaders: a bundle needs its data.
    explicit Bundle(std::shared_ptr<const BundleData> data);

    static Bundle* LoadFromFile(const std::string& path);
    static Bundle* LoadFromMemory(Bytes bytes);
    static std::shared_ptr<BundleRequest> LoadFromFileAsync(const std::string& path);
    static std::shared_ptr<BundleRequest> LoadFromMemoryAsync(Bytes bytes);
    /// Makes the bundle of data read elsewhere (BundleData::Read may run on any thread).
    static Bundle* Open(std::shared_ptr<const BundleData> data);

    /// Every loaded bundle, in the order they were loaded.
    static const std::vector<Bundle*>& GetAllLoadedBundles();
    /// The first loaded bundle of that name, or null.
    static Bundle* FindLoaded(const std::string& name);
    static void UnloadAllBundles(bool unloadAllObjects);

    /// Adds a kind of asset; see AssetKind. Replaces an earlier kind of that name.
    static void RegisterKind(const std::string& kind, AssetKind reader);

    /// The asset names in the manifest's order.
    std::vector<std::string> GetAllAssetNames() const;
    /// The scene paths ("maps/Town.scene") in the manifest's order.
    std::vector<std::string> GetAllScenePaths() const;
    bool isStreamedSceneBundle() const { return !_data->scenes().empty(); }
    /// Whether LoadAsset finds something by that name.
    bool Contains(const std::string& name) const { return !Candidates(name).empty(); }
    const std::vector<std::string>& dependencies() const { return _data->dependencies(); }
    const BundleData& data() const { return *_data; }

    /// The asset of that name: the exact name first, then the same name in other letter case, then
    /// an asset whose last path segment is that name. Null when there is none or it cannot be read.
    Object* LoadAsset(const std::string& name);
    /// The first asset of that name that is a T.
    template <class T>
    T* LoadAsset(const std::string& name) {
        for (std::size_t index : Candidates(name))
            if (auto* t = dynamic_cast<T*>(LoadIndex(index))) return t;
        return nullptr;
    }
    /// Every asset in the manifest's order; those that cannot be read are left out.
    std::vector<Object*> LoadAllAssets();
    std::shared_ptr<AssetRequest> LoadAssetAsync(const std::string& name);
    std::shared_ptr<AssetRequest> LoadAllAssetsAsync();

    /// Unloads the bundle, which is destroyed; with `unloadAllLoadedObjects` the assets it made are
    /// destroyed too, else they live on without it.
    void Unload(bool unloadAllLoadedObjects);

    /// Resolves a reference that `from` (an asset or scene of this bundle) makes; see AssetContext.
    Object* ResolveReference(const Variant& reference, const ClassInfo& expected, const std::string& from);

    /// Whether the asset was made by this bundle at the index and is still handed out by it.
    bool HoldsAssetAt(std::size_t index, const Object* asset) const;

    // For the asset makers of this folder.
    Object* MakeIndex(std::size_t index, const AssetKind::Decoded* decoded);

protected:
    void OnDestroyObject() override;

private:
    std::vector<std::size_t> Candidates(const std::string& name) const;
    /// The asset at the index, made when needed; null (with an error line) when it cannot be read.
    Object* LoadIndex(std::size_t index);

    std::shared_ptr<const BundleData> _data;
    struct Slot {
        Ref<Object> object;
        bool making = false;
    };
    std::vector<Slot> _slots;
};

/// Where the assets and scenes of a bundle are made: references resolve through the bundle.
class BundleContext final : public AssetContext {
public:
    BundleContext(Bundle& bundle, const std::string& name, const Variant* sampler = nullptr)
        : _bundle(bundle), _name(name), _sampler(sampler) {}
    const std::string& assetName() const override { return _name; }
    Bundle& bundle() const override { return _bundle; }
    const Variant& sampler() const override {
        static const Variant none;
        return _sampler ? *_sampler : none;
    }
    Object* ResolveAsset(const Variant& reference, const ClassInfo& expected) override {
        return _bundle.ResolveReference(reference, expected, _name);
    }

private:
    Bundle& _bundle;
    const std::string& _name;
    const Variant* _sampler;
};

/// Publishes bundles and their requests.
void DescribeBundle(TypeRegistry& types);

}  // namespace Tessel
