/*
 * Describes TextAsset to the registry, with one factory for an empty asset and one that stores a
 * string's bytes.
 */
#include "engine/assets/TextAsset.h"

#include "engine/reflect/ClassBuilder.h"

namespace Tessel {

// The "bytes" lambda returns by value, so reading that property copies the bytes.
void DescribeTextAsset(TypeRegistry& types) {
    types.Class<TextAsset>("Tessel.TextAsset")
        .Base<Object>()
        .Factory<[] { return Object::New<TextAsset>(); }>()
        .Factory<[](const std::string& text) { return Object::New<TextAsset>(ToBytes(text)); }>()
        .Property<&TextAsset::text>("text")
        .Property<[](const TextAsset& t) { return t.bytes(); }>("bytes");
}

}  // namespace Tessel
