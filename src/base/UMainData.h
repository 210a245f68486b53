#pragma once

#include "engine/reflect/Object.h"

namespace Tessel {
class SceneObject;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace MMO {

/// The keep-alive root "keepme": made by the main object when it wakes, kept across scene loads,
/// destroyed by its teardown. Services of the world and character layers park their objects under
/// `keepme_tr`, which is why it lives this low. Main thread only.
class UMainData {
public:
    static Tessel::SceneObject* keepme() { return _keepme.Get(); }
    /// Also sets keepme_tr to the object's transform, or to none.
    static void set_keepme(Tessel::SceneObject* keepme);
    static Tessel::Transform* keepme_tr() { return _keepme_tr.Get(); }

private:
    static inline Tessel::Ref<Tessel::SceneObject> _keepme;
    static inline Tessel::Ref<Tessel::Transform> _keepme_tr;
};

void DescribeUMainData(Tessel::TypeRegistry& types);

}  // namespace MMO
