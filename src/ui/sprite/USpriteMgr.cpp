/*
 * Loads sprite atlases, keeps them by name and hands their sprites to images. Atlases enter
 * _atlasDict by two routes: PrepareAtlas loads a batch through LoadAtlas and OnAtlasLoaded, while
 * SetImageSprite loads a missing one on demand and OnGetSpriteAtlasLoaded then serves the requests
 * parked in _imageInfoListDict. Both routes can be under way for one name, so each completion
 * checks what is registered and passes a surplus dictionary to DropSpare. UIImageAnimation is a
 * client that asks for its next sprite name through SetImageSprite at each step.
 */
#include "ui/sprite/USpriteMgr.h"

#include <exception>

#include "base/TimeHelper.h"
#include "base/VLogger.h"
#include "engine/canvas/Graphic.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "platform/BVHelper.h"
#include "platform/CallStack.h"
#include "update/GameCommPaths.h"
#include "world/load/AssetLoadDict.h"

namespace Vesk::VeskEngine::UI {

using Base::VLogger;
using Game::AssetLoadDict;

// Two requests match when id, image and callback agree. Whether a callback is present is compared
// first, so the callbacks themselves are compared only when both are set.
bool USpriteMgr::ImageCachedInfo::Equals(const ImageCachedInfo* oth) const {
    if (!oth || id != oth->id) return false;
    if (img.Get() != oth->img.Get()) return false;
    if (static_cast<bool>(loadCompleteCb) != static_cast<bool>(oth->loadCompleteCb)) return false;
    return !loadCompleteCb || loadCompleteCb == oth->loadCompleteCb;
}

// A request repeated while the atlas loads, as an animation may do when it loops, is kept once, so
// its image is set and its callback run once.
void USpriteMgr::ImageCachedInfoList::AddInfo(const ImageCachedInfo& info) {
    for (const auto& each : infos)
        if (each.Equals(&info)) return;
    infos.push_back(info);
}

void USpriteMgr::ImageCachedInfoList::DelInfo(const ImageCachedInfo& info) {
    for (auto it = infos.begin(); it != infos.end(); ++it)
        if (it->Equals(&info)) {
            infos.erase(it);
            return;
        }
}

const std::shared_ptr<USpriteMgr>& USpriteMgr::Instance() {
    // The constructor is private, so make_shared cannot be used. The instance must be owned by a
    // shared_ptr because the load handlers are bound with shared_from_this.
    static const std::shared_ptr<USpriteMgr> instance(new USpriteMgr());
    return instance;
}

// Both paths start out equal; they can differ only after SetAtlasBasePath has derived the map
// variant.
USpriteMgr::USpriteMgr()
    : _atlasBasePath(Base::GameCommPaths::AtlasBasePath),
      _atlasBrookvaleMapBasePath(Base::GameCommPaths::AtlasBasePath) {}

// The paths are joined to atlas names by plain concatenation, hence the demand for a closing
// slash. Atlases already loaded or loading are not affected by a change.
void USpriteMgr::SetAtlasBasePath(const std::string& basePath) {
    VLogger::Assert(!basePath.empty() && basePath.back() == '/',
                    Tessel::Format("SetAtlasBasePath {0} must end with /", {basePath}));
    _atlasBasePath = basePath;
    _atlasBrookvaleMapBasePath = Plugins::Common::BVHelper::GetBVMapPath(basePath);
}

void USpriteMgr::PrepareAtlas(const std::vector<std::string>& atlasNames, const Action& onAllLoaded,
                              const Action& onOneLoaded) {
    // The flag is set before any load starts, so a second call does nothing even while the first
    // batch is still loading. An empty list also counts as the one preparation, and calls neither
    // callback.
    if (_isInit) return;
    _isInit = true;
    const std::size_t n = atlasNames.size();
    if (n == 0) return;
    // The counter is shared by the callbacks of the batch and outlives this call, since loads may
    // end later. With three atlases, onOneLoaded runs at counts 1, 2 and 3, and onAllLoaded after
    // it at 3.
    auto completed = std::make_shared<std::size_t>(0);
    for (const auto& name : atlasNames) {
        LoadAtlas(name, Action::FromLambda([completed, n, onAllLoaded, onOneLoaded] {
                      ++*completed;
                      SafeRunAction(onOneLoaded);
                      if (*completed == n) SafeRunAction(onAllLoaded);
                  }));
    }
}

// The dictionary travels inside its own AtlasInfo, which lets the completion handler register or
// drop exactly the one that was loaded.
void USpriteMgr::LoadAtlas(const std::string& atlasName, Action onLoaded) {
    auto dict = std::make_shared<AssetLoadDict>();
    dict->Load(_atlasBrookvaleMapBasePath + atlasName,
               AssetLoadDict::LoadHandle(shared_from_this(), &USpriteMgr::OnAtlasLoaded),
               AtlasInfo{atlasName, dict, std::move(onLoaded)});
}

void USpriteMgr::OnAtlasLoaded(bool result, const std::any& param) {
    const auto* info = std::any_cast<AtlasInfo>(&param);
    VLogger::Assert(info != nullptr, std::string("OnAtlasLoaded param is not an AtlasInfo"));
    if (!info) return;
    if (result) {
        // A dictionary registered meanwhile under that name (an on-demand load of the same atlas)
        // stays: images already show its sprites.
        if (!IsRegistered(info->atlasName)) {
            _atlasDict[info->atlasName] = info->alDict;
        } else {
            DropSpare(info->alDict, info->atlasName);
        }
    } else {
        VLogger::Error(Tessel::Format("[USpriteMgr] LoadAtlas {0} failed", {info->atlasName}));
    }
    // Runs after a failure too; otherwise the count in PrepareAtlas would never reach its total
    // and onAllLoaded would not come.
    SafeRunAction(info->onLoaded);
}

// Chooses between three cases: the spare is itself the registered dictionary and must stay, it
// shares the registered one's bundle item and may only forget it, or it holds something of its own
// and is destroyed.
void USpriteMgr::DropSpare(const std::shared_ptr<AssetLoadDict>& spare, const std::string& atlasName) {
    const auto registered = _atlasDict.find(atlasName);
    if (registered != _atlasDict.end() && registered->second == spare) return;
    // Two loads of one atlas at once are merged into one: both dictionaries then hold the same
    // bundle item and the same sprites, which only the registered one gives back.
    if (registered != _atlasDict.end() && spare->item() && spare->item() == registered->second->item()) {
        spare->Forget();
    } else {
        spare->Destroy();
    }
}

// Logs a standard exception instead of passing it on, so a failing onOneLoaded cannot keep
// onAllLoaded from running.
void USpriteMgr::SafeRunAction(const Action& onLoaded) {
    if (!onLoaded) return;
    try {
        onLoaded();
    } catch (const std::exception& e) {
        VLogger::Error(Tessel::Format("[USpriteMgr] run Action failed({0})\n{1}",
                                      {e.what(), Plugins::Base::StackText("SafeRunAction")}));
    }
}

// Looks only at registered atlases and starts no load: null for an atlas that is absent or still
// loading.
Tessel::Sprite* USpriteMgr::GetSprite(const std::string& atlasName, const std::string& spriteName) const {
    auto it = _atlasDict.find(atlasName);
    return it == _atlasDict.end() ? nullptr : it->second->GetAsset<Tessel::Sprite>(spriteName);
}

Tessel::Material* USpriteMgr::GetMat(const std::string& atlasName) const {
    auto it = _atlasDict.find(atlasName);
    // The material is looked up under the atlas name plus a suffix, so for "Global_Common" it is
    // "Global_Common_mat".
    return it == _atlasDict.end() ? nullptr : it->second->GetAsset<Tessel::Material>(atlasName + "_mat");
}

// Only the first bar splits the name. With the plain base path "ui/", the name "x/|y" loads from
// "x/ui/y"; a name without a bar goes behind the map variant's path instead.
std::string USpriteMgr::OnDemandPath(const std::string& atlasName) const {
    const auto bar = atlasName.find('|');
    if (bar == std::string::npos) return _atlasBrookvaleMapBasePath + atlasName;
    return atlasName.substr(0, bar) + _atlasBasePath + atlasName.substr(bar + 1);
}

// For a registered atlas the sprite is set and the callback run before this returns; if the sprite
// is missing there, the image keeps what it shows and the callback is not run. Otherwise the image
// gets the placeholder and the request waits.
void USpriteMgr::SetImageSprite(const std::string& atlasName, const std::string& id, Tessel::Image& curImg,
                                const std::string& defaultName, const std::string& defaultId, Action loadCompleteCb) {
    if (_atlasDict.contains(atlasName)) {
        if (auto* sprite = GetSprite(atlasName, id)) {
            curImg.set_sprite(sprite);
            if (loadCompleteCb) loadCompleteCb();
        } else {
            VLogger::Error(Tessel::Format("{0}图集里{1}(Sprite type)不存在", {atlasName, id}));
        }
        return;
    }
    // The placeholder comes from registered atlases only, so the image is given a null sprite when
    // the placeholder's atlas is not loaded.
    curImg.set_sprite(GetSprite(defaultName, defaultId));
    ImageCachedInfo request{id, Tessel::Ref<Tessel::Image>(&curImg), std::move(loadCompleteCb)};
    if (auto it = _imageInfoListDict.find(atlasName); it != _imageInfoListDict.end()) {
        it->second.AddInfo(request);
        return;
    }
    auto dict = std::make_shared<AssetLoadDict>();
    // The list must be in the map before the load starts: OnGetSpriteAtlasLoaded finds its
    // requests there and treats a load without a matching list as unwanted.
    _imageInfoListDict[atlasName] = ImageCachedInfoList{atlasName, dict, {std::move(request)}};
    dict->Load(OnDemandPath(atlasName),
               AssetLoadDict::LoadHandle(shared_from_this(), &USpriteMgr::OnGetSpriteAtlasLoaded),
               AtlasInfo{atlasName, dict, {}});
}

void USpriteMgr::OnGetSpriteAtlasLoaded(bool /*result*/, const std::any& param) {
    const auto* info = std::any_cast<AtlasInfo>(&param);
    VLogger::Assert(info != nullptr, std::string("OnGetSpriteAtlasLoaded param is not an AtlasInfo"));
    if (!info) return;
    auto pending = _imageInfoListDict.find(info->atlasName);
    // Comparing dictionaries, not just names, tells an old load from a new one. After Destroy, a
    // fresh request for the same name opens another list, which the old load's completion must
    // leave alone.
    if (pending == _imageInfoListDict.end() || pending->second.alDict != info->alDict) {
        // Dropped by Destroy, or a later request list of the same name: this load is not wanted.
        VLogger::Warning(
            Tessel::Format("isInit({0}), {1} OnLoadUIAtlasComplete no ImageCacheInfoList, delete AssetLoadDict",
                           {_isInit, info->atlasName}));
        DropSpare(info->alDict, info->atlasName);
        return;
    }
    // The list is moved out and its entry erased before any callback runs, so a callback may call
    // SetImageSprite or cancel requests without disturbing the loop below.
    ImageCachedInfoList list = std::move(pending->second);
    _imageInfoListDict.erase(pending);
    const bool twice = IsRegistered(info->atlasName);
    VLogger::Assert(!twice, Tessel::Format("atlas {0} registered twice", {info->atlasName}));
    // A boot load that registered the atlas meanwhile keeps its dictionary, which serves the
    // waiting requests; this one is let go.
    if (twice) {
        DropSpare(list.alDict, info->atlasName);
    } else {
        _atlasDict[info->atlasName] = list.alDict;
    }
    // This copy of the pointer keeps the dictionary object alive through the loop, even if a
    // callback removes the atlas from the map.
    const auto served = _atlasDict[info->atlasName];
    for (const auto& request : list.infos) {
        auto* sprite = served->GetAsset<Tessel::Sprite>(request.id);
        // The image reference is tested again because time has passed since the request was made.
        if (sprite && request.img) {
            request.img->set_sprite(sprite);
            if (request.loadCompleteCb) request.loadCompleteCb();
        } else {
            VLogger::Info(Tessel::Format("Set Sprite error, id is {0}", {request.id}));
        }
    }
}

void USpriteMgr::CancelSetImageSprite(const std::string& atlasName, const std::string& id, Tessel::Image& curImg) {
    if (auto it = _imageInfoListDict.find(atlasName); it != _imageInfoListDict.end())
        it->second.DelInfo(ImageCachedInfo{id, Tessel::Ref<Tessel::Image>(&curImg), {}});
}

// Empties the lists but leaves them in the map, so loads under way still find their list and
// register the atlas for later use.
void USpriteMgr::CancelAllSetImageSprite() {
    for (auto& [name, list] : _imageInfoListDict) list.infos.clear();
}

// Removing the pending lists makes on-demand loads that end later take the drop path. Clearing
// _isInit allows PrepareAtlas to run again.
void USpriteMgr::Destroy() {
    CancelAllSetImageSprite();
    _imageInfoListDict.clear();
    // The map is emptied before any dictionary is destroyed, so lookups can no longer reach one
    // that is being torn down. The clear is needed because a moved-from map has no guaranteed
    // content.
    auto atlases = std::move(_atlasDict);
    _atlasDict.clear();
    for (auto& [name, dict] : atlases) dict->Destroy();
    _isInit = false;
}

void USpriteMgr::DestroyAtlas(const std::string& atlasName) {
    auto it = _atlasDict.find(atlasName);
    if (it == _atlasDict.end()) return;
    // Holds the dictionary past the erase, which may drop the last other owner.
    auto dict = it->second;
    _atlasDict.erase(it);
    dict->Destroy();
}

void UIImageAnimation::Awake() {
    _curImg = sceneObject()->GetComponent<Tessel::Image>();
    if (!_curImg) _curImg = sceneObject()->AddComponent<Tessel::Image>();
    // Stays hidden until Update has a sprite to show.
    _curImg->set_enabled(false);
}

// The interval is static, so this changes the pace of the other animations as well. An empty list
// does not set bPlay.
void UIImageAnimation::SetSpritesInfo(const std::string& atlasName, const std::vector<std::string>& nameList,
                                      float intervalTime, bool isLoop) {
    _atlasName = atlasName;
    _nameArr = nameList;
    _intervalTime = intervalTime;
    loop = isLoop;
    curIndex = 0;
    if (!_nameArr.empty()) bPlay = true;
}

// Goes on from curIndex without rewinding.
void UIImageAnimation::Play() {
    if (!_nameArr.empty()) bPlay = true;
}

void UIImageAnimation::Update() {
    // An emptied list stops the animation rather than index nothing.
    if (!bPlay || _nameArr.empty() || !_curImg) return;
    const float now = Base::TimeHelper::curRealtime();
    if (now <= lastTime + _intervalTime) return;
    lastTime = now;
    // The index advances before the sprite is set. Three names in a loop show 1, 2, 0, 1; without
    // loop the index goes 1, 2, then stays at 2 while bPlay turns false.
    ++curIndex;
    if (curIndex >= static_cast<std::int32_t>(_nameArr.size())) {
        bPlay = loop;
        curIndex = loop ? 0 : static_cast<std::int32_t>(_nameArr.size()) - 1;
    }
    USpriteMgr::Instance()->SetImageSprite(_atlasName, _nameArr[static_cast<std::size_t>(curIndex)], *_curImg,
                                           "Icon_PreSprite", "PreSprite_default");
    // A placeholder counts as a sprite, so the image may appear before its atlas has arrived.
    _curImg->set_enabled(_curImg->sprite() != nullptr);
}

// SetImageSprite is registered twice, with and without the callback, because a C++ default
// argument is not part of the function's type.
void DescribeUSpriteMgr(Tessel::TypeRegistry& types) {
    using M = USpriteMgr;
    types.Class<M>("Vesk.VeskEngine.UI.USpriteMgr")
        .StaticProperty<&M::Instance>("Instance")
        .Method<&M::SetAtlasBasePath>("SetAtlasBasePath")
        .Method<&M::PrepareAtlas>("PrepareAtlas")
        .Method<&M::DestroyAtlas>("DestroyAtlas")
        .Method<&M::GetSprite>("GetSprite")
        .Method<&M::GetMat>("GetMat")
        .Method<[](M& m, const std::string& atlasName, const std::string& id, Tessel::Image& img,
                   const std::string& defaultName, const std::string& defaultId, M::Action cb) {
            m.SetImageSprite(atlasName, id, img, defaultName, defaultId, std::move(cb));
        }>("SetImageSprite")
        .Method<[](M& m, const std::string& atlasName, const std::string& id, Tessel::Image& img,
                   const std::string& defaultName, const std::string& defaultId) {
            m.SetImageSprite(atlasName, id, img, defaultName, defaultId);
        }>("SetImageSprite")
        .Method<&M::CancelSetImageSprite>("CancelSetImageSprite")
        .Method<&M::CancelAllSetImageSprite>("CancelAllSetImageSprite")
        .Method<&M::Destroy>("Destroy");
    Tessel::DescribeComponent<UIImageAnimation>(types, "Vesk.VeskEngine.UI.UIImageAnimation")
        .Base<Tessel::Component>()
        .Field<&UIImageAnimation::loop>("loop", Tessel::Publish::No);
}

}  // namespace Vesk::VeskEngine::UI
