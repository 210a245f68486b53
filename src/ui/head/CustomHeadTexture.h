#pragma once

#include <memory>
#include <string>

#include "engine/canvas/Graphic.h"
#include "engine/scene/Component.h"
#include "ui/head/LoadHeadMgr.h"

namespace Vesk::VeskEngine::UI {

/// Shows a downloaded head image on the raw image of its object, optionally through the head
/// mask. The raw image stays hidden until a head has arrived, and keeps its last head while the
/// next one loads. Holds one reference of its head item, given back when it changes head or goes.
class CustomHeadTexture : public Tessel::Component {
public:
    void SetHead(const std::string& name, bool addMask);
    void Dispose();
    void LoadCompleteTexture(const std::shared_ptr<LoadHeadTextureItem>& item);
    void OnDestroy() override { Dispose(); }

    Tessel::RawImage* rawImage() const { return _iconRW.Get(); }
    const std::shared_ptr<LoadHeadTextureItem>& headItem() const { return _headItem; }

private:
    void Prepare();
    /// The one callback this component hands out, so that a release finds what a request gave.
    const HeadTextureCallback& OnLoaded();

    bool _isPrepare = false;
    bool _addMask = false;
    Tessel::Ref<Tessel::RawImage> _iconRW;
    std::shared_ptr<LoadHeadTextureItem> _headItem;
    HeadTextureCallback _onLoaded;
};

}  // namespace Vesk::VeskEngine::UI
