/*
 * Writes the version tables of a release, reads those of the release before, and builds the update
 * packages between the two. The digests and revisions read from the old tables land in a
 * PreviousRelease; comparing its game digests with the new files decides what goes into the
 * packages. The finished packages are then listed, by size and digest, in the new game table, so
 * they have to be made before that table is written. Reading is strict: a line that cannot be
 * accounted for raises an error, since a lost entry would make an unchanged file look new.
 */
#include "pack/Release.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "engine/assets/BundleData.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/SafeFile.h"
#include "launcher/DriverVersionEntry.h"
#include "launcher/VersionText.h"
#include "pack/BundleWriter.h"
#include "pack/ZipWriter.h"
#include "platform/BVHelper.h"
#include "platform/BaseLogger.h"
#include "update/GameCommPaths.h"
#include "update/GameVersionEntryUtils.h"

namespace VeskPack {

namespace fs = std::filesystem;
using Vesk::Plugins::Common::BVHelper;
using Vesk::Plugins::Common::DriverCommPaths;
using Vesk::Plugins::UpdateSys::DriverVersionEntry;
using namespace Vesk::VeskEngine::Base;

namespace {

std::int32_t SizeOf(const Tessel::Bytes& bytes) {
    return static_cast<std::int32_t>(bytes.size());  // the packer refuses files of 2 GiB and more
}

/// The text asset of a bundle that holds one, as the loaders take a bundle's main asset: the last.
std::string MainText(const fs::path& file) {
    auto bytes = Tessel::ReadWholeFile(file.string());
    if (!bytes) throw SourceError(file.string(), "the table of the release before is missing");
    try {
        const auto data = Tessel::BundleData::Read(std::move(*bytes), file.string());
        if (data->assets().empty()) throw Tessel::DataError("the bundle holds no asset");
        // ReadEntry and the parsing before it report damage as DataError, which is turned below
        // into a SourceError that names the table.
        const Tessel::Bytes text = data->ReadEntry(data->assets().back().entry);
        return std::string(Tessel::AsText(text));
    } catch (const Tessel::DataError& e) {
        throw SourceError(file.string(), std::string("the table of the release before cannot be read: ") + e.what());
    }
}

/// The runtime's table readers log a line they skip and go on; the packer stops at one instead, and
/// keeps the logger, whose files belong to a device, shut meanwhile.
class LoggerOff {
public:
    // Saves the levels and sets them to 0 in one step; the destructor puts them back even when a
    // bad table throws.
    LoggerOff() : _levels(std::exchange(Vesk::Plugins::Base::BaseLogger::currentLogLevels, 0)) {}
    ~LoggerOff() { Vesk::Plugins::Base::BaseLogger::currentLogLevels = _levels; }
    // A copy would restore the saved levels a second time, at a moment of its own.
    LoggerOff(const LoggerOff&) = delete;
    LoggerOff& operator=(const LoggerOff&) = delete;

private:
    std::int32_t _levels;
};

}  // namespace

std::string GameTableText(const std::vector<const ReleaseFile*>& files, std::int32_t majorVersion,
                          const std::vector<UpdatePackage>& packages, bool silentUpdate) {
    std::string text;
    for (const ReleaseFile* f : files) {
        // The type is added by hand as the last field of the line, after what ToVersionStr gives.
        const GameResVerEntry entry(f->path, f->md5, SizeOf(f->bytes), f->revision, f->resType);
        text += entry.ToVersionStr() + "," + std::to_string(entry.resType()) + "\n";
    }
    GameMajorVersion(std::to_string(majorVersion)).WriteToSW(text);
    // The published form carries a fourth field, which readers pass over: the release it came with.
    for (const UpdatePackage& p : packages)
        text += GameUpdatePkgVerEntry(p.name, p.md5, SizeOf(p.bytes)).ToVersionStr() + "," +
                std::to_string(majorVersion) + "\n";
    GameVersionConfigData config;
    if (silentUpdate) config.SetValue("slience", "1");
    config.WriteToSW(text);
    return text;
}

std::string LauncherTableText(const std::vector<const ReleaseFile*>& files) {
    std::string text;
    for (const ReleaseFile* f : files) {
        // The separator goes before every line but the first, so the text has no line feed at its
        // end and an empty list gives an empty text.
        if (!text.empty()) text += '\n';
        text += DriverVersionEntry::DriverVersionEntryToStr(
            DriverVersionEntry(f->path, f->md5, SizeOf(f->bytes), f->revision));
    }
    return text;
}

PreviousRelease ReadPreviousRelease(const std::string& oldOut, const std::string& variant) {
    const fs::path tree = fs::path(oldOut) / "server" / "public";
    const LoggerOff quiet;
    PreviousRelease previous;

    const fs::path gamePath = tree / BVHelper::GetBVPath(GameCommPaths::GameVersionFilePath, variant);
    std::shared_ptr<GameMajorVersion> major;
    ResVerEntryMap resources;
    UpdatePkgEntryMap packages;
    GameVersionConfigData config;
    std::string gameText = MainText(gamePath);
    GameVersionEntryUtils::LoadVersionsInfoFromStr(gameText, major, resources, packages, config);
    // The loader gives no count of skipped lines, so accepted ones are added up and compared with
    // the total. With 3 resources, 1 package and 1 "#version" line, a table of 5 lines passes; if
    // one resource line were malformed, the count would be 4 and the table is refused.
    std::size_t readLines = resources.size() + packages.size();
    const auto lines = Vesk::Plugins::UpdateSys::SplitTableLines(gameText);
    for (const auto line : lines)
        if (line.starts_with("#version") || line.starts_with(GameVersionConfigData::HEAD_STR)) ++readLines;
    if (readLines != lines.size())
        throw SourceError(gamePath.string(), "the table of the release before has bad lines");
    // A missing, unreadable or non-positive number is refused, which keeps 0 free to mean that
    // there is no release before.
    const auto number = major ? Vesk::Plugins::UpdateSys::ParseTableInt(major->version()) : std::nullopt;
    if (!number || *number < 1) throw SourceError(gamePath.string(), "the release before has no release number");
    previous.revision = *number;
    // version() supplies the digest and svnVersion() the revision, in the order of the fields of
    // Seen.
    for (const auto& [path, entry] : resources) previous.game[path] = {entry->version(), entry->svnVersion()};

    const fs::path launcherPath = tree / BVHelper::GetBVPath(DriverCommPaths::ServerDriverVerFilePath, variant);
    // Unlike the game's table, this one is plain text and not wrapped in a bundle.
    const auto launcher = Tessel::ReadWholeFile(launcherPath.string());
    if (!launcher) throw SourceError(launcherPath.string(), "the table of the release before is missing");
    std::string text(Tessel::AsText(*launcher));
    for (const auto line : Vesk::Plugins::UpdateSys::SplitTableLines(text)) {
        const auto entry = DriverVersionEntry::StrToDriverVersionEntry(line);
        if (!entry) throw SourceError(launcherPath.string(), "the table of the release before has bad lines");
        previous.launcher[entry->filePath()] = {entry->version(), entry->svnVersion()};
    }
    return previous;
}

std::vector<UpdatePackage> MakeUpdatePackages(const std::vector<ReleaseFile>& files, const PreviousRelease& previous,
                                              std::int32_t revision) {
    std::vector<const ReleaseFile*> changed;
    std::int32_t highest = 0;
    for (const ReleaseFile& f : files) {
        if (f.table != Table::Game) continue;
        // Taken over all game files, changed or not, so the loop below covers every level in use.
        // A resType of 23 is level 2, fetched in way 3.
        highest = std::max(highest, f.resType / 10);
        const auto seen = previous.game.find(f.path);
        if (seen == previous.game.end() || seen->second.md5 != f.md5) changed.push_back(&f);
    }
    std::vector<UpdatePackage> packages;
    if (changed.empty()) return packages;
    for (std::int32_t level = 0; level <= highest; ++level) {
        std::vector<const ReleaseFile*> held;
        for (const ReleaseFile* f : changed) {
            // Type 1 splits into level 0 and unit 1 and is kept at every level. Type 21 is left
            // out at levels 0 and 1 and kept from level 2 up. Type 24 is never kept, whatever the
            // level.
            const std::int32_t fileLevel = f->resType / 10, units = f->resType % 10;
            // Files downloaded into memory are never on the device; others of a level the device has
            // all came with that level.
            const bool kept = fileLevel == 0 ? units == 1 : fileLevel <= level && units != 4 && units != 5;
            if (kept) held.push_back(f);
        }
        // A level that would receive nothing gets no package: if only a file of type 21 changed,
        // levels 0 and 1 are passed over.
        if (held.empty()) continue;
        UpdatePackage package;
        // Going from release 7 to 8 at level 1 gives "updatePackage_7_1_8", shared by the archive
        // and the list inside it.
        const std::string stem = "updatePackage_" + std::to_string(previous.revision) + "_" + std::to_string(level) +
                                 "_" + std::to_string(revision);
        package.name = stem + ".zip";
        std::string list;
        for (const ReleaseFile* f : held)
            GameResVerEntry(f->path, f->md5, SizeOf(f->bytes), f->revision).WriteToSW(list);
        // The zip entries hold pointers, so these bytes and the release files must live until
        // WriteZip returns.
        const Tessel::Bytes listBytes = Tessel::ToBytes(list);
        std::vector<ZipEntry> entries{{stem + ".txt", &listBytes, true}};
        // Bundles are compressed archives already.
        for (const ReleaseFile* f : held) entries.push_back({f->path, &f->bytes, false});
        package.bytes = WriteZip(entries);
        // Checked before the package is kept, because GameTableText later narrows its size to a
        // signed 32-bit number.
        if (package.bytes.size() > 0x7fffffff)
            throw std::runtime_error(package.name + " would be 2 GiB or more, more than the version tables can say");
        package.md5 = GameVersionEntryUtils::GenVersion(package.bytes);
        packages.push_back(std::move(package));
    }
    return packages;
}

Tessel::Bytes TextListTable(const Vesk::VeskEngine::Game::TextListMap& table) {
    return Vesk::VeskEngine::Game::WriteBinaryGraph(table);
}

}  // namespace VeskPack
