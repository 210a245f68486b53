#include "pack/Producers.h"

#include <array>
#include <utility>

#include "pack/ScrambledBundle.h"

namespace VeskPack {

namespace {

/// Assets by the ends of their file names (docs/content.md); with "scramble", the text assets are
/// stored scrambled for the script and protocol bundles.
std::vector<ProducedBundle> PackAssets(const BundleFolder& bundle) {
    RefuseUnknownOptions(bundle, {"scramble"});
    std::vector<ProducedBundle> made;
    made.push_back({bundle.name, PackMarkedBundleFolder(bundle)});
    return made;
}

// Every kind of bundle folder and the function that packs it. A kind whose output is made its own way
// (scripts, protocol definitions) adds its line here.
constexpr std::array<std::pair<std::string_view, Producer>, 1> Producers = {{
    {"assets", PackAssets},
}};

}  // namespace

Producer FindProducer(std::string_view kind) {
    for (const auto& [name, producer] : Producers)
        if (name == kind) return producer;
    return nullptr;
}

}  // namespace VeskPack
