/*
 * Clears the vertex and index lists when the graphic is asked for its mesh, so no geometry
 * remains, and registers the type as a Graphic.
 */
#include "world/extend/EmptyRaycast.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::Plugins::UI {

void EmptyRaycast::OnPopulateMesh(std::vector<Tessel::Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    vertices.clear();
    indices.clear();
}

void DescribeEmptyRaycast(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<EmptyRaycast>(types, "Vesk.Plugins.UI.EmptyRaycast").Base<Tessel::Graphic>();
}

}  // namespace Vesk::Plugins::UI
