/*
 * Loads a bundle of text assets and hands out their bytes by name. InitBundle goes through
 * TextBundleSource, which uses the installed loader or else a coroutine reading the file, and ends
 * in OnBundleLoaded; that stores the bundle, looks for the marker and runs the callback. GetBytes
 * depends on both the bundle and the marker flag, and records what it hands out for the Remove
 * methods to unload.
 */
#include "luahost/TextBundleManager.h"

#include <exception>

#include "base/CoroutineHelper.h"
#include "base/VLogger.h"
#include "engine/assets/Assets.h"
#include "engine/foundation/Format.h"
#include "luahost/XorCode.h"
#include "platform/PathUtils.h"

namespace Vesk::VeskEngine::Game {

using Base::VLogger;
using Tessel::Bundle;
using Tessel::TextAsset;

namespace {

// Takes its parameters by value: they must live in the coroutine's frame, since the caller's
// arguments are gone once it suspends.
Tessel::Routine LoadFromFiles(std::string resPath, TextBundleSource::OnLoaded onLoaded) {
    const auto load = Bundle::LoadFromFileAsync(Plugins::Utils::PathUtils::GetAutoResRealFilePath(resPath + ".ab"));
    co_await *load;
    onLoaded(load->bundle());
}

}  // namespace

void TextBundleSource::SetLoader(Loader loader) {
    _loader = std::move(loader);
}

void TextBundleSource::Load(const std::string& resPath, OnLoaded onLoaded) {
    if (_loader) return _loader(resPath, std::move(onLoaded));
    Base::CoroutineHelper::Instance().StartCoroutine(LoadFromFiles(resPath, std::move(onLoaded)));
}

void TextBundleManager::InitBundle(const std::string& resPath, Tessel::Delegate<void()> onLoaded) {
    _onLoaded = std::move(onLoaded);
    // The lambda holds a bare this, so the manager must outlive the load.
    TextBundleSource::Load(resPath, TextBundleSource::OnLoaded::From([this](Bundle* ab) { OnBundleLoaded(ab); }));
}

void TextBundleManager::OnBundleLoaded(Bundle* ab) {
    _ab = ab;
    // The marker's exact name: the looser lookup of assets would take "proto/de" for it.
    _isNeedDE = false;
    if (ab)
        for (const std::string& name : ab->GetAllAssetNames()) _isNeedDE = _isNeedDE || name == _markerKey;
    // Taken out first: the callback may start the next load.
    Tessel::Delegate<void()> onLoaded = std::move(_onLoaded);
    _onLoaded = nullptr;
    if (!onLoaded) return;
    // A throwing callback is logged here and does not disturb the loader that called in.
    try {
        onLoaded();
    } catch (const std::exception& e) {
        VLogger::Error(Tessel::Format("the bundle's completion failed: {0}", {e.what()}));
    }
}

std::optional<Tessel::Bytes> TextBundleManager::GetBytes(const std::string& name) {
    if (!_ab) return std::nullopt;
    auto* asset = _ab->LoadAsset<TextAsset>(name);
    if (!asset) return std::nullopt;
    // Recorded on every lookup, so a name fetched twice takes two RemoveBytes calls to clear.
    _usedTAs.push_back({asset->name(), asset});
    Tessel::Bytes copy = asset->bytes();
    // Done on the copy: XOR on the asset's own bytes would scramble them again at the next lookup.
    if (_isNeedDE) Utils::XorCode::XorCodeFunc(copy, Utils::XorCode::Key());
    return copy;
}

void TextBundleManager::RemoveBytes(const std::string& name) {
    for (auto it = _usedTAs.begin(); it != _usedTAs.end(); ++it) {
        if (it->name != name) continue;
        if (it->asset) Tessel::Assets::UnloadAsset(it->asset.Get());
        _usedTAs.erase(it);
        return;
    }
}

void TextBundleManager::RemoveUsedBytes() {
    // Moved out first, so the record is already empty while the assets are being unloaded.
    auto used = std::move(_usedTAs);
    _usedTAs.clear();
    for (const Used& u : used)
        if (u.asset) Tessel::Assets::UnloadAsset(u.asset.Get());
}

void TextBundleManager::RemoveAllBytes() {
    RemoveUsedBytes();
    if (_ab) _ab->Unload(true);
    _ab = nullptr;
    _isNeedDE = false;
}

}  // namespace Vesk::VeskEngine::Game
