#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"

namespace Vesk::VeskEngine::Game {

/// Where the script and protocol bundles come from. Until a loader is set, a bundle is read from the
/// persistent copy of its file, else the packaged one ("<resPath>.ab" under the resource roots);
/// the resource manager sets its own loader when it starts, so that the bundles are versioned and
/// updated like any other resource. Main thread only.
class TextBundleSource {
public:
    using OnLoaded = Tessel::Delegate<void(Tessel::Bundle*)>;
    /// Loads the bundle at a resource path (no extension) and calls `onLoaded` once, later, with the
    /// bundle or with null when it could not be loaded.
    using Loader = Tessel::Delegate<void(const std::string& resPath, OnLoaded onLoaded)>;

    static void SetLoader(Loader loader);
    static void Load(const std::string& resPath, OnLoaded onLoaded);

private:
    static inline Loader _loader;
};

/// One bundle of text assets handed out by name, optionally scrambled: a bundle that holds an asset
/// named by the marker key has every other text asset stored through XorCode's table XOR with
/// XorCode::Key(). Bytes are not kept: each lookup reads the asset and unscrambles a fresh copy,
/// and the handed-out assets are recorded until they are released. The script and the protocol
/// managers are the two faces of this class. Main thread only.
class TextBundleManager {
public:
    TextBundleManager(const TextBundleManager&) = delete;
    TextBundleManager& operator=(const TextBundleManager&) = delete;
    virtual ~TextBundleManager() = default;

    bool isNeedDE() const { return _isNeedDE; }
    Tessel::Bundle* bundle() const { return _ab.Get(); }
    /// How many handed-out assets are recorded (duplicates count).
    std::size_t usedCount() const { return _usedTAs.size(); }

protected:
    explicit TextBundleManager(std::string_view markerKey) : _markerKey(markerKey) {}

    /// Starts loading the bundle; `onLoaded` replaces the callback of a load still pending and is
    /// called once when a load ends, good or not. A bundle loaded before stays loaded.
    void InitBundle(const std::string& resPath, Tessel::Delegate<void()> onLoaded);
    std::optional<Tessel::Bytes> GetBytes(const std::string& name);
    void RemoveBytes(const std::string& name);
    void RemoveUsedBytes();
    void RemoveAllBytes();

    /// For the loader's completion, which holds the manager.
    void OnBundleLoaded(Tessel::Bundle* ab);

private:
    std::string _markerKey;
    Tessel::Delegate<void()> _onLoaded;
    bool _isNeedDE = false;
    Tessel::Ref<Tessel::Bundle> _ab;
    struct Used {
        std::string name;  // the asset's own, which removing by name compares exactly
        Tessel::Ref<Tessel::TextAsset> asset;
    };
    std::vector<Used> _usedTAs;
};

}  // namespace Vesk::VeskEngine::Game
