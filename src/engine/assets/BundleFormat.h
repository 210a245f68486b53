#pragma once

#include <cstdint>

// What a bundle file holds, shared by the reader here and the packer. A bundle is a ZIP archive whose
// first entry is the manifest, a JSON object:
//
//     {"format": 1, "name": "Vesk/Driver/UDriverLoadView.ab",
//      "assets": [{"name": "UDriverLoadView", "kind": "Template", "entry": "UDriverLoadView.template.json"}],
//      "scenes": [{"path": "maps/Town.scene", "entry": "maps/Town.scene.json"}],
//      "dependencies": ["Vesk/UI/common.ab"]}
//
// Assets are listed in the order the packer gives them (sorted by entry). docs/content.md has the rest.

namespace Tessel::BundleFormat {

inline constexpr const char* ManifestEntry = "manifest.json";
inline constexpr std::int64_t Version = 1;

// The asset kinds this folder reads itself; later folders register others by name.
inline constexpr const char* TextKind = "TextAsset";
inline constexpr const char* TemplateKind = "Template";

/// Bigger manifests are refused before they are read.
inline constexpr std::uint64_t MaxManifestBytes = 16u << 20;
/// Bigger entries are refused before they are read, whatever the archive claims.
inline constexpr std::uint64_t MaxEntryBytes = 256u << 20;
/// Templates and scenes are read into trees of values many times their size, so they are held
/// to less.
inline constexpr std::uint64_t MaxDescriptionBytes = 16u << 20;
/// Deflate cannot expand its input by more than this, so a larger claim is a lie.
inline constexpr std::uint64_t MaxDeflateRatio = 1032;

}  // namespace Tessel::BundleFormat
