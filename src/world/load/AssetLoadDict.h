#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"

namespace Vesk::VeskEngine::Base {
class ResItem;
struct LoadResult;
}  // namespace Vesk::VeskEngine::Base

namespace Vesk::VeskEngine::Game {

/// The assets of one asset-list bundle by object name: a template whose list component names the
/// assets. The bundle is loaded alone (no dependencies) and outside the cache, and belongs to the
/// dictionary, which holds one bundle at a time. An atlas in the list also gives each of its
/// sprites by name, since sprites live inside their atlas. Not published. Main thread only.
class AssetLoadDict : public std::enable_shared_from_this<AssetLoadDict> {
public:
    /// Told once whether the bundle loaded, with the caller's parameter.
    using LoadHandle = Tessel::Delegate<void(bool, const std::any&)>;

    ~AssetLoadDict();

    /// Destroys what is held, then loads the bundle at `assetListFilePath`; `onLoadHandle` comes
    /// later (or inside the call when the load fails at once).
    void Load(const std::string& assetListFilePath, LoadHandle onLoadHandle, std::any param = {});
    Tessel::Object* GetAsset(const std::string& name) const;
    /// The asset as T, or null when it is missing or of another type.
    template <class T>
    T* GetAsset(const std::string& name) const {
        return dynamic_cast<T*>(GetAsset(name));
    }
    /// Unloads that one asset from memory and forgets it.
    void DestroyAsset(const std::string& name);
    /// Unloads every asset, forgets them and destroys the bundle item.
    void Destroy();
    /// Forgets every asset and the item without unloading anything: for a dictionary whose load
    /// was merged with another's, which gives them back.
    void Forget();
    /// The bundle item held, or null.
    const std::shared_ptr<Base::ResItem>& item() const { return _item; }

    const std::string& assetListFilePath() const { return _assetListFilePath; }
    std::size_t size() const { return _assetDict.size(); }

private:
    void OnLoaded(const Base::LoadResult& result);

    std::string _assetListFilePath;
    LoadHandle _onLoadHandle;
    std::shared_ptr<Base::ResItem> _item;
    std::map<std::string, Tessel::Ref<Tessel::Object>, std::less<>> _assetDict;
};

}  // namespace Vesk::VeskEngine::Game
