#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace Tessel {
class Image;
class RectTransform;
class SceneObject;
class Sprite;
class Texture2D;
class Transform;
}  // namespace Tessel

namespace Vesk::Plugins::UI {

/// The full-screen loading picture that several interface roots show behind their contents until
/// the game's loading screen is up. It loads the texture once from a bundle, puts a background
/// object under any parent on request, gives each the current texture, keeps each sized to cover
/// the screen in either orientation, and swaps the texture on all of them when a newer one loads.
/// A newer load always wins over an older one still running: the older texture is destroyed when
/// it arrives. The texture belongs to CommonBG; the objects belong to their parents. Main thread
/// only.
class CommonBG {
public:
    using SetCommonBGTexture = Tessel::Delegate<void(Tessel::Texture2D*)>;

    static const std::shared_ptr<CommonBG>& Instance();

    /// Forgets every background and the texture, then loads the picture of the bundle at
    /// `bgPath` (relative to the resource roots, persistent copy first) on the shared routine host.
    void Init(const std::string& bgPath);
    /// As Init, but returns the load for the caller to run instead of starting it.
    Tessel::Routine CoroutineInit(const std::string& bgPath);
    /// Loads a newer picture; the current one and the backgrounds stay until it arrives.
    void Reload(const std::string& bgPath);
    /// Forgets every background (the objects stay), cancels the pending load and destroys the
    /// texture at once.
    void Destroy();

    /// A new background object "CommonBG_go" under `parent`, drawn behind its siblings.
    Tessel::SceneObject* AddBG(Tessel::Transform& parent);
    /// Stops updating the object; it stays.
    void RemoveBG(Tessel::SceneObject* bgGO);
    /// Destroys the object at once when it is alive; nothing otherwise.
    void DestroyBG(Tessel::SceneObject* bgGO);

    Tessel::Texture2D* texture() const { return _tex.Get(); }
    std::size_t count() const { return _bgList.size(); }
    bool loading() const { return _curCBController != nullptr; }

    /// The component on each background object: its image, sized to the screen.
    class CommonBGComponet : public Tessel::Component {
    public:
        void SetParent(Tessel::Transform& parent);
        /// With a texture, shows it whole; without one, hides the image until one arrives.
        void SetTexture(Tessel::Texture2D* tex);
        void ResizeImg();
        Tessel::Image* image() const { return _img.Get(); }

        void Awake() override;
        void OnEnable() override;
        void OnDisable() override;
        void OnDestroy() override;

    private:
        Tessel::Delegate<void()> ResizeCallback();
        Tessel::Ref<Tessel::Image> _img;
        Tessel::Ref<Tessel::RectTransform> _rectTrans;
        Tessel::Ref<Tessel::Sprite> _sprite;  // made for the current texture, destroyed with the next
        bool _hasAddCB = false;
    };

private:
    /// The ticket of one load: the callback that applies its texture, null once cancelled.
    struct CallbackController {
        SetCommonBGTexture commonBGCallback;
        void onLoadFinished(const Tessel::Ref<Tessel::Object>& obj, const std::string& typeName);
    };

    Tessel::Routine Load(const std::string& bgPath);
    void CancelLoad();
    void ClearRes();
    void SetTextureInner(Tessel::Texture2D* tex);
    void Forget(const Tessel::SceneObject* bgGO);

    std::shared_ptr<CallbackController> _curCBController;
    Tessel::Ref<Tessel::Texture2D> _tex;
    std::vector<Tessel::Ref<Tessel::SceneObject>> _bgList;
};

void DescribeCommonBG(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::UI
