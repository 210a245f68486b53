#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "serve/Nginx.h"
#include "serve/StandInServer.h"

namespace VeskCampaign {

/// Where a campaign works and what it drives.
struct Setup {
    std::filesystem::path work;    // emptied and filled with the releases, the device and the runs
    std::filesystem::path player;  // the vesk-player program
    std::filesystem::path shim;    // the file-fault shim, for the disk campaign
    std::filesystem::path sample;  // the sample game's sources
    std::filesystem::path art;     // the art that the sample's script made, laid over its sources
    std::filesystem::path font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    /// What the player reaches the releases through (Vesk::Serve::Nginx for nginx's manners).
    enum class Front {
        StandIn,     // the stand-in server, with its faults
        Nginx,       // nginx serving the tree instead: every file compressed whatever is asked, and every
                     // request redirected once; the stand-in's faults and request counts see nothing
        NginxProxy,  // nginx in front of the stand-in: its faults through a proxy that compresses and
                     // redirects every request once
    };
    Front front = Front::StandIn;
};

/// One start of the player, as a child process.
struct Launch {
    std::string script{};               // Lua, run once StartGame has returned
    std::string confirm = "retry";      // the answer to every dialog
    std::optional<double> killAfter{};  // seconds after the start at which it is sent SIGKILL
    std::vector<std::pair<std::string, std::string>> environment{};
    double timeout = 120;  // seconds; a run still going then is killed and counts as hung
};

/// How an update brings the game's files: by the update package, or by single files when the
/// server refuses the package.
enum class Road { Package, SingleFiles };

const char* RoadName(Road road);

struct Outcome {
    int status = -1;      // the exit status; -1 when it was killed
    bool killed = false;  // by the campaign, at `killAfter`
    bool hung = false;    // still running at the time-out
    double seconds = 0;
    std::string out, err;

    bool Started() const;     // the scripts' StartGame ran
    bool Asked() const;       // a Retry and Exit dialog was shown
    bool UpdateDone() const;  // the update script ended with the new release and content level
    /// The content level results the update script printed, in order.
    std::vector<int> LevelCodes() const;
    /// A line that says how the run ended, for a failure's message.
    std::string Summary() const;
};

/// The sample game in two releases on a loopback update server, and a device that holds the first.
/// Release 2 changes a launcher file, the jar, the scripts and a bundle of content level 1, so
/// that bringing the device up to it runs every kind of update: launcher files, an update package
/// (or single files when the package is refused), and a content-level download.
class Workbench {
public:
    explicit Workbench(Setup setup);

    /// Puts the device back to release 1, booted once and with content level 0.
    void FreshDevice() const;
    /// Clears the server's faults and, for single files, refuses the update package (nginx then
    /// finds no such file).
    void SetRoad(Road road);
    Outcome Play(const Launch& launch) const;

    /// The update run's script: brings content level 1 down, trying `tries` times, then prints
    /// the game version and the level reached.
    static std::string UpdateScript(int tries = 1);

    /// What is wrong with the device's version tables: every file that the launcher's local table
    /// or the game's local table records must be on the device byte for byte (persistent copy
    /// first, then the package), except that without `complete` a record older than the published
    /// version may lag behind a file that is already the published one, or already gone. With
    /// `complete`, every recorded file the server publishes must also be the published one, and the
    /// files release 2 changed must be recorded.
    std::vector<std::string> CheckTables(bool complete) const;

    /// How far the device's records have come: 0, 1 once the launcher's files are recorded, 2 once
    /// the game's changed files are too, 3 once the content level is.
    int Stage() const;

    /// Starts the device with no fault and returns what is wrong: the start must reach StartGame,
    /// complete the update and leave whole tables (`CheckTables(true)`).
    std::vector<std::string> NextStartProblems() const;

    /// Every path the update server serves ("/config.txt", "/public/...").
    std::vector<std::string> ServedPaths() const;

    Vesk::Serve::StandInServer& server() { return *_server; }
    /// The nginx front when the setup has one, else null.
    const Vesk::Serve::Nginx* nginx() const { return _nginx.get(); }
    const Setup& setup() const { return _setup; }
    std::filesystem::path data() const { return _setup.work / "device"; }
    std::filesystem::path package() const { return _setup.work / "package"; }

    /// The update package from release 1 to release 2, as the server serves it.
    static constexpr const char* Package = "/public/packages/updatePackage_1_0_2.zip";

private:
    void Pack(bool next) const;
    void Edit(const std::string& relative, const std::string& from, const std::string& to) const;

    Setup _setup;
    std::unique_ptr<Vesk::Serve::StandInServer> _server;
    std::unique_ptr<Vesk::Serve::Nginx> _nginx;
};

/// The MD5 digest of a file, or none when it cannot be read.
std::optional<std::string> FileDigest(const std::filesystem::path& path);

}  // namespace VeskCampaign
