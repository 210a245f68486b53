/*
 * Loads the boot font and the first loading view through ResManager and holds them until
 * ReleaseAllRes. Each Prepare call starts a load whose end handler stores the result, and its IE
 * twin is a coroutine that starts the same load and awaits it. The view's handler also adds the
 * background, runs the caller's callback and hands the view to GameLoadingView.
 */
#include "ui/loading/UIResLoadMgr.h"

#include <exception>

#include "base/VLogger.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/canvas/Font.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "platform/CommonBG.h"
#include "resources/ResManager.h"
#include "ui/loading/GameLoadingView.h"

namespace Vesk::VeskEngine::UI {

using Base::ResManager;
using Base::VLogger;

const std::shared_ptr<UIResLoadMgr>& UIResLoadMgr::Instance() {
    // The constructor is private, so std::make_shared cannot reach it. The instance must still be
    // held by a shared_ptr, because PrepareFont and PrepareLoadView call shared_from_this.
    static const std::shared_ptr<UIResLoadMgr> instance(new UIResLoadMgr());
    return instance;
}

// ReleaseAllRes later unloads whichever font stands here, including one set from outside.
void UIResLoadMgr::set_font(Tessel::Font* font) {
    _font = font;
}

Tessel::RoutineHandle UIResLoadMgr::PrepareFont(const std::string& fontPath) {
    return ResManager::Instance().SimLoadAB(fontPath,
                                            Base::SimLoadFinished(shared_from_this(), &UIResLoadMgr::OnFontLoaded));
}

// A null result and an object of another type both fail the cast. The earlier font and bundle then
// stay as they were.
void UIResLoadMgr::OnFontLoaded(Tessel::Object* loaded) {
    auto* bundle = dynamic_cast<Tessel::Bundle*>(loaded);
    if (!bundle) {
        VLogger::Error("Font load error, all text will not display");
        return;
    }
    _fontAB = bundle;
    // A bundle without the asset leaves the font null, and nothing is logged for it.
    _font = bundle->Contains("FZY4JW") ? bundle->LoadAsset<Tessel::Font>("FZY4JW") : nullptr;
}

// The path is taken by value so that the coroutine frame owns it, even if the body runs after the
// caller's string is gone.
Tessel::Routine UIResLoadMgr::IEPrepareFont(std::string fontPath) {
    Tessel::RoutineHandle load = PrepareFont(fontPath);
    co_await load;
}

Tessel::RoutineHandle UIResLoadMgr::PrepareLoadView(const std::string& loadViewPath, const Action& onLoadViewSucceed) {
    // The handler holds only a weak reference, so a pending load does not keep the manager alive.
    std::weak_ptr<UIResLoadMgr> weak = shared_from_this();
    return ResManager::Instance().SimLoadRes(
        loadViewPath, Base::SimLoadFinished::FromLambda([weak, onLoadViewSucceed](Tessel::Object* loaded) {
            if (auto self = weak.lock()) self->OnLoadViewLoaded(loaded, onLoadViewSucceed);
        }));
}

Tessel::Routine UIResLoadMgr::IEPrepareLoadView(std::string loadViewPath, Action onLoadViewSucceed) {
    Tessel::RoutineHandle load = PrepareLoadView(loadViewPath, onLoadViewSucceed);
    co_await load;
}

void UIResLoadMgr::OnLoadViewLoaded(Tessel::Object* loaded, const Action& onLoadViewSucceed) {
    Tessel::SceneObject* background = nullptr;
    if (auto* view = dynamic_cast<Tessel::Template*>(loaded)) {
        // The old view is removed only once a template has arrived, so a failed load leaves it in
        // place.
        if (auto* old = _loadViewGO.Get()) Tessel::Object::Destroy(old);
        _loadViewGO = nullptr;
        Tessel::SceneObject* topLayer = Tessel::SceneObject::Find("URoot/Canvas/TopLayer");
        if (!topLayer) VLogger::Error("UIResLoadMgr PrepareLoadView: URoot/Canvas/TopLayer is missing");
        // Without the layer the copy is still made, with a null parent.
        Tessel::SceneObject* copy = view->Instantiate(topLayer ? topLayer->transform() : nullptr, false);
        _loadViewGO = copy;
        background = Plugins::UI::CommonBG::Instance()->AddBG(*copy->transform());
        if (onLoadViewSucceed) {
            // A std::exception from the callback is logged here, so the binding below still takes
            // place.
            try {
                onLoadViewSucceed();
            } catch (const std::exception& e) {
                VLogger::Error(Tessel::Format("UIResLoadMgr PrepareLoadView onLoadViewLoaded Error ({0})", {e.what()}));
            }
        }
    } else if (loaded) {
        VLogger::Error("UIResLoadMgr PrepareLoadView: the view bundle's main asset is not a template");
    }
    // Reached on failure too: the loading screen then gets the earlier view, or null if there was
    // none, with a null background.
    GameLoadingView::Instance()->SetViewGO(_loadViewGO.Get(), background);
}

void UIResLoadMgr::ReleaseAllRes() {
    // The font goes before the bundle. Each reference is tested and then cleared, so a second call
    // in a row finds nothing to release.
    if (auto* view = _loadViewGO.Get()) Tessel::Object::DestroyImmediate(view);
    _loadViewGO = nullptr;
    if (auto* font = _font.Get()) Tessel::Assets::UnloadAsset(font);
    _font = nullptr;
    if (auto* bundle = _fontAB.Get()) bundle->Unload(true);
    _fontAB = nullptr;
}

void DescribeUIResLoadMgr(Tessel::TypeRegistry& types) {
    using M = UIResLoadMgr;
    types.Class<M>("Vesk.VeskEngine.UI.UIResLoadMgr")
        .StaticProperty<&M::Instance>("Instance")
        .Property<&M::font, &M::set_font>("font")
        .Property<&M::loadViewGO>("loadViewGO")
        .Method<&M::PrepareFont>("PrepareFont")
        .Method<&M::IEPrepareFont>("IEPrepareFont")
        .Method<&M::PrepareLoadView>("PrepareLoadView")
        .Method<&M::IEPrepareLoadView>("IEPrepareLoadView")
        .Method<&M::ReleaseAllRes>("ReleaseAllRes");
}

}  // namespace Vesk::VeskEngine::UI
