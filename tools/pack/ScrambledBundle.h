#pragma once

#include <string>
#include <vector>

#include "pack/BundleWriter.h"
#include "pack/SourceTree.h"

namespace VeskPack {

/// A bundle folder whose marker holds {"scramble": true} packs scripts or protocol definitions for
/// the runtime's script and protocol bundles: every text asset is stored through the bundle table
/// XOR with the bundle key (the deployment settings `bundleScrambleTable` and `bundleScrambleKey`,
/// the runtime's own), and an empty text asset "de" marks the bundle as scrambled. Its other assets
/// are packed as they are. A JSON text cannot be scrambled, since the packer checks JSON, and the
/// name "de" is the marker's: both are refused.
bool IsScrambledBundle(const BundleFolder& bundle);

/// Packs the files as a scrambled bundle; raises SourceError as PackBundle does.
PackedBundle PackScrambledBundle(const std::string& bundleName, std::vector<SourceFile> files);

/// Packs a bundle folder, scrambled when its marker says so.
PackedBundle PackMarkedBundleFolder(const BundleFolder& bundle);

}  // namespace VeskPack
