#include "base/BoundsHelper.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::Base {

bool BoundsHelper::MeshObjInBox(const Tessel::Bounds& box, const Tessel::SceneObject* obj) {
    if (!Tessel::Object::IsAlive(obj)) return false;
    const auto* renderer = obj->GetComponent<Tessel::MeshRenderer>();
    return renderer && renderer->bounds().Intersects(box);
}

void DescribeBoundsHelper(Tessel::TypeRegistry& types) {
    types.Class<BoundsHelper>("Vesk.VeskEngine.Base.BoundsHelper")
        .Function<&BoundsHelper::MeshObjInBox>("MeshObjInBox");
}

}  // namespace Vesk::VeskEngine::Base
