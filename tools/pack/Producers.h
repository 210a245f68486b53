#pragma once

#include <string_view>

#include "pack/BundleWriter.h"
#include "pack/SourceTree.h"

namespace VeskPack {

/// Turns one bundle folder into a bundle. Raises SourceError naming the file and the reason.
using Producer = PackedBundle (*)(const BundleFolder& bundle);

/// Who packs a bundle folder of the marker's "kind"; null for a kind nobody packs.
Producer FindProducer(std::string_view kind);

}  // namespace VeskPack
