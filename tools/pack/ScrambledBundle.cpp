/*
 * Packs bundle folders, scrambling their text assets when the marker asks for it.
 * PackMarkedBundleFolder picks the packing function from the option and hands it to
 * PackBundleFolder; the scrambling one changes the contents in place and then passes them to the
 * same PackBundle that plain folders use.
 */
#include "pack/ScrambledBundle.h"

#include "engine/assets/BundleFormat.h"
#include "luahost/XorCode.h"
#include "pack/ProtocolImport.h"
#include "pack/SourceTree.h"

namespace VeskPack {

namespace {

constexpr const char* Marker = "de";

bool IsJson(const std::string& path) {
    constexpr std::string_view suffix = ".json";
    if (path.size() < suffix.size()) return false;
    std::string end = path.substr(path.size() - suffix.size());
    // tolower is undefined for negative char values, hence the cast; ".JSON" is matched too.
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == suffix;
}

}  // namespace

bool IsScrambledBundle(const BundleFolder& bundle) {
    const auto it = bundle.options.find("scramble");
    if (it == bundle.options.end()) return false;
    if (!it->is_boolean()) throw SourceError(bundle.marker.string(), "\"scramble\" must be true or false");
    return it->get<bool>();
}

PackedBundle PackScrambledBundle(const std::string& bundleName, std::vector<SourceFile> files) {
    using Vesk::VeskEngine::Utils::XorCode;
    // This has to come before the loop, since the compiler needs the definitions as readable text.
    files = CompileProtocols(std::move(files));  // definitions are scrambled as the sets they become
    for (SourceFile& file : files) {
        const SourceKind kind = ClassifySource(file.path);
        if (kind.kind != Tessel::BundleFormat::TextKind) continue;
        if (kind.name == Marker)
            throw SourceError(file.path, "the asset name \"de\" marks a scrambled bundle and cannot be a source's");
        if (IsJson(file.path)) throw SourceError(file.path, "a JSON text cannot be scrambled");
        XorCode::XorCodeFunc(file.content, XorCode::Key());
    }
    // Added after the loop, so the check on reserved names does not refuse it.
    files.push_back({Marker, {}});
    return PackBundle(bundleName, std::move(files));
}

PackedBundle PackMarkedBundleFolder(const BundleFolder& bundle) {
    return PackBundleFolder(bundle.folder, bundle.name, IsScrambledBundle(bundle) ? &PackScrambledBundle : &PackBundle);
}

}  // namespace VeskPack
