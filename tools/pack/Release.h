#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/BinaryGraph.h"
#include "engine/foundation/Bytes.h"

namespace VeskPack {

/// Which version table lists a file: the launcher's own files are brought up to date before the
/// game starts, everything else by the game.
enum class Table : std::uint8_t { Launcher, Game };

/// One file of a release, by its path relative to the resource roots.
struct ReleaseFile {
    std::string path;  // "Vesk/UI/common.ab", "VeskBrookvale/mmo/GameVersion.ab", "vesk.jar"
    Tessel::Bytes bytes;
    Table table = Table::Game;
    std::int32_t resType = 1;  // the game table's type: level × 10 + how it is fetched
    std::string md5{};
    std::int32_t revision = 0;  // the release in which the content last changed

    /// Whether the application package carries it: launcher files and base-game files read from the device.
    bool packaged() const { return table == Table::Launcher || resType == 1; }
};

/// What the tables of the release before say: the revision of every file by path, with its digest,
/// and the release's own number.
struct PreviousRelease {
    struct Seen {
        std::string md5;
        std::int32_t revision;
    };
    std::int32_t revision = 0;  // 0: there is no release before
    std::map<std::string, Seen> game, launcher;
};

/// One update package: what changed since the release before for a device at one content level.
struct UpdatePackage {
    std::string name;  // "updatePackage_<old major>_<level>_<new major>.zip"
    Tessel::Bytes bytes;
    std::string md5;
};

/// The game's version table: resource lines with their types, sorted by path, the major version,
/// the update packages and, for a silent update, the configuration line.
std::string GameTableText(const std::vector<const ReleaseFile*>& files, std::int32_t majorVersion,
                          const std::vector<UpdatePackage>& packages, bool silentUpdate);

/// The launcher's version table, lines in the order given, joined by line feeds.
std::string LauncherTableText(const std::vector<const ReleaseFile*>& files);

/// The release number and file revisions of the tables in OLD_OUT/server. Raises SourceError naming
/// the table that is missing or unreadable.
PreviousRelease ReadPreviousRelease(const std::string& oldOut, const std::string& variant);

/// The update packages from `previous` to this release: for each content level L from 0 to the
/// highest, the changed or new game files that a device at level L keeps: base-game files of the
/// package kind, and files of levels 1 to L that are kept on the device. None without changes.
std::vector<UpdatePackage> MakeUpdatePackages(const std::vector<ReleaseFile>& files, const PreviousRelease& previous,
                                              std::int32_t revision);

/// The bytes of a table of texts to text lists, as the boot reads "abVarList" and "abDepList".
Tessel::Bytes TextListTable(const Vesk::VeskEngine::Game::TextListMap& table);

}  // namespace VeskPack
