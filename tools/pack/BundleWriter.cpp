/*
 * Packs a bundle's source files into one zip archive whose first entry is a JSON manifest of
 * assets, scenes and dependencies. PackBundleFolder reads the files from disk and hands them to a
 * packing function, by default PackBundle, then puts the folder in front of the file names in
 * warnings and errors. PackBundle runs the importers, sorts the files and classifies every one
 * through ClassifySource, and only then checks contents and references, since a reference may
 * point at a file that sorts later. A source that breaks a rule ends the packing with a
 * SourceError.
 */
#include "pack/BundleWriter.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/assets/BundleFormat.h"
#include "pack/ModelImport.h"
#include "pack/ProtocolImport.h"
#include "pack/SoundImport.h"
#include "pack/SourceTree.h"
#include "pack/ZipWriter.h"

namespace VeskPack {

namespace {

using Json = nlohmann::ordered_json;
namespace Format = Tessel::BundleFormat;

// An empty kind marks a scene, which is how ClassifySource and SourceKind::scene() tell it from an
// asset. PNG, JPEG and Ogg are compressed formats already, so compressing them again would gain
// little.
struct KindRule {
    std::string_view suffix, kind;
    bool compress;
};
// The first matching suffix wins; anything else is a text asset named without its last extension.
constexpr KindRule Rules[] = {
    {".template.json", Format::TemplateKind, true},
    {".scene.json", "", true},
    {".material.json", "Material", true},
    {".atlas.json", "Atlas", true},
    {".controller.json", "AnimatorController", true},
    {".clip.json", "AnimationClip", true},
    {".mesh", "Mesh", true},
    {".navmesh", "NavMeshData", true},
    {".png", "Texture", false},
    {".jpg", "Texture", false},
    {".jpeg", "Texture", false},
    {".ttf", "Font", true},
    {".ogg", "AudioClip", false},
    {".glsl", "Shader", true},
};

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // This test must come first, or the start computed below would lie before the beginning of the
    // text.
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(b); });
}

Json ParseJsonSource(const SourceFile& file) {
    try {
        return Json::parse(file.content.begin(), file.content.end());
    } catch (const Json::exception& e) {
        throw SourceError(file.path, std::string("not valid JSON: ") + e.what());
    }
}

/// Every {"asset": ...} reference in a template or scene.
void CollectReferences(const Json& j, std::vector<const Json*>& out) {
    // An object that is itself a reference is still searched, so references nested inside it are
    // found too. The pointers in `out` point into `j`, which must stay alive and unchanged while
    // they are used.
    if (j.is_object()) {
        if (j.contains("asset")) out.push_back(&j);
        for (const auto& [key, value] : j.items()) CollectReferences(value, out);
    } else if (j.is_array()) {
        for (const auto& item : j) CollectReferences(item, out);
    }
}

void CheckImage(const SourceFile& file) {
    static constexpr std::array<std::uint8_t, 8> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto& b = file.content;
    // The size tests come first so that a short or empty file fails the check instead of being
    // read past its end. A name ending in .png needs the PNG signature; the other texture names,
    // .jpg and .jpeg, need the JPEG one.
    const bool isPng = b.size() >= png.size() && std::equal(png.begin(), png.end(), b.begin());
    const bool isJpeg = b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
    if (EndsWithIgnoringCase(file.path, ".png") ? !isPng : !isJpeg)
        throw SourceError(file.path, "the content is not the image its name says");
}

}  // namespace

SourceKind ClassifySource(const std::string& path) {
    for (const KindRule& rule : Rules)
        if (EndsWithIgnoringCase(path, rule.suffix) && path.size() > rule.suffix.size()) {
            // For "maps/Town.scene.json" the stem is "maps/Town" and the name "maps/Town.scene";
            // "ui/Logo.png" becomes the Texture "ui/Logo".
            std::string stem = path.substr(0, path.size() - rule.suffix.size());
            if (rule.kind.empty()) return {"", stem + ".scene", true};
            return {std::string(rule.kind), stem, rule.compress};
        }
    std::string name = path;
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    // In a path with folders, a dot starts an extension only past the first character of the last
    // segment: "docs/a.txt" becomes "docs/a", while "docs/.rc" and "v1.2/notes" keep their names.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) name.resize(dot);
    return {Format::TextKind, name, true};
}

