#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/foundation/Bytes.h"

namespace VeskPack {

/// A source that cannot be packed: which file, and why.
class SourceError : public std::runtime_error {
public:
    SourceError(std::string file, std::string reason)
        : std::runtime_error(file + ": " + reason), _file(std::move(file)), _reason(std::move(reason)) {}
    const std::string& file() const { return _file; }
    const std::string& reason() const { return _reason; }

private:
    std::string _file, _reason;
};

/// One source file of a bundle: its path below the bundle's folder ("ui/LoadView.template.json").
struct SourceFile {
    std::string path;
    Tessel::Bytes content;
};

/// Something packed other than its source says, worth the author's notice: which file, and what.
struct SourceWarning {
    std::string file, reason;
};

/// How the texture that an image becomes is sampled, in the names the player reads from the
/// texture's manifest entry: wrap modes "Repeat", "Mirror" or "Clamp" across (u) and up (v); filters
/// "Nearest" or "Linear" magnified, and those or "NearestMipmapNearest", "LinearMipmapNearest",
/// "NearestMipmapLinear", "LinearMipmapLinear" minified. An image that nothing samples otherwise
/// has no sampler in the manifest and is drawn clamped and bilinear.
struct TextureSampling {
    std::string wrapU, wrapV, magFilter, minFilter;
    auto operator<=>(const TextureSampling&) const = default;
};

/// What a source file becomes, by its name: the asset kind and the asset's name, or a scene.
struct SourceKind {
    std::string kind;  // "TextAsset", "Template", "Texture"...; empty for a scene
    std::string name;  // the asset's name, or the scene's path ("maps/Town.scene")
    bool compress = true;
    bool scene() const { return kind.empty(); }
};
SourceKind ClassifySource(const std::string& path);

struct PackedBundle {
    Tessel::Bytes bytes;
    std::vector<std::string> assets, scenes;
    /// The other bundles its templates and scenes refer to, sorted, each with the first file that does.
    std::map<std::string, std::string> dependencies;
    std::vector<SourceWarning> warnings;
};

/// Packs the files into the bytes of a bundle named `bundleName` ("Vesk/UI/common.ab"). The same
/// files give the same bytes: entries are sorted, the manifest comes first and every time stamp is
/// the same. Raises SourceError for a file that is not what its name says, for a reference to an
/// asset the bundle lacks, and for two files that make one asset name. What it packs other than its
/// source says (a model's parts the player cannot draw) is in `warnings`.
PackedBundle PackBundle(const std::string& bundleName, std::vector<SourceFile> files);

/// Packs every file below `folder`, except the marker and dot files, and except nested bundle folders,
/// with `pack` (PackBundle, or another packing of the same files). Errors and warnings name files
/// by their paths on the disk.
using Packer = PackedBundle (*)(const std::string& bundleName, std::vector<SourceFile> files);
PackedBundle PackBundleFolder(const std::filesystem::path& folder, const std::string& bundleName,
                              Packer pack = &PackBundle);

}  // namespace VeskPack
