#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class Material;
class RawImage;
class Texture;
class Texture2D;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {
class LoadTextureItem;
}

namespace Vesk::VeskEngine::UI {

class ResFileHelper;
class ResNetFileHelper;
class LoadHeadTextureItem;

using HeadTextureCallback = Tessel::Delegate<void(const std::shared_ptr<LoadHeadTextureItem>&)>;

/// One player head image by its URL: the decoded texture, shared by every holder. Its bytes come
/// from the disk cache, or else from the fetch pool; the listeners run once either way, with no
/// texture when none could be had. Only bytes that decode are written to the disk cache.
/// Plain object, main thread only.
class LoadHeadTextureItem : public std::enable_shared_from_this<LoadHeadTextureItem> {
public:
    /// Starts the load: from disk, the listener runs before this returns.
    static std::shared_ptr<LoadHeadTextureItem> Create(const std::string& fileName,
                                                       HeadTextureCallback successCallback);
    ~LoadHeadTextureItem();

    const std::string& key() const { return _key; }
    bool HasLoaded() const { return _loaded; }
    /// The decoded texture, or null.
    Tessel::Texture2D* GetGo() const { return _go.Get(); }

    /// One more holder: the callback runs now when loaded, else when the load ends.
    void DoListenerOrCallback(HeadTextureCallback callback);
    /// Withdraws a listener; the last one leaving withdraws the fetch.
    void RemoveCallback(const HeadTextureCallback& callback);
    void Dispose();

    std::int32_t refCount = 1;

private:
    explicit LoadHeadTextureItem(std::string key) : _key(std::move(key)) {}
    bool LoadImgData(Tessel::ByteSpan bytes);
    void LoadCallBack();
    void NetOnLoaded(const std::optional<Tessel::Bytes>& bytes);
    void QueueFetch();

    Tessel::Ref<Tessel::Texture2D> _go;
    bool _loaded = false;
    std::vector<HeadTextureCallback> _callBackList;
    std::string _key;
    std::optional<std::string> _url;
    bool _fetchQueued = false;
    bool _disposed = false;
};

/// Head images by URL, for the interface: a small cache of decoded textures over the disk cache
/// and the fetch pool, and the mask material that rounds a head. InitResFile runs once before any
/// head is asked for, and Update once a frame from then on. Main thread only.
class LoadHeadMgr {
public:
    LoadHeadMgr() = default;

    static const std::shared_ptr<LoadHeadMgr>& Instance();

    static void InitResFile();
    /// The disk-cache folder: the one the device names, unless it (or its parent) is unusable.
    static std::string GetHeadCacheDir();
    /// The disk-cache file name of an image URL, or "" for a URL that is no head image.
    static std::string GetLocalPath(const std::string& fileName);
    static void Update();
    static void InitMaskMat();
    static void ReleaseMaskMat();
    static void SetMaskMat(Tessel::RawImage* rawImage);
    /// Where the mask texture arrives; null leaves the mask unset.
    static void MaskTexLoadSuccessed(Tessel::Texture* tex);

    std::shared_ptr<LoadHeadTextureItem> GetHeadTexture(const std::string& fileName,
                                                        HeadTextureCallback successCallback);
    void ReleaseHeadTexture(const std::shared_ptr<LoadHeadTextureItem>& item,
                            const HeadTextureCallback& successCallback);
    /// Evicts one unreferenced texture.
    void ClearCache();
    /// Deletes every file of the disk cache.
    void ClearLocalCache();
    std::size_t cacheCount() const { return _cache.size(); }

    /// The base of every head-image URL; from the "headImageUrl" setting.
    static std::string UPLOAD_IMAGE_URL_HEAD;
    static inline const std::string UPLOAD_IMAGE_EXFILENAME_PNG = ".png";
    static inline const std::string UPLOAD_IMAGE_EXFILENAME_JPG = ".jpg";
    static inline const std::string UPLOAD_IMAGE_SMALL_TAG = "~118x118";
    static inline const std::string IMAGE_ORIGIN_END = "_origin";
    static inline std::int32_t UPLOAD_IMAGE_URL_UNI_LEN = 24;
    static inline std::optional<std::string> LOCAL_IMAGE_DIR;
    static inline std::int32_t MAX_SAVE_FILE_COUNT = 128;
    static constexpr std::size_t MAX_CACHE_TEXTURE_NUM = 15;
    static inline std::shared_ptr<ResFileHelper> fileHelper;
    static inline std::shared_ptr<ResNetFileHelper> netHelper;
    static inline const std::string MASK_SHADER = "Q5/UI/UIImageETC";
    static inline const std::string MASK_TEXTURE = "Vesk/UI/Texture/mask01";

private:
    friend class LoadHeadTextureItem;
    void ReleaseCache(bool force);
    /// The name the fetch pool is asked for; the pool puts the base back in front.
    static std::string FetchName(const std::string& key);

    // The texture cache. Eviction walks it by slot, and a new entry takes the slot that was freed
    // last, so a head asked for again after an eviction is the first idle one to go again.
    std::unordered_map<std::string, std::size_t> _cache;            // key to slot
    std::vector<std::shared_ptr<LoadHeadTextureItem>> _cacheSlots;  // null where free
    std::vector<std::size_t> _freeSlots;                            // the one freed last at the back
    static inline Tessel::Ref<Tessel::Material> _maskMat;
    static inline std::shared_ptr<Game::LoadTextureItem> _texItem;
};

void DescribeLoadHeadMgr(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
