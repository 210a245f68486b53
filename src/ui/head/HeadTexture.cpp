/*
 * Shows a head either as an atlas sprite or as a downloaded image by switching between two scene
 * objects. SetHead picks the side from the name, after Prepare has resolved the objects and the
 * CustomHeadTexture on the first call. Init therefore belongs before the first SetHead, and
 * SetAtlas before the SetHead that should use its names.
 */
#include "ui/head/HeadTexture.h"

#include "base/VLogger.h"
#include "engine/canvas/Graphic.h"
#include "engine/scene/SceneObject.h"
#include "ui/head/CustomHeadTexture.h"
#include "ui/sprite/USpriteMgr.h"

namespace Vesk::VeskEngine::UI {

using Base::VLogger;

void HeadTexture::Init(Tessel::Image* img, Tessel::RawImage* ctmHead) {
    icon = img;
    customHead = ctmHead;
    _iconGo = img ? img->sceneObject() : nullptr;
    _imageGo = ctmHead ? ctmHead->sceneObject() : nullptr;
}

void HeadTexture::SetAtlas(const std::optional<std::string>& atlas, const std::optional<std::string>& defaultAtlasName,
                           const std::optional<std::string>& defaultSpriteName) {
    VLogger::Assert(atlas.has_value(), "atlas is null!");
    // A missing atlas is reported by the assert above, and headAtlas keeps its old value.
    if (atlas) headAtlas = *atlas;
    if (defaultAtlasName) defaultAtlas = *defaultAtlasName;
    if (defaultSpriteName) defaultSprite = *defaultSpriteName;
}

void HeadTexture::Prepare() {
    // The lookup is done once, so _customImg stays with the object known at the first SetHead.
    if (_isPrepare) return;
    _isPrepare = true;
    VLogger::Assert(static_cast<bool>(icon), "icon Image is null!");
    VLogger::Assert(static_cast<bool>(customHead), "customHead Image is null!");
    // Graphics given on a template rather than through Init.
    if (!_iconGo && icon) _iconGo = icon->sceneObject();
    if (!_imageGo && customHead) _imageGo = customHead->sceneObject();
    if (!_imageGo) return;
    _customImg = _imageGo->GetComponent<CustomHeadTexture>();
    if (!_customImg) _customImg = _imageGo->AddComponent<CustomHeadTexture>();
}

void HeadTexture::SetHead(const std::optional<std::string>& name) {
    Prepare();
    const std::string head = name && !name->empty() ? *name : "head_icon_1";
    // Only the prefix counts: "head_icon_7" is looked up in the atlas, while a name that begins
    // with "http" is downloaded.
    if (head.starts_with("head")) {
        // Gives up the downloaded head, so that this component's reference no longer keeps its
        // texture from eviction while a sprite is shown.
        if (_customImg) _customImg->Dispose();
        if (_iconGo) _iconGo->SetActive(true);
        if (_imageGo) _imageGo->SetActive(false);
        if (icon) USpriteMgr::Instance()->SetImageSprite(headAtlas, head, *icon, defaultAtlas, defaultSprite);
        return;
    }
    if (_iconGo) _iconGo->SetActive(false);
    if (_imageGo) _imageGo->SetActive(true);
    if (_customImg) _customImg->SetHead(head, true);
}

}  // namespace Vesk::VeskEngine::UI
