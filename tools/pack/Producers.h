#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/BundleWriter.h"
#include "pack/SourceTree.h"

namespace VeskPack {

/// One bundle that a bundle folder makes, by its name.
struct ProducedBundle {
    std::string name;
    PackedBundle packed;
};

/// Turns one bundle folder into its bundles: most kinds make one, named as the folder says
/// (`bundle.name`); a kind may make several from one folder, named as it likes. Raises SourceError
/// naming the file and the reason.
using Producer = std::vector<ProducedBundle> (*)(const BundleFolder& bundle);

/// Who packs a bundle folder of the marker's "kind"; null for a kind nobody packs.
Producer FindProducer(std::string_view kind);

}  // namespace VeskPack
