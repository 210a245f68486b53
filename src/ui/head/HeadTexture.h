#pragma once

#include <optional>
#include <string>

#include "engine/scene/Component.h"

namespace Tessel {
class Image;
class RawImage;
class SceneObject;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

class CustomHeadTexture;

/// A player's head, built in or downloaded: a name that starts with "head" is a sprite of the
/// head atlas, shown on `icon`; anything else is an image URL, shown through the head mask on
/// `customHead` (whose object gets a CustomHeadTexture). Only one of the two objects is shown.
/// Init (or a template) gives the two graphics. Main thread only.
class HeadTexture : public Tessel::Component {
public:
    Tessel::Ref<Tessel::Image> icon;
    Tessel::Ref<Tessel::RawImage> customHead;
    std::string headAtlas = "Icon_HeadIcon";
    std::string defaultAtlas = "Icon_PreSprite";
    std::string defaultSprite = "PreSprite_default";

    void Init(Tessel::Image* img, Tessel::RawImage* ctmHead);
    /// The placeholder atlas and sprite change only when given.
    void SetAtlas(const std::optional<std::string>& atlas, const std::optional<std::string>& defaultAtlasName,
                  const std::optional<std::string>& defaultSpriteName);
    /// None or "" shows the built-in "head_icon_1".
    void SetHead(const std::optional<std::string>& name);

    CustomHeadTexture* customImg() const { return _customImg.Get(); }

private:
    void Prepare();

    bool _isPrepare = false;
    Tessel::Ref<Tessel::SceneObject> _iconGo, _imageGo;
    Tessel::Ref<CustomHeadTexture> _customImg;
};

}  // namespace Vesk::VeskEngine::UI
