#include "base/UMainData.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace MMO {

void UMainData::set_keepme(Tessel::SceneObject* keepme) {
    _keepme = keepme;
    _keepme_tr = keepme ? keepme->transform() : nullptr;
}

void DescribeUMainData(Tessel::TypeRegistry& types) {
    types.Class<UMainData>("MMO.UMainData")
        .StaticProperty<&UMainData::keepme, &UMainData::set_keepme>("keepme")
        .StaticProperty<&UMainData::keepme_tr>("keepme_tr");
}

}  // namespace MMO