PackedBundle PackBundle(const std::string& bundleName, std::vector<SourceFile> files) {
    ModelNotes notes;
    // Models are imported first, then sounds, then protocols, as each call takes the result of the
    // one inside it. ImportModels fills `notes`, whose sampling is looked up again further down.
    files = CompileProtocols(ImportSounds(ImportModels(std::move(files), &notes)));
    // From here on `files` and `kinds` run in step by index, so neither may be reordered or
    // filtered alone.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    PackedBundle packed;
    packed.warnings = std::move(notes.warnings);
    std::map<std::string, std::string> madeBy;  // asset name -> file
    std::vector<SourceKind> kinds;
    for (const SourceFile& file : files) {
        // These paths become the archive's entry names. Anything containing ".." is refused, even
        // a plain name such as "a..b", and the manifest's name is kept for the entry added below.
        if (file.path.empty() || file.path.front() == '/' || file.path.find('\\') != std::string::npos ||
            file.path.find("..") != std::string::npos || file.path == Format::ManifestEntry)
            throw SourceError(file.path, "the path cannot name an entry of a bundle");
        SourceKind kind = ClassifySource(file.path);
        if (!kind.scene()) {
            // "icon.png" and "icon.jpg" would both make the asset "icon", so the second is
            // refused. Scenes are listed apart and take no part in this.
            auto [it, fresh] = madeBy.emplace(kind.name, file.path);
            if (!fresh) throw SourceError(file.path, "makes the asset " + kind.name + " as " + it->second + " does");
        }
        kinds.push_back(std::move(kind));
    }

    Json assets = Json::array(), scenes = Json::array();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const SourceFile& file = files[i];
        const SourceKind& kind = kinds[i];
        const bool tree = kind.scene() || kind.kind == Format::TemplateKind;
        if (tree || EndsWithIgnoringCase(file.path, ".json")) {
            Json j = ParseJsonSource(file);
            if (!j.is_object()) throw SourceError(file.path, "the content is not a JSON object");
            if (kind.scene() && !(j.contains("roots") && j["roots"].is_array()))
                throw SourceError(file.path, "a scene has no list of \"roots\"");
            std::vector<const Json*> references;
            if (tree) CollectReferences(j, references);
            for (const Json* r : references) {
                const Json& asset = (*r)["asset"];
                if (!asset.is_string()) throw SourceError(file.path, "a reference names no asset: " + r->dump());
                // A reference without a bundle must be found in `madeBy`, which is complete by
                // now. The contents of another bundle are not known here, so a reference to one is
                // only recorded.
                if (r->contains("bundle")) {
                    const Json& other = (*r)["bundle"];
                    if (!other.is_string()) throw SourceError(file.path, "a reference names no bundle: " + r->dump());
                    if (other.get<std::string>() != bundleName)
                        packed.dependencies.emplace(other.get<std::string>(), file.path);
                } else if (!madeBy.count(asset.get<std::string>())) {
                    throw SourceError(file.path,
                                      "refers to the asset " + asset.get<std::string>() + ", which the bundle lacks");
                }
            }
        }
        if (kind.kind == "Texture") CheckImage(file);
        if (kind.scene()) {
            scenes.push_back({{"path", kind.name}, {"entry", file.path}});
            packed.scenes.push_back(kind.name);
        } else {
            assets.push_back({{"name", kind.name}, {"kind", kind.kind}, {"entry", file.path}});
            // The sampling is keyed by entry path, not by asset name. A texture with no record
            // gets no sampler.
            if (auto s = notes.sampling.find(file.path); s != notes.sampling.end() && kind.kind == "Texture")
                assets.back()["sampler"] = {{"wrapU", s->second.wrapU},
                                            {"wrapV", s->second.wrapV},
                                            {"magFilter", s->second.magFilter},
                                            {"minFilter", s->second.minFilter}};
            packed.assets.push_back(kind.name);
        }
    }

    Json manifest = {{"format", Format::Version}, {"name", bundleName}, {"assets", assets}, {"scenes", scenes}};
    Json dependencies = Json::array();
    for (const auto& [name, file] : packed.dependencies) dependencies.push_back(name);
    manifest["dependencies"] = dependencies;
    const Tessel::Bytes manifestBytes = Tessel::ToBytes(manifest.dump(1));

    // The entries hold pointers, so `manifestBytes` and the elements of `files` must stay in place
    // until WriteZip returns.
    std::vector<ZipEntry> entries{{Format::ManifestEntry, &manifestBytes, true}};
    for (std::size_t i = 0; i < files.size(); ++i)
        entries.push_back({files[i].path, &files[i].content, kinds[i].compress});
    packed.bytes = WriteZip(entries);
    return packed;
}

PackedBundle PackBundleFolder(const std::filesystem::path& folder, const std::string& bundleName, Packer pack) {
    std::vector<SourceFile> files;
    for (const auto& relative : BundleSourceFiles(folder)) {
        std::ifstream in(folder / relative, std::ios::binary);
        if (!in) throw SourceError((folder / relative).string(), "cannot be read");
        files.push_back({relative, Tessel::Bytes(std::istreambuf_iterator<char>(in), {})});
    }
    try {
        PackedBundle packed = pack(bundleName, std::move(files));
        for (SourceWarning& w : packed.warnings) w.file = (folder / w.file).string();
        return packed;
    } catch (const SourceError& e) {
        // Made anew because a SourceError's file is fixed when it is constructed. Exceptions of
        // other types pass through unchanged.
        throw SourceError((folder / e.file()).string(), e.reason());
    }
}

}  // namespace VeskPack
