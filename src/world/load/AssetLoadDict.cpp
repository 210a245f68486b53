/*
 * Loads one asset-list bundle and keeps its assets in a map from object name to reference. Load
 * empties the dictionary and sends the request, OnLoaded fills the map from the template's list
 * component and then tells the caller, and GetAsset looks names up. Destroy gives back the assets
 * first and the bundle item last, while Forget only drops the references. Load needs the
 * dictionary to be owned by a shared_ptr, because the callback is bound through shared_from_this.
 */
#include "world/load/AssetLoadDict.h"

#include <exception>

#include "base/VLogger.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/canvas/MeshText.h"
#include "engine/foundation/Format.h"
#include "engine/scene/SceneObject.h"
#include "launcher/AssetList.h"
#include "resources/LoadParam.h"
#include "resources/ResItem.h"
#include "resources/ResManager.h"

namespace Vesk::VeskEngine::Game {

using Base::LoadParam;
using Base::ResManager;
using Base::VLogger;

AssetLoadDict::~AssetLoadDict() {
    // An exception leaving a destructor would end the program, so it is logged here instead.
    try {
        Destroy();
    } catch (const std::exception& e) {
        VLogger::Error(Tessel::Format("AssetLoadDict destroy error ({0})", {e.what()}));
    }
}

void AssetLoadDict::Load(const std::string& assetListFilePath, LoadHandle onLoadHandle, std::any param) {
    Destroy();
    _assetListFilePath = assetListFilePath;
    _onLoadHandle = std::move(onLoadHandle);
    ResManager::Instance().LoadRes(LoadParam::DirectNoCacheLoadParam(
        assetListFilePath, Base::LoadFinished(shared_from_this(), &AssetLoadDict::OnLoaded), std::move(param)));
}

void AssetLoadDict::OnLoaded(const Base::LoadResult& result) {
    bool ok = false;
    if (result.item && result.item->res()) {
        _item = result.item;
        // Success means the bundle arrived with a resource. A template without a list component is
        // logged but still reported as true, with an empty map.
        ok = true;
        auto* tpl = dynamic_cast<Tessel::Template*>(_item->res());
        auto* list = tpl ? tpl->root()->GetComponent<Plugins::Components::AssetList>() : nullptr;
        if (!list) {
            VLogger::Error(Tessel::Format("{0} is not an asset list", {_assetListFilePath}));
        } else {
            for (std::size_t i = 0; i < list->list.size(); ++i) {
                Tessel::Object* asset = list->list[i].Get();
                if (!asset) {
                    VLogger::Error(Tessel::Format("{0} AssetList idx:{1} is null!", {_assetListFilePath, i}));
                    continue;
                }
                // Names share one map, so a later asset or sprite of the same name replaces the
                // earlier entry.
                _assetDict[asset->name()] = Tessel::Ref<Tessel::Object>(asset);
                if (auto* atlas = dynamic_cast<Tessel::SpriteAsset*>(asset))
                    for (const auto& sprite : atlas->sprites)
                        if (sprite) _assetDict[sprite->name()] = Tessel::Ref<Tessel::Object>(sprite.Get());
            }
        }
    }
    // The handle is moved out and the path cleared before the call, so the handler may start
    // another Load without its new state being wiped afterwards.
    LoadHandle handle = std::move(_onLoadHandle);
    _onLoadHandle = nullptr;
    _assetListFilePath.clear();
    if (handle) handle(ok, result.param);
}

Tessel::Object* AssetLoadDict::GetAsset(const std::string& name) const {
    auto it = _assetDict.find(name);
    // Null also comes back for a known name whose object has since been destroyed.
    return it == _assetDict.end() ? nullptr : it->second.Get();
}

void AssetLoadDict::DestroyAsset(const std::string& name) {
    auto it = _assetDict.find(name);
    if (it == _assetDict.end()) return;
    Tessel::Ref<Tessel::Object> asset = it->second;
    _assetDict.erase(it);
    if (asset) Tessel::Assets::UnloadAsset(asset.Get());
}

void AssetLoadDict::Forget() {
    _assetDict.clear();
    _item = nullptr;
}

void AssetLoadDict::Destroy() {
    // The entries are moved to a local map first, so the member is already empty while objects are
    // being destroyed.
    auto assets = std::move(_assetDict);
    _assetDict.clear();
    for (auto& [name, asset] : assets) {
        // Sprites go with their atlas, which made them: nothing else would ever destroy them, and
        // each would keep the atlas texture alive. Anything already gone is skipped.
        if (!asset || dynamic_cast<Tessel::Sprite*>(asset.Get())) continue;
        if (auto* atlas = dynamic_cast<Tessel::SpriteAsset*>(asset.Get()))
            for (const auto& sprite : atlas->sprites)
                if (sprite) Tessel::Object::DestroyImmediate(sprite.Get());
        Tessel::Assets::UnloadAsset(asset.Get());
    }
    if (_item) {
        auto item = std::move(_item);
        _item = nullptr;
        item->Destroy();
    }
}

}  // namespace Vesk::VeskEngine::Game
