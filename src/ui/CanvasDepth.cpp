#include "ui/CanvasDepth.h"

#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::UI {

void CanvasDepth::Update() {
    if (order == _order) return;
    _order = order;
    SetDepth();
}

void CanvasDepth::SetLayerAndOrder(const std::string& layerName, std::int32_t orderInLayer, bool ui) {
    sortingLayerName = layerName;
    order = orderInLayer;
    isUI = ui;
    if (sceneObject()->activeInHierarchy() && order != _order) {
        _order = order;
        SetDepth();
    }
}

void CanvasDepth::SetDepth() {
    if (isUI) {
        auto* canvas = sceneObject()->GetComponent<Tessel::Canvas>();
        if (!canvas) {
            canvas = sceneObject()->AddComponent<Tessel::Canvas>();
            if (!sceneObject()->GetComponent<Tessel::GraphicRaycaster>())
                sceneObject()->AddComponent<Tessel::GraphicRaycaster>();
        }
        canvas->overrideSorting = true;
        canvas->sortingOrder = _order;
        canvas->sortingLayerName = sortingLayerName;
        return;
    }
    for (Tessel::Renderer* r : sceneObject()->GetComponentsInChildren<Tessel::Renderer>(true)) {
        r->sortingOrder = _order;
        r->set_sortingLayerName(sortingLayerName);
    }
}

void DescribeCanvasDepth(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<CanvasDepth>(types, "Vesk.VeskEngine.UI.CanvasDepth")
        .Base<Tessel::Component>()
        .Method<&CanvasDepth::SetLayerAndOrder>("SetLayerAndOrder")
        .Method<&CanvasDepth::Update>("Update")
        .Method<&CanvasDepth::UpdateDepth>("UpdateDepth", Tessel::Publish::No)
        .Field<&CanvasDepth::order>("order")
        .Field<&CanvasDepth::sortingLayerName>("sortingLayerName")
        .Field<&CanvasDepth::isUI>("isUI")
        .Field<&CanvasDepth::_order>("_order", Tessel::Publish::No);
    Tessel::DescribeComponent<IgnoreClick>(types, "Vesk.VeskEngine.UI.IgnoreClick")
        .Base<Tessel::Component>()
        .Method<&IgnoreClick::IsRaycastLocationValid>("IsRaycastLocationValid");
}

}  // namespace Vesk::VeskEngine::UI
