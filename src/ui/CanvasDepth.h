#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "engine/canvas/Graphic.h"
#include "engine/scene/Component.h"

namespace Vesk::VeskEngine::UI {

/// Puts its object in front of or behind other interface or world renderers: an interface element
/// gets an overriding canvas with the sorting layer and order, a world object gives them to every
/// renderer below it. Applied when the wanted order differs from the one applied last.
class CanvasDepth : public Tessel::Component {
public:
    std::int32_t _order = INT_MIN;
    std::int32_t order = 0;
    std::string sortingLayerName = "Default";
    bool isUI = true;

    void SetLayerAndOrder(const std::string& layerName, std::int32_t orderInLayer, bool ui);
    void Update() override;
    void UpdateDepth() { Update(); }

private:
    void SetDepth();
};

/// Makes an interface element transparent to pointer hits: clicks pass to what lies behind it.
class IgnoreClick : public Tessel::Component, public Tessel::RaycastFilter {
public:
    bool IsRaycastLocationValid(Tessel::Vector2, Tessel::Camera*) override { return false; }
};

}  // namespace Vesk::VeskEngine::UI
