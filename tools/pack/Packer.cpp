/*
 * Builds a complete release in memory from a source tree and only then replaces the one on disk.
 * Pack reads the settings and the previous release, lets ProduceBundles make and check the
 * bundles, and adds the variant and dependency tables and the jar. Each file then gets a hash and
 * a revision, which the update packages and version tables rely on, so those follow. The game
 * table is itself a file of the launcher table and must be finished first. WriteRelease finally
 * stages the collected outputs and swaps the folders in.
 */
#include "pack/Packer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/BundleData.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/SafeFile.h"
#include "pack/PackConfig.h"
#include "pack/Producers.h"
#include "pack/Release.h"
#include "pack/ZipWriter.h"
#include "platform/BVHelper.h"
#include "update/GameCommPaths.h"
#include "update/GameVersionEntryUtils.h"

namespace VeskPack {

namespace fs = std::filesystem;
using Vesk::Plugins::Common::BVHelper;
using Vesk::Plugins::Common::DriverCommPaths;
using Vesk::VeskEngine::Base::GameCommPaths;
using Vesk::VeskEngine::Game::TextListMap;

namespace {

// A file of exactly 2147483647 bytes still passes; one byte more is refused.
constexpr std::uint64_t MaxFileBytes = 0x7fffffff;  // sizes are 32-bit numbers in the version tables
constexpr const char* ServerSegment = "public";     // what the remote configuration gives by default
constexpr const char* JarFolder = "jar";

/// The path without the variant prefix "VeskBrookvale/<name>/", when it has one.
std::string_view WithoutVariantPrefix(std::string_view path) {
    // "VeskBrookvale/mmo/Vesk/Driver/a.ab" becomes "Vesk/Driver/a.ab", while a path without the
    // prefix comes back as it is. The result is a view into the caller's text and must not outlive
    // it.
    if (!path.starts_with(BVHelper::BROOKVALE_PREFIX)) return path;
    path.remove_prefix(BVHelper::BROOKVALE_PREFIX.size());
    const auto slash = path.find('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Decides which version table lists a bundle, whether or not its name carries the variant prefix.
bool IsLauncherBundle(const std::string& name) {
    return WithoutVariantPrefix(name).starts_with("Vesk/Driver/");
}

/// The launcher texts must be what the launcher reads: one JSON object of texts.
void CheckLauncherTexts(const BundleFolder& bundle, const PackedBundle& packed) {
    const auto data = Tessel::BundleData::Read(packed.bytes, bundle.name);
    if (data->assets().empty()) throw SourceError(bundle.folder.string(), "the launcher texts hold no asset");
    // The last asset of the bundle is the one checked; its entry name also gives the source file
    // named in the errors.
    const auto& main = data->assets().back();
    const std::string file = (bundle.folder / main.entry).string();
    const Tessel::Bytes text = data->ReadEntry(main.entry);
    const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw SourceError(file, "the launcher texts must be one JSON object of texts by key");
    for (const auto& [key, value] : json.items())
        if (!value.is_string()) throw SourceError(file, "the launcher text \"" + key + "\" is not a text");
}

/// Refuses a bundle that depends on itself through others: its loads would wait for each other.
void RefuseDependencyCycles(const std::map<std::string, std::vector<std::string>>& dependencies,
                            const std::map<std::string, fs::path>& markers) {
    // A name not met yet reads as 0, because the map creates it on first use.
    std::map<std::string, int> state;  // 1 on the path being walked, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        // A bundle reached by two routes is walked once and is no cycle: with a on b and c, and
        // both on d, the second visit to d returns here.
        if (state[name] == 2) return;
        if (state[name] == 1) {
            std::string chain;
            // The chain starts where the repeated name first stands on the path. Walking a, b, c
            // and meeting b again reports "b -> c -> b" and leaves out a, which is not part of the
            // loop.
            for (auto it = std::find(path.begin(), path.end(), name); it != path.end(); ++it) chain += *it + " -> ";
            throw SourceError(markers.at(name).string(), "the bundle depends on itself: " + chain + name);
        }
        state[name] = 1;
        path.push_back(name);
        // A bundle without dependencies has no entry in the map and is simply done.
        if (auto it = dependencies.find(name); it != dependencies.end())
            for (const auto& d : it->second) visit(d);
        path.pop_back();
        state[name] = 2;
    };
    for (const auto& [name, list] : dependencies) visit(name);
}

// Binary mode keeps the bytes as they are, with no translation of line ends. An empty file gives
// empty bytes, not an error.
Tessel::Bytes ReadSource(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SourceError(file.string(), "cannot be read");
    return Tessel::Bytes(std::istreambuf_iterator<char>(in), {});
}

/// "vesk.jar": the files below SOURCE/jar, with a manifest of its own when they bring none.
Tessel::Bytes PackJar(const fs::path& source) {
    const fs::path folder = source / JarFolder;
    // The zip entries below point into this vector, so it must not grow or be reordered once they
    // are made. Without a jar folder it stays empty and the archive holds just the manifest.
    std::vector<std::pair<std::string, Tessel::Bytes>> files;
    if (fs::is_directory(folder))
        for (const auto& relative : BundleSourceFiles(folder))
            files.emplace_back(relative, ReadSource(folder / relative));
    constexpr const char* manifestName = "META-INF/MANIFEST.MF";
    auto manifest = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.first == manifestName; });
    Tessel::Bytes ownManifest = Tessel::ToBytes("Manifest-Version: 1.0\r\n\r\n");
    // The manifest is put first, the tree's own where there is one; the loop then skips that path
    // so that it is not stored twice.
    std::vector<ZipEntry> entries{{manifestName, manifest != files.end() ? &manifest->second : &ownManifest, true}};
    for (const auto& [path, bytes] : files)
        if (path != manifestName) entries.push_back({path, &bytes, true});
    return WriteZip(entries);
}

/// What the bundle folders make: the bundles, and the variant and dependency tables of them.
struct Bundles {
    std::vector<ReleaseFile> files;
    TextListMap variants, dependencies;
};

// Makes the bundles folder by folder and checks each as it comes. References between bundles are
// checked only after the last folder, since a bundle may refer to one made later.
Bundles ProduceBundles(const std::vector<BundleFolder>& folders, const std::set<std::string>& generated,
                       const std::function<void(const std::string&)>& progress) {
    Bundles made;
    std::map<std::string, const BundleFolder*> madeBy;
    std::map<std::string, std::map<std::string, std::string>> references;  // bundle -> other bundle -> file
    std::size_t done = 0;
    for (const BundleFolder& b : folders) {
        progress("[" + std::to_string(++done) + "/" + std::to_string(folders.size()) + "] " + b.name);
        const Producer producer = FindProducer(b.kind);
        if (!producer) throw SourceError(b.marker.string(), "no bundles of the kind \"" + b.kind + "\" are made");
        for (ProducedBundle& p : producer(b)) {
            for (const SourceWarning& w : p.packed.warnings) progress("warning: " + w.file + ": " + w.reason);
            // These paths are added by Pack afterwards; a produced bundle of the same name would
            // put two files at one path.
            if (generated.count(p.name))
                throw SourceError(b.marker.string(), "the packer writes " + p.name + " itself");
            // A failed emplace leaves the first maker in the map, so the error can name both
            // folders.
            if (auto [it, fresh] = madeBy.emplace(p.name, &b); !fresh)
                throw SourceError(b.marker.string(),
                                  "makes the bundle " + p.name + " as " + it->second->marker.string() + " does");
            const bool launcher = IsLauncherBundle(p.name);
            if (launcher && b.resType() != 1)
                throw SourceError(b.marker.string(), "a launcher file is always in the package, at level 0");
            if (p.packed.bytes.size() > MaxFileBytes)
                throw SourceError(b.folder.string(), p.name + " is 2 GiB or more");
            // This check and the size check read the bytes, so they must come before the bytes are
            // moved into the file list below.
            if (WithoutVariantPrefix(p.name) == DriverCommPaths::I18NDriverFilePath) CheckLauncherTexts(b, p.packed);
            // Cuts off the base name and one separator: for the base "ui/hero" and the bundle
            // "ui/hero.hd", the text from position 8 on is "hd".
            if (!b.variantOf.empty()) made.variants[b.variantOf].push_back(p.name.substr(b.variantOf.size() + 1));
            references[p.name] = p.packed.dependencies;
            made.files.push_back(
                {p.name, std::move(p.packed.bytes), launcher ? Table::Launcher : Table::Game, b.resType()});
        }
    }
    std::map<std::string, std::vector<std::string>> graph;
    std::map<std::string, fs::path> markers;
    for (const auto& [name, folder] : madeBy) markers[name] = folder->marker;
    for (const auto& [name, others] : references) {
        for (const auto& [other, file] : others) {
            // Also a precondition of the cycle search, which looks up the marker of any bundle it
            // finds on a loop.
            if (!madeBy.count(other))
                throw SourceError((madeBy.at(name)->folder / file).string(),
                                  "refers to the bundle " + other + ", which the source tree does not have");
            graph[name].push_back(other);
        }
        // Bundles that depend on nothing get no row in the dependency table.
        if (!others.empty()) made.dependencies.insert_or_assign(name, graph[name]);
    }
    RefuseDependencyCycles(graph, markers);
    return made;
}

/// A text asset in a bundle of its own, as the version tables and the variant and dependency tables
/// are kept.
Tessel::Bytes TableBundle(const std::string& bundleName, const std::string& entry, Tessel::Bytes content) {
    return PackBundle(bundleName, {{entry, std::move(content)}}).bytes;
}

/// The files of a release below OUT, by their paths there.
using Outputs = std::vector<std::pair<fs::path, Tessel::Bytes>>;

/// Writes the outputs beside OUT's package and server folders, then puts them in place of those,
/// so that a run that fails leaves the release before whole.
void WriteRelease(const fs::path& out, const Outputs& outputs) {
    // Staging lies below OUT so that the final step is a rename and not a copy, which a rename
    // across file systems could not do. Remains of an earlier run are cleared first.
    const fs::path staging = out / ".vesk-pack";
    std::error_code error;
    fs::remove_all(staging, error);
    for (const auto& [path, bytes] : outputs) {
        const fs::path target = staging / path;
        fs::create_directories(target.parent_path(), error);
        std::string reason;
        if (error || !Tessel::ReplaceFile(target.string(), bytes, &reason))
            throw std::runtime_error(target.string() + ": " + (error ? error.message() : reason));
    }
    // Reached only when all outputs are staged, so an error while writing them leaves both folders
    // untouched. The old folder is removed first because a rename does not replace a directory
    // with content.
    for (const char* folder : {"package", "server"}) {
        fs::remove_all(out / folder, error);
        if (!error) fs::create_directories(staging / folder, error);
        if (!error) fs::rename(staging / folder, out / folder, error);
        if (error) throw std::runtime_error((out / folder).string() + ": cannot be replaced: " + error.message());
    }
    fs::remove_all(staging, error);
}

/// Whether `inner` is `outer` or lies below it, by their absolute paths.
bool Within(const fs::path& inner, const fs::path& outer) {
    // The weak form also resolves paths whose last parts do not exist yet, as on a first run.
    const auto a = fs::weakly_canonical(fs::absolute(inner)), b = fs::weakly_canonical(fs::absolute(outer));
    // Compares whole path components, not characters: "/work/src/jar" lies within "/work/src", but
    // "/work/src2" does not. `outer` contains `inner` when its components run out without a
    // difference.
    auto [end, unused] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

}  // namespace

PackSummary Pack(const PackOptions& options, const std::function<void(const std::string&)>& progress) {
    const fs::path source(options.source), out(options.out);
    for (const char* folder : {"package", "server"})
        if (Within(out / folder, source) || Within(source, out / folder))
            throw SourceError((out / folder).string(), "the output must lie outside the source tree");
    const PackConfig config = ReadPackConfig(source);
    const auto bvPath = [&](std::string_view path) { return BVHelper::GetBVPath(path, config.variant); };
    // Read before anything is replaced: OLD_OUT may be OUT itself.
    const PreviousRelease previous =
        options.previous ? ReadPreviousRelease(*options.previous, config.variant) : PreviousRelease{};
    // The number given to whatever changed in this run: after a release at revision 7 it is 8.
    const std::int32_t revision = previous.revision + 1;

    const std::string gameTablePath = bvPath(GameCommPaths::GameVersionFilePath);
    const std::string variantsPath = bvPath(std::string(GameCommPaths::ABVarListFileResPath) + ".ab");
    const std::string dependenciesPath = bvPath(std::string(GameCommPaths::ABDepListFileResPath) + ".ab");
    Bundles made = ProduceBundles(FindBundleFolders(source), {gameTablePath, variantsPath, dependenciesPath}, progress);
    std::vector<ReleaseFile>& files = made.files;
    PackSummary summary;
    // Counted before the tables and the jar join the list, so the summary gives only produced
    // bundles.
    summary.bundles = files.size();
    summary.revision = revision;

    progress("tables: variants, dependencies, versions");
    files.push_back(
        {variantsPath,
         TableBundle(variantsPath, std::string(GameCommPaths::ABVarListFileResPath), TextListTable(made.variants)),
         Table::Game});
    files.push_back({dependenciesPath,
                     TableBundle(dependenciesPath, std::string(GameCommPaths::ABDepListFileResPath),
                                 TextListTable(made.dependencies)),
                     Table::Game});
    files.push_back({std::string(DriverCommPaths::VeskJarFilePath), PackJar(source), Table::Launcher});

    // A file whose hash equals the one in the previous release keeps its old revision. With the
    // previous release at 7, a file unchanged since 3 stays at 3 and a changed or new one gets 8.
    // The lookup uses the table the file belongs to, so a file that moved between tables counts as
    // new.
    const auto revise = [&](ReleaseFile& f) {
        f.md5 = Vesk::VeskEngine::Base::GameVersionEntryUtils::GenVersion(f.bytes);
        const auto& seen = f.table == Table::Game ? previous.game : previous.launcher;
        const auto it = seen.find(f.path);
        f.revision = it != seen.end() && it->second.md5 == f.md5 ? it->second.revision : revision;
    };
    for (auto& f : files) revise(f);
    // From here on the list must neither grow nor be reordered, because the tables below hold
    // pointers into it. The sort also gives the tables an order by path.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });

    std::vector<UpdatePackage> packages;
    if (options.previous) {
        progress("update packages from release " + std::to_string(previous.revision));
        packages = MakeUpdatePackages(files, previous, revision);
    }

    // The game table twice: the server's lists everything, the package's (which seeds the device's own
    // table) only what the package carries.
    std::vector<const ReleaseFile*> allGame, packagedGame;
    for (const auto& f : files)
        if (f.table == Table::Game) {
            allGame.push_back(&f);
            if (f.packaged()) packagedGame.push_back(&f);
        }
    // Wraps the text in a bundle and revises it like any other file. It belongs to the launcher
    // table, so its hash is compared with the previous launcher entries.
    const auto gameTable = [&](const std::vector<const ReleaseFile*>& list, const std::vector<UpdatePackage>& offered) {
        const std::string text = GameTableText(list, revision, offered, config.silentUpdate);
        ReleaseFile table{gameTablePath, TableBundle(gameTablePath, "GameVersion.txt", Tessel::ToBytes(text)),
                          Table::Launcher};
        revise(table);
        return table;
    };
    // The package's copy offers no update packages. The two copies can differ in content, and so
    // in hash and revision, which is why each launcher table below lists its own.
    const ReleaseFile serverGame = gameTable(allGame, packages), packageGame = gameTable(packagedGame, {});

    // The launcher table lists its files in the order they are fetched: bundles, then the two that are
    // checked last.
    std::vector<const ReleaseFile*> launcherFiles;
    for (const auto& f : files)
        if (f.table == Table::Launcher && f.path != DriverCommPaths::VeskJarFilePath) launcherFiles.push_back(&f);
    // Found in every run, since the jar was added above even when the source has no jar folder.
    const auto jar = std::find_if(files.begin(), files.end(),
                                  [](const auto& f) { return f.path == DriverCommPaths::VeskJarFilePath; });
    auto serverLauncher = launcherFiles, packageLauncher = launcherFiles;
    serverLauncher.insert(serverLauncher.end(), {&serverGame, &*jar});
    packageLauncher.insert(packageLauncher.end(), {&packageGame, &*jar});

    const std::string base = options.baseUrl;
    // The ordered type writes the members in the order given here; the plain JSON type would sort
    // them by name.
    const nlohmann::ordered_json urlList = {
        {"baseUrl", base},
        {"configFileUrl", base + "/config.txt?t={0}"},
        {"updateUrl", base + "/{1}"},
        {"updatePacakgeUrl", base + "/{1}/packages"},
        {"versionCustomContent", config.versionCustomContent},
        {"gameReleaseVersion", config.gameReleaseVersion},
        {"useBackup", config.useBackup},
    };
    std::string remoteConfig;
    for (const auto& line : config.remoteConfig) remoteConfig += line + "\n";

    const fs::path package = "package", server = "server", served = server / ServerSegment;
    const std::string launcherTablePath = bvPath(DriverCommPaths::ServerDriverVerFilePath);
    Outputs outputs;
    // Packaged files go to both places, the others only to the server, from where they have to be
    // fetched.
    for (const auto& f : files) {
        if (f.packaged()) outputs.emplace_back(package / f.path, f.bytes);
        outputs.emplace_back(served / f.path, f.bytes);
    }
    outputs.emplace_back(package / packageGame.path, packageGame.bytes);
    outputs.emplace_back(served / serverGame.path, serverGame.bytes);
    outputs.emplace_back(package / launcherTablePath, Tessel::ToBytes(LauncherTableText(packageLauncher)));
    outputs.emplace_back(served / launcherTablePath, Tessel::ToBytes(LauncherTableText(serverLauncher)));
    outputs.emplace_back(package / DriverCommPaths::UrlListFilePath, Tessel::ToBytes(urlList.dump(2) + "\n"));
    outputs.emplace_back(server / "config.txt", Tessel::ToBytes(remoteConfig));
    for (const auto& p : packages) outputs.emplace_back(served / "packages" / p.name, p.bytes);
    // The release is the one tree there is to serve: every folder the configuration sends a version
    // to gets it too, so that no launcher is sent where nothing is.
    for (const auto& segment : config.segments) {
        // The default folder already holds the release as the original of these copies.
        if (segment == ServerSegment) continue;
        // The count is taken before the loop because the list grows inside it; without it the loop
        // would also walk the copies it has just added.
        const std::size_t count = outputs.size();
        for (std::size_t i = 0; i < count; ++i) {
            // "server/public/a.ab" gives "a.ab" and is copied to, say, "server/beta/a.ab".
            // "package/a.ab", "server/config.txt" and the copies for other folders give paths that
            // start with ".." and are skipped.
            const auto relative = outputs[i].first.lexically_relative(served);
            if (!relative.empty() && *relative.begin() != "..")
                outputs.emplace_back(server / segment / relative, outputs[i].second);
        }
    }

    progress("writing " + (out / package).string() + " and " + (out / server).string());
    WriteRelease(out, outputs);
    // Every output outside "package" counts as served, including config.txt, the update packages
    // and the copies for each further folder.
    for (const auto& [path, bytes] : outputs) ++(*path.begin() == package ? summary.packaged : summary.served);
    summary.updatePackages = packages.size();
    return summary;
}

}  // namespace VeskPack
