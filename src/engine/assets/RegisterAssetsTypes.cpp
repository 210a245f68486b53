#include "engine/assets/RegisterAssetsTypes.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {

void DescribeTextAsset(TypeRegistry& types) {
    types.Class<TextAsset>("Tessel.TextAsset")
        .Base<Object>()
        .Factory<[](const std::string& text) { return Object::New<TextAsset>(ToBytes(text)); }>()
        .Property<&TextAsset::text>("text")
        .Property<[](const TextAsset& t) { return t.bytes(); }>("bytes");
}

void DescribeTemplate(TypeRegistry& types) {
    types.Class<Template>("Tessel.Template")
        .Base<Object>()
        .Property<&Template::root>("root")
        .Method<[](Template& t) { return t.Instantiate(); }>("Instantiate")
        .Method<[](Template& t, Transform* parent) { return t.Instantiate(parent); }>("Instantiate")
        .Method<[](Template& t, Transform* parent, bool stays) { return t.Instantiate(parent, stays); }>("Instantiate");
}

void DescribeBundle(TypeRegistry& types) {
    types.Class<BundleRequest>("Tessel.BundleRequest")
        .Property<&BundleRequest::isDone>("isDone")
        .Property<&BundleRequest::progress>("progress")
        .Property<&BundleRequest::bundle>("bundle");
    types.Class<AssetRequest>("Tessel.AssetRequest")
        .Property<&AssetRequest::isDone>("isDone")
        .Property<&AssetRequest::progress>("progress")
        .Property<&AssetRequest::asset>("asset")
        .Property<&AssetRequest::allAssets>("allAssets");

    types.Class<Bundle>("Tessel.Bundle")
        .Base<Object>()
        .Function<[](const std::string& path) { return Bundle::LoadFromFile(path); }>("LoadFromFile")
        .Function<[](Bytes bytes) { return Bundle::LoadFromMemory(std::move(bytes)); }>("LoadFromMemory")
        .Function<[](const std::string& path) { return Bundle::LoadFromFileAsync(path); }>("LoadFromFileAsync")
        .Function<[](Bytes bytes) { return Bundle::LoadFromMemoryAsync(std::move(bytes)); }>("LoadFromMemoryAsync")
        .Function<[] { return Bundle::GetAllLoadedBundles(); }>("GetAllLoadedBundles")
        .Function<&Bundle::UnloadAllBundles>("UnloadAllBundles")
        .Method<&Bundle::GetAllAssetNames>("GetAllAssetNames")
        .Method<&Bundle::GetAllScenePaths>("GetAllScenePaths")
        .Property<&Bundle::isStreamedSceneBundle>("isStreamedSceneBundle")
        .Method<&Bundle::Contains>("Contains")
        .Method<[](Bundle& b, const std::string& name) { return b.LoadAsset(name); }>("LoadAsset")
        .Method<&Bundle::LoadAllAssets>("LoadAllAssets")
        .Method<&Bundle::LoadAssetAsync>("LoadAssetAsync")
        .Method<&Bundle::LoadAllAssetsAsync>("LoadAllAssetsAsync")
        .Method<&Bundle::Unload>("Unload");
}

void DescribeAssets(TypeRegistry& types) {
    struct AssetsTag {};
    types.Class<AssetsTag>("Tessel.Assets")
        .Function<&Assets::UnloadAsset>("UnloadAsset")
        .Function<[] { (void)Assets::UnloadUnusedAssets(); }>("UnloadUnusedAssets")
        .Function<[](const std::string& path) { return BuiltinResources::Instance().Load(path); }>("LoadBuiltin");

    struct BundleCacheTag {};
    types.Class<BundleCacheTag>("Tessel.BundleCache")
        .Function<[](const std::string& key, std::int32_t version) {
            return BundleCache::Instance().IsCached(key, version);
        }>("IsCached")
        .Function<[] { return BundleCache::Instance().Clear(); }>("Clear");
}

}  // namespace

void RegisterAssetsTypes(TypeRegistry& types) {
    DescribeTextAsset(types);
    DescribeTemplate(types);
    DescribeBundle(types);
    DescribeAssets(types);
}

}  // namespace Tessel
