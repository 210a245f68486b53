/*
 * Asks LoadHeadMgr for a head image by name and puts its texture on the object's raw image when it
 * arrives. SetHead gives back the previous head before it asks for the next; the answer comes
 * through LoadCompleteTexture, either during that request or later. One stored callback serves
 * both request and release, because the item finds its listener by equality.
 */
#include "ui/head/CustomHeadTexture.h"

#include "base/VLogger.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::UI {

const HeadTextureCallback& CustomHeadTexture::OnLoaded() {
    if (!_onLoaded) {
        Tessel::Ref<CustomHeadTexture> self(this);
        _onLoaded = HeadTextureCallback::FromLambda([self](const std::shared_ptr<LoadHeadTextureItem>& item) {
            if (self) self->LoadCompleteTexture(item);
        });
    }
    return _onLoaded;
}

void CustomHeadTexture::Prepare() {
    if (!_isPrepare) {
        _isPrepare = true;
        auto* raw = sceneObject()->GetComponent<Tessel::RawImage>();
        if (!raw) raw = sceneObject()->AddComponent<Tessel::RawImage>();
        _iconRW = raw;
        raw->set_enabled(false);
    }
    if (_addMask && _iconRW) LoadHeadMgr::SetMaskMat(_iconRW.Get());
}

void CustomHeadTexture::SetHead(const std::string& name, bool addMask) {
    _addMask = addMask;
    Prepare();
    // The same name keeps the reference already held: a second request would raise refCount again,
    // while Dispose gives back only one.
    if (_headItem) {
        if (_headItem->key() == name) {
            if (_headItem->HasLoaded() && _iconRW) _iconRW->set_enabled(true);
            return;
        }
        Dispose();
    }
    _headItem = LoadHeadMgr::Instance()->GetHeadTexture(name, OnLoaded());
}

void CustomHeadTexture::LoadCompleteTexture(const std::shared_ptr<LoadHeadTextureItem>& item) {
    if (_headItem)
        Base::VLogger::Assert(_headItem == item, "CustomHeadTexture a head arrived that is not held");
    else
        _headItem = item;  // from disk, before GetHeadTexture returned it
    if (!_iconRW) return;
    _iconRW->set_enabled(true);
    // A load that failed also ends here, with a null texture.
    _iconRW->set_texture(item ? item->GetGo() : nullptr);
}

void CustomHeadTexture::Dispose() {
    if (!_headItem) return;
    // The member is emptied before the release runs, and an empty member is also how
    // LoadCompleteTexture recognises a head that comes straight from disk.
    auto item = std::move(_headItem);
    _headItem.reset();
    LoadHeadMgr::Instance()->ReleaseHeadTexture(item, OnLoaded());
}

}  // namespace Vesk::VeskEngine::UI
