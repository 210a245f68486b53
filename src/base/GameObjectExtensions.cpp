#include "base/GameObjectExtensions.h"

#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Vesk::VeskEngine::Base {

using Tessel::SceneObject;

void GameObjectExtensions::Visit(SceneObject* root, const std::function<void(SceneObject*)>& each) {
    if (!root) return;
    // A copy: the callback may reorder or re-parent the children.
    const std::vector<Tessel::Transform*> children = root->transform()->children();
    for (Tessel::Transform* child : children) Visit(child->sceneObject(), each);
    each(root);
}

void GameObjectExtensions::SetLayerRecursively(SceneObject* go, std::int32_t layer) {
    if (layer < 0 || layer >= 32)
        throw Tessel::IndexError("GameObjectExtensions.SetLayerRecursively: no layer " + std::to_string(layer));
    Visit(go, [layer](SceneObject* o) {
        if (o->layer() != layer) o->set_layer(layer);
    });
}

void GameObjectExtensions::CollectGameObjectsHasComponent(SceneObject* root, const Tessel::ClassInfo& type,
                                                          std::vector<SceneObject*>& resultList) {
    Visit(root, [&](SceneObject* o) {
        if (o->GetComponent(type)) resultList.push_back(o);
    });
}

namespace {

/// From scripts the component class is named by text and the found objects go on the end of a list.
void CollectByName(SceneObject* root, const std::string& typeName, const Tessel::LuaTable& resultList) {
    const Tessel::ClassInfo* type = Tessel::TypeRegistry::Instance().FindByName(typeName);
    const Tessel::ClassInfo* component = Tessel::TypeRegistry::Instance().Find<Tessel::Component>();
    if (!type || !component || !type->IsA(*component))
        throw Tessel::ArgumentError("GameObjectExtensions.CollectGameObjectsHasComponent: \"" + typeName +
                                    "\" is no component class");
    if (!resultList) throw Tessel::ArgumentError("GameObjectExtensions.CollectGameObjectsHasComponent: no resultList");
    std::vector<SceneObject*> found;
    GameObjectExtensions::CollectGameObjectsHasComponent(root, *type, found);
    lua_State* L = resultList.ref().Push();
    auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (SceneObject* o : found) {
        Tessel::Lua::Stack<SceneObject*>::Push(L, o);
        lua_rawseti(L, -2, ++n);
    }
    lua_pop(L, 1);
}

}  // namespace

void DescribeGameObjectExtensions(Tessel::TypeRegistry& types) {
    types.Class<GameObjectExtensions>("Vesk.VeskEngine.Base.GameObjectExtensions")
        .Function<&GameObjectExtensions::SetLayerRecursively>("SetLayerRecursively")
        .Function<&CollectByName>("CollectGameObjectsHasComponent");
}

}  // namespace Vesk::VeskEngine::Base
