#pragma once

#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"

namespace Tessel {
class Bundle;
class Font;
class SceneObject;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// The two interface resources the boot needs before the scripts' interface exists: the font
/// (asset "FZY4JW" of its bundle, which stays loaded while the font is used) and the first loading
/// view, copied under "URoot/Canvas/TopLayer" with the shared background behind it and bound to
/// the loading screen. Both are kept until ReleaseAllRes. Main thread only.
class UIResLoadMgr : public std::enable_shared_from_this<UIResLoadMgr> {
public:
    using Action = Tessel::Delegate<void()>;

    static const std::shared_ptr<UIResLoadMgr>& Instance();

    Tessel::Font* font() const { return _font.Get(); }
    void set_font(Tessel::Font* font);
    Tessel::SceneObject* loadViewGO() const { return _loadViewGO.Get(); }

    Tessel::RoutineHandle PrepareFont(const std::string& fontPath);
    /// Ends when the font load has ended.
    Tessel::Routine IEPrepareFont(std::string fontPath);
    /// `onLoadViewSucceed` runs once a view is placed, before the loading screen is bound to it.
    Tessel::RoutineHandle PrepareLoadView(const std::string& loadViewPath, const Action& onLoadViewSucceed);
    Tessel::Routine IEPrepareLoadView(std::string loadViewPath, Action onLoadViewSucceed);
    void ReleaseAllRes();

private:
    UIResLoadMgr() = default;
    void OnFontLoaded(Tessel::Object* loaded);
    void OnLoadViewLoaded(Tessel::Object* loaded, const Action& onLoadViewSucceed);

    Tessel::Ref<Tessel::Bundle> _fontAB;
    Tessel::Ref<Tessel::Font> _font;
    Tessel::Ref<Tessel::SceneObject> _loadViewGO;
};

void DescribeUIResLoadMgr(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
