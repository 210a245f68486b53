#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/foundation/Bytes.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Variant.h"

namespace Tessel {

class Bundle;

/// What the maker of an asset may ask of the bundle it comes from. Main thread only.
class AssetContext {
public:
    virtual ~AssetContext() = default;
    virtual const std::string& assetName() const = 0;
    virtual Bundle& bundle() const = 0;
    /// How a texture asset is sampled, as its manifest entry says (docs/content.md); null when the
    /// entry says nothing, as entries of bundles packed before samplers were carried never do.
    virtual const Variant& sampler() const = 0;
    /// The asset that a stored reference names, as `expected` (a template's root or one of its
    /// components where a scene object or a component is expected): {"asset": name} in this bundle,
    /// {"bundle": other, "asset": name} in another bundle while that one is loaded. A reference
    /// into a bundle that is not loaded gives null with a warning; a broken one raises DataError.
    virtual Object* ResolveAsset(const Variant& reference, const ClassInfo& expected) = 0;
};

/// How a kind of asset is read. A folder adds a kind by registering one under the name the packer
/// writes in the manifest (`Bundle::RegisterKind("Texture", {...})`), at start, before any load.
struct AssetKind {
    using Decoded = std::shared_ptr<void>;
    /// Any thread: turns an entry's bytes into what `make` takes. Raises DataError for bad bytes.
    /// When empty, `make` gets the bytes themselves (a `Bytes`).
    std::function<Decoded(Bytes bytes)> decode;
    /// Main thread: makes the engine object. Raises DataError; never returns null.
    std::function<Object*(const Decoded& decoded, AssetContext& context)> make;
    /// Larger entries of this kind are refused before they are read.
    std::uint64_t maxBytes = UINT64_MAX;
};

}  // namespace Tessel
