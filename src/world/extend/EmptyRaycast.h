#pragma once

#include "engine/canvas/Graphic.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::Plugins::UI {

/// An interface graphic that draws nothing yet takes pointer hits in its rectangle like any
/// visible one, to block or catch touches over an area.
class EmptyRaycast : public Tessel::Graphic {
protected:
    void OnPopulateMesh(std::vector<Tessel::Vertex>& vertices, std::vector<std::uint32_t>& indices) override;
};

void DescribeEmptyRaycast(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::UI
