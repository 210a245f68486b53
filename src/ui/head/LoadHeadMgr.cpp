/*
 * Loads player heads by URL and shares each decoded texture between its holders. GetHeadTexture
 * answers from the texture cache or creates an item, which reads the disk cache at once or queues
 * a fetch; the fetched bytes come back through NetOnLoaded, are decoded, stored on disk and
 * announced to the listeners. Each GetHeadTexture needs one ReleaseHeadTexture with an equal
 * callback, since refCount decides what may be evicted. InitResFile has to come first, because
 * without the two helpers both disk and network are skipped. The mask material has its own pair,
 * InitMaskMat and ReleaseMaskMat.
 */
#include "ui/head/LoadHeadMgr.h"

#include <algorithm>
#include <exception>

#include "base/VLogger.h"
#include "engine/canvas/Graphic.h"
#include "engine/foundation/Settings.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "platform/BVHelper.h"
#include "platform/BaseNativeProxy.h"
#include "platform/FileUtils.h"
#include "platform/PlatformPaths.h"
#include "ui/head/ResFileHelper.h"
#include "ui/head/ResNetFileHelper.h"
#include "ui/shaders/UiShaders.h"
#include "world/load/LoadGoItem.h"

namespace Vesk::VeskEngine::UI {

using Base::VLogger;
using Tessel::FormatArg;

std::string LoadHeadMgr::UPLOAD_IMAGE_URL_HEAD;

namespace {

const std::string& UrlHead() {
    // The setting is read only while the value is empty, so a base assigned beforehand is kept.
    if (LoadHeadMgr::UPLOAD_IMAGE_URL_HEAD.empty())
        LoadHeadMgr::UPLOAD_IMAGE_URL_HEAD = Tessel::Settings::Instance().GetString("headImageUrl");
    return LoadHeadMgr::UPLOAD_IMAGE_URL_HEAD;
}

/// The URL's image id, when it is a head-image URL long enough to hold one.
std::optional<std::size_t> IdStart(const std::string& url) {
    const std::string& head = UrlHead();
    // A negative length is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const auto idLen = static_cast<std::size_t>(std::max(0, LoadHeadMgr::UPLOAD_IMAGE_URL_UNI_LEN));
    // With a base of 30 characters and an id length of 24, a URL needs at least 54 characters to
    // pass.
    if (url.find(head) == std::string::npos || url.size() < head.size() + idLen) return std::nullopt;
    return head.size();
}

}  // namespace

// ---- LoadHeadTextureItem

std::shared_ptr<LoadHeadTextureItem> LoadHeadTextureItem::Create(const std::string& fileName,
                                                                 HeadTextureCallback successCallback) {
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<LoadHeadTextureItem> item(new LoadHeadTextureItem(fileName));
    // Listed before either path is tried, so that LoadCallBack finds it on the disk path too.
    item->_callBackList.push_back(std::move(successCallback));
    const std::string localName = LoadHeadMgr::GetLocalPath(fileName);
    std::optional<Tessel::Bytes> bytes;
    if (!localName.empty() && LoadHeadMgr::fileHelper) bytes = LoadHeadMgr::fileHelper->GetFileContent(localName);
    if (bytes) {
        item->LoadImgData(*bytes);
        // Set before the listeners run, so that HasLoaded is already true when they look at the
        // item.
        item->_loaded = true;
        item->LoadCallBack();
        return item;
    }
    // Only items that go to the network get a _url; one read from disk has none, and the fetch and
    // cancel steps skip it.
    item->_url = LoadHeadMgr::FetchName(fileName);
    item->QueueFetch();
    return item;
}

LoadHeadTextureItem::~LoadHeadTextureItem() {
    if (_go) Tessel::Object::DestroyImmediate(_go.Get());
}

void LoadHeadTextureItem::QueueFetch() {
    if (!LoadHeadMgr::netHelper || !_url) return;
    LoadHeadMgr::netHelper->GetFileContent(*_url,
                                           OnResNetFileLoaded(shared_from_this(), &LoadHeadTextureItem::NetOnLoaded));
    _fetchQueued = true;
}

void LoadHeadTextureItem::DoListenerOrCallback(HeadTextureCallback callback) {
    // Create's own caller is covered by the initial refCount of 1, so this counts the second
    // holder onwards.
    ++refCount;
    if (_loaded) {
        // A loaded item calls back at once and does not list the callback. That keeps the list
        // empty after loading, which RemoveCallback asserts.
        if (callback) callback(shared_from_this());
        return;
    }
    _callBackList.push_back(std::move(callback));
    if (_disposed) return;
    // A fetch withdrawn by the last holder starts again for the next one.
    if (!_fetchQueued) QueueFetch();
}

void LoadHeadTextureItem::RemoveCallback(const HeadTextureCallback& callback) {
    if (_loaded) {
        VLogger::Assert(_callBackList.empty(), "LoadHeadTextureItem a loaded item has listeners");
        return;
    }
    auto it = std::find(_callBackList.begin(), _callBackList.end(), callback);
    VLogger::Assert(it != _callBackList.end(), "LoadHeadTextureItem the listener is not there");
    // Removes one entry only, so a callback listed twice has to be withdrawn twice.
    if (it != _callBackList.end()) _callBackList.erase(it);
    // The fetch goes on while another listener still waits for it.
    if (!_callBackList.empty() || !_url || !_fetchQueued) return;
    if (LoadHeadMgr::netHelper)
        LoadHeadMgr::netHelper->CancelGetFileContent(
            *_url, OnResNetFileLoaded(shared_from_this(), &LoadHeadTextureItem::NetOnLoaded));
    // Cleared so that DoListenerOrCallback queues a new fetch for the next holder.
    _fetchQueued = false;
}

void LoadHeadTextureItem::Dispose() {
    // An evicted item is never loaded again: a fetch still under way goes nowhere.
    if (_fetchQueued && _url && LoadHeadMgr::netHelper)
        LoadHeadMgr::netHelper->CancelGetFileContent(
            *_url, OnResNetFileLoaded(shared_from_this(), &LoadHeadTextureItem::NetOnLoaded));
    _fetchQueued = false;
    // If the fetch still delivers after the cancel, NetOnLoaded sees this flag and drops the
    // bytes.
    _disposed = true;
    _callBackList.clear();
    _loaded = false;
    if (_go) Tessel::Object::DestroyImmediate(_go.Get());
    _go = nullptr;
}

bool LoadHeadTextureItem::LoadImgData(Tessel::ByteSpan bytes) {
    auto* texture = Tessel::Object::New<Tessel::Texture2D>(2, 2);
    // Decoding goes into a new texture, so a failure leaves the current _go untouched; only a
    // success replaces and destroys it.
    if (!texture->LoadImage(bytes)) {
        Tessel::Object::DestroyImmediate(texture);
        const FormatArg args[] = {_key};
        VLogger::Error("{0} tex LoadImage failed", args);
        return false;
    }
    if (_go) Tessel::Object::DestroyImmediate(_go.Get());
    _go = texture;
    return true;
}

void LoadHeadTextureItem::LoadCallBack() {
    // Keeps the item alive even if a listener drops the last other reference to it.
    auto self = shared_from_this();
    // The list is moved out first: a listener may add or withdraw callbacks without disturbing
    // this loop, and none of them runs twice.
    auto listeners = std::move(_callBackList);
    _callBackList.clear();
    for (const auto& listener : listeners) {
        if (!listener) continue;
        // One listener that throws must not keep the rest from being called.
        try {
            listener(self);
        } catch (const std::exception& e) {
            const FormatArg args[] = {_key, e.what()};
            VLogger::Error("{0} head callback error ({1})", args);
        }
    }
}

void LoadHeadTextureItem::NetOnLoaded(const std::optional<Tessel::Bytes>& bytes) {
    _fetchQueued = false;
    if (_disposed) return;
    if (bytes) {
        // Bytes that do not decode are not kept: the next run asks the server again.
        const std::string localName = LoadHeadMgr::GetLocalPath(_key);
        // The order of the conditions matters: decoding runs first, and the file is written only
        // if it succeeded.
        if (LoadImgData(*bytes) && !localName.empty() && LoadHeadMgr::fileHelper)
            LoadHeadMgr::fileHelper->AddFileContent(localName, *bytes);
    } else {
        const FormatArg args[] = {_key};
        VLogger::Error("Net Load {0} content is null", args);
        if (_go) Tessel::Object::DestroyImmediate(_go.Get());
        _go = nullptr;
    }
    // Means that the load has ended, not that it succeeded. After a failure, later holders of this
    // cached item get a null texture at once instead of a new fetch.
    _loaded = true;
    LoadCallBack();
}

// ---- LoadHeadMgr

const std::shared_ptr<LoadHeadMgr>& LoadHeadMgr::Instance() {
    static const auto instance = std::make_shared<LoadHeadMgr>();
    return instance;
}

std::string LoadHeadMgr::GetHeadCacheDir() {
    using Plugins::Utils::FileUtils;
    std::string answer = Plugins::Utils::BaseNativeProxy::CommonCallNative("TouxiangManager.getSaveImgDir", "");
    // The device's folder is used only when the folder two levels up is there.
    bool usable = !answer.empty();
    if (usable) {
        std::string up = answer;
        // Each pass cuts at the last slash: "/a/b/c" becomes "/a/b", then "/a". A closing slash
        // uses up one pass, so "/a/b/c/" ends as "/a/b". A path that runs out of slashes is
        // rejected.
        for (int i = 0; i < 2 && usable; ++i) {
            const auto slash = up.find_last_of('/');
            if (slash == std::string::npos)
                usable = false;
            else
                up.erase(slash);
        }
        // "/a/b" is cut down to an empty string, which stands for the root.
        usable = usable && FileUtils::IsDirExists(up.empty() ? "/" : up);
    }
    const std::string persistent = Plugins::PlatformPaths::PersistentDataPath();
    // With no persistent root set (a tool, a test), the folder is relative rather than at the top.
    LOCAL_IMAGE_DIR = usable ? answer : (persistent.empty() ? std::string() : persistent + "/") + "TesselImage/";
    return *LOCAL_IMAGE_DIR;
}

void LoadHeadMgr::InitResFile() {
    fileHelper = std::make_shared<ResFileHelper>(GetHeadCacheDir(), MAX_SAVE_FILE_COUNT, "info", "info.dat");
    netHelper = std::make_shared<ResNetFileHelper>(UrlHead(), 3);
}

std::string LoadHeadMgr::GetLocalPath(const std::string& fileName) {
    const auto start = IdStart(fileName);
    if (!start) return {};
    std::string id = fileName.substr(*start, static_cast<std::size_t>(UPLOAD_IMAGE_URL_UNI_LEN));
    // The id becomes part of a single file name, so its slashes go. With the default length of 24,
    // the id "ab/cd/0123456789abcdefgh" in a ".jpg" URL without the small tag gives
    // "abcd0123456789abcdefgh_origin.jpg"; with the tag, "_origin" is left out.
    std::erase(id, '/');
    const bool small = fileName.find(UPLOAD_IMAGE_SMALL_TAG) != std::string::npos;
    const bool jpg = fileName.find(UPLOAD_IMAGE_EXFILENAME_JPG) != std::string::npos;
    return id + (small ? "" : IMAGE_ORIGIN_END) + (jpg ? UPLOAD_IMAGE_EXFILENAME_JPG : UPLOAD_IMAGE_EXFILENAME_PNG);
}

std::string LoadHeadMgr::FetchName(const std::string& key) {
    const auto start = IdStart(key);
    return start ? key.substr(*start) : UPLOAD_IMAGE_EXFILENAME_JPG;
}

void LoadHeadMgr::Update() {
    if (netHelper) netHelper->Update();
    if (fileHelper) fileHelper->Update();
}

std::shared_ptr<LoadHeadTextureItem> LoadHeadMgr::GetHeadTexture(const std::string& fileName,
                                                                 HeadTextureCallback successCallback) {
    if (auto found = _cache.find(fileName); found != _cache.end()) {
        auto item = _cacheSlots[found->second];
        const FormatArg args[] = {fileName, item->refCount};
        VLogger::Info("exist:{0} {1}", args);
        const std::string localName = GetLocalPath(fileName);
        // A hit in memory never reads the file, so the disk cache is told of the use separately.
        if (!localName.empty() && fileHelper) fileHelper->UpdateFileInfo(localName);
        item->DoListenerOrCallback(std::move(successCallback));
        return item;
    }
    auto item = LoadHeadTextureItem::Create(fileName, std::move(successCallback));
    // A listener run from disk inside Create may have asked for the same head: this one replaces it.
    if (auto again = _cache.find(fileName); again != _cache.end()) {
        // The key keeps its slot number, so _cache itself needs no change.
        _cacheSlots[again->second] = item;
        return item;
    }
    // With no free slot this is the index push_back is about to fill. With 3 slots of which slot 1
    // is free, 3 is replaced by 1.
    std::size_t slot = _cacheSlots.size();
    if (_freeSlots.empty()) {
        _cacheSlots.push_back(item);
    } else {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
        _cacheSlots[slot] = item;
    }
    _cache.emplace(fileName, slot);
    return item;
}

void LoadHeadMgr::ReleaseHeadTexture(const std::shared_ptr<LoadHeadTextureItem>& item,
                                     const HeadTextureCallback& successCallback) {
    VLogger::Assert(item != nullptr, "ReleaseHeadTexture item is null");
    if (!item) return;
    --item->refCount;
    VLogger::Assert(item->refCount >= 0, "ReleaseHeadTexture refCount below 0");
    // Must come before ReleaseCache, which may dispose this very item and empty its listener list,
    // leaving nothing to find.
    item->RemoveCallback(successCallback);
    ReleaseCache(false);
}

void LoadHeadMgr::ReleaseCache(bool force) {
    // Up to 15 entries nothing is evicted. At 16, a release removes at most one idle entry, and
    // none if all are held, so the cache can grow past the limit.
    if (!force && _cache.size() <= MAX_CACHE_TEXTURE_NUM) return;
    for (std::size_t slot = 0; slot < _cacheSlots.size(); ++slot) {
        // A copy of the pointer, not a reference into the vector: it keeps the item alive for
        // Dispose after its slot is cleared.
        const auto evicted = _cacheSlots[slot];
        if (!evicted || evicted->refCount > 0) continue;
        _cache.erase(evicted->key());
        _cacheSlots[slot] = nullptr;
        _freeSlots.push_back(slot);
        evicted->Dispose();
        return;
    }
}

void LoadHeadMgr::ClearCache() {
    ReleaseCache(true);
}

void LoadHeadMgr::ClearLocalCache() {
    if (fileHelper) fileHelper->Clean();
}

void LoadHeadMgr::InitMaskMat() {
    if (_maskMat) return;
    // The material has to exist before the load starts, because MaskTexLoadSuccessed writes the
    // arriving texture into it. Until then the white texture stands in.
    _maskMat = Tessel::Object::New<Tessel::Material>(FindUiShader(MASK_SHADER));
    _maskMat->SetTexture("_ETCTex", Tessel::Texture2D::whiteTexture());
    VLogger::Assert(_texItem == nullptr, "InitMaskMat the mask texture is loaded already");
    _texItem = std::make_shared<Game::LoadTextureItem>(Plugins::Common::BVHelper::GetBVMapPath(MASK_TEXTURE),
                                                       Game::LoadGoItem::Success(+[](Tessel::Object* tex) {
                                                           MaskTexLoadSuccessed(dynamic_cast<Tessel::Texture*>(tex));
                                                       }),
                                                       nullptr, nullptr);
    _texItem->StartLoad();
}

void LoadHeadMgr::MaskTexLoadSuccessed(Tessel::Texture* tex) {
    VLogger::Assert(static_cast<bool>(_maskMat), "MaskTexLoadSuccessed the mask material is gone");
    if (_maskMat && tex) _maskMat->SetTexture("_ETCTex", tex);
}

void LoadHeadMgr::ReleaseMaskMat() {
    // The load is disposed before the material its callback writes to. With both members null
    // afterwards, InitMaskMat can build them again.
    if (_texItem) _texItem->Dispose();
    _texItem.reset();
    if (_maskMat) Tessel::Object::DestroyImmediate(_maskMat.Get());
    _maskMat = nullptr;
}

void LoadHeadMgr::SetMaskMat(Tessel::RawImage* rawImage) {
    // Before InitMaskMat, or after ReleaseMaskMat, this sets a null material.
    if (rawImage) rawImage->set_material(_maskMat.Get());
}

}  // namespace Vesk::VeskEngine::UI
