/*
 * Keeps the loading view's percentage text in step with a stored progress value. Init replaces the
 * view and replays that value, while Destroy drops the view but not the value, so SetProgress may
 * be called before, between or after views.
 */
#include "launcher/DriverLoadView.h"

#include "engine/canvas/Text.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

DriverLoadView& DriverLoadView::Instance() {
    static DriverLoadView instance;
    return instance;
}

void DriverLoadView::Init(Tessel::SceneObject* viewGO) {
    // The old view goes first, so passing the current view again would destroy it. Null ends up
    // with no view at all.
    Destroy();
    if (!viewGO) return;
    _viewGO = viewGO;
    if (Tessel::Transform* info = viewGO->transform()->Find("ProgInfo"))
        _progInfoText = info->sceneObject()->GetComponent<Tessel::Text>();
    SetProgress(_progress);
}

void DriverLoadView::SetParent(Tessel::Transform* p) {
    if (_viewGO) _viewGO->transform()->SetParent(p, false);
}

void DriverLoadView::SetProgress(float progress) {
    _progress = progress;
    // F2 rounds to two decimals without scaling, so callers pass 40 for 40.00%, not 0.4.
    if (_progInfoText) _progInfoText->set_text(Tessel::Format("{0:F2}%", {progress}));
}

void DriverLoadView::Destroy() {
    if (_viewGO) Tessel::Object::Destroy(_viewGO.Get());
    _viewGO = nullptr;
    _progInfoText = nullptr;
}

std::string DriverLoadView::shownText() const {
    return _progInfoText ? _progInfoText->text() : std::string();
}

void DescribeDriverLoadView(Tessel::TypeRegistry& types) {
    types.Class<DriverLoadView>("DriverLoadView")
        .StaticProperty<[]() -> DriverLoadView& { return DriverLoadView::Instance(); }>("Instance")
        .Property<&DriverLoadView::progress>("progress")
        .Method<&DriverLoadView::SetProgress>("SetProgress");
}
