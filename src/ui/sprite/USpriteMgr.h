#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Component.h"

namespace Tessel {
class Image;
class Material;
class Sprite;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {
class AssetLoadDict;
}

namespace Vesk::VeskEngine::UI {

/// The interface's atlases by name, and the one way to put an atlas sprite on an image. An atlas
/// is an asset-list bundle of sprites (and optionally its material "<atlas>_mat"). An image whose
/// atlas is not loaded yet shows a placeholder at once and its sprite when the atlas arrives; all
/// requests for an atlas still loading wait in one list, so that each atlas loads once. A name
/// "prefix|rest" loads from prefix + base path + rest, other names from the base path with the
/// map variant's prefix; either way the atlas is known by the whole name. Main thread only.
class USpriteMgr : public std::enable_shared_from_this<USpriteMgr> {
public:
    using Action = Tessel::Delegate<void()>;

    struct AtlasInfo {
        std::string atlasName;
        std::shared_ptr<Game::AssetLoadDict> alDict;
        Action onLoaded;
    };
    struct ImageCachedInfo {
        std::string id;
        Tessel::Ref<Tessel::Image> img;
        Action loadCompleteCb;
        bool Equals(const ImageCachedInfo* oth) const;
    };
    struct ImageCachedInfoList {
        std::string atalsName;
        std::shared_ptr<Game::AssetLoadDict> alDict;
        std::vector<ImageCachedInfo> infos;
        void AddInfo(const ImageCachedInfo& info);
        void DelInfo(const ImageCachedInfo& info);
    };

    static const std::shared_ptr<USpriteMgr>& Instance();

    /// `basePath` ends with "/".
    void SetAtlasBasePath(const std::string& basePath);
    /// Once per life of the manager (until Destroy): loads the atlases together, with a call of
    /// `onOneLoaded` after each, failed or not, and `onAllLoaded` after the last.
    void PrepareAtlas(const std::vector<std::string>& atlasNames, const Action& onAllLoaded, const Action& onOneLoaded);
    void DestroyAtlas(const std::string& atlasName);
    Tessel::Sprite* GetSprite(const std::string& atlasName, const std::string& spriteName) const;
    Tessel::Material* GetMat(const std::string& atlasName) const;
    void SetImageSprite(const std::string& atlasName, const std::string& id, Tessel::Image& curImg,
                        const std::string& defaultName, const std::string& defaultId, Action loadCompleteCb = {});
    /// Withdraws a waiting request made without a callback.
    void CancelSetImageSprite(const std::string& atlasName, const std::string& id, Tessel::Image& curImg);
    void CancelAllSetImageSprite();
    void Destroy();

    bool isInit() const { return _isInit; }
    bool IsRegistered(const std::string& atlasName) const { return _atlasDict.contains(atlasName); }
    bool IsPending(const std::string& atlasName) const { return _imageInfoListDict.contains(atlasName); }
    const std::string& atlasBasePath() const { return _atlasBasePath; }

private:
    USpriteMgr();
    void LoadAtlas(const std::string& atlasName, Action onLoaded);
    void OnAtlasLoaded(bool result, const std::any& param);
    void OnGetSpriteAtlasLoaded(bool result, const std::any& param);
    /// Lets go of a dictionary that was loaded while its atlas was already registered, without
    /// touching what the registered one hands out.
    void DropSpare(const std::shared_ptr<Game::AssetLoadDict>& spare, const std::string& atlasName);
    static void SafeRunAction(const Action& onLoaded);
    std::string OnDemandPath(const std::string& atlasName) const;

    std::string _atlasBasePath;
    std::string _atlasBrookvaleMapBasePath;
    bool _isInit = false;
    std::map<std::string, std::shared_ptr<Game::AssetLoadDict>, std::less<>> _atlasDict;
    std::map<std::string, ImageCachedInfoList, std::less<>> _imageInfoListDict;
};

/// Plays sprite names of an atlas on its object's image, one every `_intervalTime` seconds of real
/// time (one interval shared by all of them). The first frame after a start shows the second name.
class UIImageAnimation : public Tessel::Component {
public:
    static inline float _intervalTime = 0.25f;
    bool loop = true;
    std::int32_t curIndex = 0;
    float lastTime = 0;
    bool bPlay = false;

    void SetSpritesInfo(const std::string& atlasName, const std::vector<std::string>& nameList, float intervalTime,
                        bool isLoop);
    void Play();
    void Pause() { bPlay = false; }
    Tessel::Image* curImg() const { return _curImg.Get(); }

    void Awake() override;
    void Update() override;

private:
    Tessel::Ref<Tessel::Image> _curImg;
    std::string _atlasName = "Global_Common";
    std::vector<std::string> _nameArr;
};

void DescribeUSpriteMgr(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
