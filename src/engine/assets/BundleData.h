#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "engine/reflect/Variant.h"

namespace Tessel {

struct BundleAssetInfo {
    std::string name;   // what LoadAsset takes: "UDriverLoadView", "x.LuaStart", "ui/icons"
    std::string kind;   // the registered reader: "TextAsset", "Template", "Texture"
    std::string entry;  // the archive entry that holds its bytes
    Variant sampler;    // a texture's sampling, an object; null where the manifest gives none
};

struct BundleSceneInfo {
    std::string path;  // "maps/Town.scene"; the scene's name is "Town"
    std::string entry;
    /// The last segment of the path without ".scene".
    std::string SceneName() const;
};

/// The checked content of one bundle file: its manifest and its archive, read from bytes held in
/// memory. Reading never trusts a size the archive claims: every entry is checked against the bytes
/// that are there before anything is allocated for it. Immutable once read; entries may be read
/// from any thread (they are read one at a time).
class BundleData {
public:
    /// Opens the bytes of a bundle; raises DataError with the reason when they are not a whole,
    /// consistent bundle. `source` names them in messages (a path, a URL).
    static std::shared_ptr<const BundleData> Read(Bytes bytes, std::string source);
    ~BundleData();
    BundleData(const BundleData&) = delete;
    BundleData& operator=(const BundleData&) = delete;

    const std::string& source() const { return _source; }
    /// The bundle's own name, as other bundles refer to it ("Vesk/UI/common.ab").
    const std::string& name() const { return _name; }
    const std::vector<BundleAssetInfo>& assets() const { return _assets; }
    /// The indexes of the assets named exactly `name`, in the manifest's order; found without
    /// walking the list, so that a bundle of a thousand scripts costs no more to ask than one of ten.
    std::span<const std::size_t> AssetsNamed(std::string_view name) const;
    const std::vector<BundleSceneInfo>& scenes() const { return _scenes; }
    const std::vector<std::string>& dependencies() const { return _dependencies; }
    /// The whole bundle file as it was read.
    ByteSpan bytes() const { return _bytes; }

    /// The bytes of one entry; raises DataError when it is missing, corrupt, larger than it can be
    /// or larger than `limit`.
    Bytes ReadEntry(const std::string& entry, std::uint64_t limit = UINT64_MAX) const;

private:
    BundleData() = default;
    struct Archive;

    Bytes _bytes;
    std::string _source, _name;
    std::vector<BundleAssetInfo> _assets;
    std::vector<std::size_t> _byName;  // indexes into _assets, ordered by name, then by index
    std::vector<BundleSceneInfo> _scenes;
    std::vector<std::string> _dependencies;
    std::unique_ptr<Archive> _archive;
    mutable std::mutex _lock;  // the archive reads one entry at a time
};

}  // namespace Tessel
