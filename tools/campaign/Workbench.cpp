/*
 * Builds two releases of a sample game, serves them, and runs the player as a child process to
 * judge what an update leaves on its device. The constructor packs release 1, boots a device from
 * it, keeps a copy of that device, then edits the sources and packs release 2. A round is then
 * FreshDevice, SetRoad and Play, after which CheckTables, Stage or NextStartProblems read the
 * device. These methods share fixed paths under the work directory, so two runs of one Workbench
 * must not overlap. UpdateScript and the Outcome methods are tied by printed text: the script
 * prints lines that they search for.
 */
#include "campaign/Workbench.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/foundation/Bytes.h"
#include "pack/Packer.h"
#include "platform/MD5Hash.h"

extern char** environ;

namespace VeskCampaign {

namespace fs = std::filesystem;

namespace {

constexpr const char* Variant = "VeskBrookvale/mmo/";
constexpr const char* LevelBundle = "Vesk/Extra/Level1";
// The last print of UpdateScript must yield exactly these words, so a change to that print, to
// release 2's version or to the level has to be made here too.
constexpr const char* DoneLine = "campaign: version 1.0.0.2 level 1";

// A file that cannot be opened reads as an empty string. Stage relies on this: a version table
// that does not exist yet has no lines and so records nothing.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

/// Some 400 KB of text that differ by release and hardly compress, so that the level's bundle
/// changes and its download takes a while and many writes.
std::string LevelNotes(int release) {
    std::string text;
    std::uint64_t state = 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(release);
    static constexpr char Digits[] = "0123456789abcdef";
    for (int line = 0; line < 6000; ++line) {
        for (int i = 0; i < 64; ++i) {
            // A linear congruential step. Unsigned overflow wraps, so a release gives the same
            // text on each run. The digit comes from the top four bits because the low bits of
            // such a generator repeat after short cycles; the lowest one merely alternates.
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            text += Digits[(state >> 60) & 15];
        }
        text += '\n';
    }
    return text;
}

/// A version table's lines as path and digest, in file order.
std::vector<std::pair<std::string, std::string>> TableLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto first = line.find(',');
        if (first == std::string::npos) continue;
        const auto second = line.find(',', first + 1);
        // For "a/b.ab,12ab,77" the commas are at 6 and 11, which gives "a/b.ab" and "12ab".
        // Without a second comma the length wraps to a huge number, and substr cuts it at the end
        // of the line.
        lines.emplace_back(line.substr(0, first), line.substr(first + 1, second - first - 1));
    }
    return lines;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // Matches do not overlap, as the search goes on behind each one. An empty `what` would find
    // the same place forever, so callers must pass some text.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace

std::optional<std::string> FileDigest(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Vesk::Plugins::Utils::MD5Hash::Get(in);
}

const char* RoadName(Road road) {
    return road == Road::Package ? "package" : "single files";
}

bool Outcome::Started() const {
    return out.find("[game] StartGame ") != std::string::npos;
}

bool Outcome::Asked() const {
    return out.find("(重试 / 退出)") != std::string::npos;
}

bool Outcome::UpdateDone() const {
    // A run ended by a signal has status -1, so one that printed the line and then crashed does
    // not count as done.
    return status == 0 && out.find(DoneLine) != std::string::npos;
}

std::vector<int> Outcome::LevelCodes() const {
    std::vector<int> codes;
    const std::string tag = "campaign: content level ";
    for (auto at = out.find(tag); at != std::string::npos; at = out.find(tag, at + tag.size()))
        codes.push_back(std::atoi(out.c_str() + at + tag.size()));
    return codes;
}

std::string Outcome::Summary() const {
    std::ostringstream text;
    if (hung)
        text << "hung";
    else if (killed)
        text << "killed";
    else
        text << "status " << status;
    text << " after " << seconds << " s" << (Started() ? ", started" : ", not started")
         << (Asked() ? ", asked " + std::to_string(Count(out, "(重试 / 退出)")) + " times" : "");
    const auto codes = LevelCodes();
    if (!codes.empty()) {
        text << ", content level";
        for (int code : codes) text << " " << code;
    }
    // The error output's last line says most about a failed run.
    std::string last = err;
    while (!last.empty() && last.back() == '\n') last.pop_back();
    if (const auto at = last.rfind('\n'); at != std::string::npos) last = last.substr(at + 1);
    if (!last.empty()) text << "; " << last;
    return text.str();
}

Workbench::Workbench(Setup setup) : _setup(std::move(setup)) {
    fs::remove_all(_setup.work);
    fs::create_directories(_setup.work);
    // canonical fails on a path that does not exist, hence after the directory is made. The paths
    // below, among them the server's root and the player's arguments, are built from this absolute
    // one.
    _setup.work = fs::canonical(_setup.work);
    _server = std::make_unique<Vesk::Serve::StandInServer>(
        Vesk::Serve::StandInServer::Options{.root = (_setup.work / "out/server").string()});
    // The servers are started before the first Pack, which takes the releases' base address from
    // whichever of them is in front.
    _server->Start();
    if (_setup.front != Setup::Front::StandIn) {
        Vesk::Serve::Nginx::Options front{.root = {}, .work = _setup.work / "nginx"};
        if (_setup.front == Setup::Front::Nginx)
            front.root = _setup.work / "out/server";
        else
            front.upstream = _server->Url("");
        _nginx = std::make_unique<Vesk::Serve::Nginx>(std::move(front));
        _nginx->Start();
    }

    const fs::path src = _setup.work / "src";
    // The order matters: the font's copy neither makes directories nor overwrites, so the sample
    // must hold the font's directory but not the font, while the art may replace files of the
    // sample.
    fs::copy(_setup.sample, src, fs::copy_options::recursive);
    // The interface font comes from the system's font package, as when ./run packs.
    fs::copy_file(_setup.font, src / "Vesk/Font/FZY4JW/FZY4JW.ttf");
    fs::copy(_setup.art, src, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    WriteText(src / LevelBundle / "bundle.json", R"({"level": 1, "fetch": "download"})");
    WriteText(src / LevelBundle / "notes.txt", LevelNotes(1));
    Pack(false);
    // The installed package is a copy because the second Pack writes to the same output directory.
    // The player thus keeps starting from release 1's package while the server publishes release
    // 2.
    fs::copy(_setup.work / "out/package", package(), fs::copy_options::recursive);

    // The device as release 1 left it, kept to start every round from.
    fs::remove_all(data());
    // Only release 1 is published at this point, so this boot has nothing newer to fetch. A crash
    // or a time-out leaves status -1 and fails the check below as well.
    const Outcome first = Play({.script = "coroutine.yield()"});
    if (first.status != 0 || !first.Started())
        throw std::runtime_error("release 1 does not start: " + first.Summary() + "\n" + first.out + first.err);
    fs::copy(data(), _setup.work / "device-1", fs::copy_options::recursive);

    // Each change here gives a packed file a new digest. CheckTables lists the files that result,
    // so an edit to another source file needs an entry there.
    Edit("Vesk/Driver/INContent/INContent.json", R"("Exit": "退出")", R"("Exit": "退出游戏")");
    Edit("jar/README.txt", "only this note", "only this note, again");
    Edit("Vesk/Lua/luax/game.Game.lua", "Game.log(\"DestroyGame\")", "Game.log(\"DestroyGame of release two\")");
    WriteText(src / LevelBundle / "notes.txt", LevelNotes(2));
    Pack(true);
}

void Workbench::Pack(bool next) const {
    const std::string out = (_setup.work / "out").string();
    const std::string base = _nginx ? _nginx->Url("/moved") : _server->Url("");
    // For the second release the output directory is also passed as the previous release, so it
    // must still hold what the first call wrote.
    VeskPack::Pack({(_setup.work / "src").string(), out, next ? std::optional<std::string>(out) : std::nullopt, base},
                   [](const std::string&) {});
    if (_setup.front == Setup::Front::Nginx) Vesk::Serve::Nginx::CompressTree(_setup.work / "out/server");
}

void Workbench::Edit(const std::string& relative, const std::string& from, const std::string& to) const {
    const fs::path path = _setup.work / "src" / relative;
    std::string text = ReadText(path);
    const auto at = text.find(from);
    // Failing here keeps release 2 from silently equalling release 1 when the sample's text has
    // changed. Only the first match is replaced.
    if (at == std::string::npos) throw std::runtime_error(relative + " lacks " + from);
    text.replace(at, from.size(), to);
    WriteText(path, text);
}

void Workbench::FreshDevice() const {
    // Removing first matters twice: files that the last round added would otherwise stay, and
    // copying onto existing files would throw.
    fs::remove_all(data());
    fs::copy(_setup.work / "device-1", data(), fs::copy_options::recursive);
}

void Workbench::SetRoad(Road road) {
    // This also drops faults that the caller has set, so a round's own faults must be set after
    // SetRoad.
    _server->ClearFaults();
    if (road == Road::SingleFiles)
        _server->SetFault(Package, {.kind = Vesk::Serve::Fault::Kind::Status, .status = 404});
    if (_setup.front != Setup::Front::Nginx) return;
    // The leading slash is cut off because joining an absolute path would discard the directories
    // before it. `served` ends in ".zip.gz", and its stem gives `plain`, the same name ending in
    // ".zip".
    const fs::path served = _setup.work / "out/server" / (std::string(Package).substr(1) + ".gz");
    const fs::path held = _setup.work / "held.gz";
    const fs::path plain = served.parent_path() / served.stem();
    // The package and its compressed twin move out of the tree and back as a pair. Testing where
    // the twin lies makes a repeated call for the same road do nothing.
    if (road == Road::SingleFiles && fs::exists(served)) {
        fs::rename(served, held);
        fs::rename(plain, _setup.work / "held");
    } else if (road == Road::Package && fs::exists(held)) {
        fs::rename(held, served);
        fs::rename(_setup.work / "held", plain);
    }
}

std::string Workbench::UpdateScript(int tries) {
    // DownloadDLC answers through a callback, so the script yields until `code` is set; being
    // local to the loop, it starts as nil on each attempt. A result of 0 ends the loop early. The
    // last line is printed even when all attempts failed, so it is the version and level in it
    // that tell success.
    return R"(
local DLC = Vesk.VeskEngine.Base.DLCUpdaterVIP
DLC.speedLimit = 0
for attempt = 1, )" +
           std::to_string(tries) + R"( do
    local code
    DLC.DownloadDLC(1, nil, function(c) code = c end, nil)
    while code == nil do coroutine.yield() end
    print("campaign: content level " .. code)
    if code == 0 then break end
end
print("campaign: version " .. Vesk.VeskEngine.Game.GameDefine.GAME_VERSION .. " level " .. DLC.GetCurrentDLC())
)";
}

Outcome Workbench::Play(const Launch& launch) const {
    const fs::path script = _setup.work / "script.lua", out = _setup.work / "stdout", err = _setup.work / "stderr";
    WriteText(script, launch.script);
    std::vector<std::string> args = {
        _setup.player.string(), "--package",    package().string(), "--data",   data().string(),
        "--headless",           "--fixed-step", "--frames",         "20000000", "--script",
        script.string(),        "--confirm",    launch.confirm};
    std::map<std::string, std::string> variables;
    for (char** at = environ; *at; ++at) {
        const std::string entry = *at;
        const auto equals = entry.find('=');
        // Splitting at the first equals sign keeps later ones in the value: "A=b=c" is A with
        // "b=c". The map lets the launch's variables replace inherited ones instead of standing
        // beside them.
        if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    for (const auto& [name, value] : launch.environment) variables[name] = value;
    std::vector<std::string> env;
    env.reserve(variables.size());
    for (const auto& [name, value] : variables) env.push_back(name + "=" + value);
    // These arrays point into the strings of `args` and `env`, so neither vector may change from
    // here until the child has called execve.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start the player");
    // The strings and arrays are built before the fork, so the child makes only plain system
    // calls. It leaves through _exit, which skips the parent's exit handlers and stream buffers.
    // Status 126 means that a stream could not be opened, 127 that the player could not be
    // executed.
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(126);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    Outcome outcome;
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
    // The child's descriptor becomes readable when it ends: wait on it until the kill or the
    // time-out is due.
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("cannot watch the player's process");
    }
    // A kill time at or past the time-out has no effect. With a time-out of 120, `killAfter` 2.5
    // ends the run at 2.5 s as killed, while 200 ends it at 120 s as hung.
    const bool toKill = launch.killAfter && *launch.killAfter < launch.timeout;
    const double due = toKill ? *launch.killAfter : launch.timeout;
    bool exited = false;
    for (;;) {
        const double left = due - elapsed();
        pollfd watch{.fd = ended, .events = POLLIN, .revents = 0};
        // Rounding up avoids a busy loop just before the deadline: 0.0004 s left waits 1 ms, not
        // 0. Once the time is up, a wait of 0 still looks once more, so a child that has just
        // ended counts as exited.
        const int ready = poll(&watch, 1, left > 0 ? static_cast<int>(std::ceil(left * 1000)) : 0);
        if (ready > 0) {
            exited = true;
            break;
        }
        // An interrupted poll returns -1 and goes round again with the remaining time worked out
        // anew.
        if (ready == 0 && elapsed() >= due) break;
    }
    if (!exited) {
        ::kill(pid, SIGKILL);
        (toKill ? outcome.killed : outcome.hung) = true;
    }
    int raw = 0;
    // Waiting comes before reading the output files, so that the player has finished writing them;
    // it also reaps the child.
    waitpid(pid, &raw, 0);
    close(ended);
    outcome.seconds = elapsed();
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadText(out);
    outcome.err = ReadText(err);
    return outcome;
}

std::vector<std::string> Workbench::CheckTables(bool complete) const {
    std::vector<std::string> problems;
    const fs::path res = data() / "res", served = _setup.work / "out/server/public";
    std::map<std::string, std::string> recorded;
    for (const char* table : {"DriverVersion_local.txt", "GameVersion_local.txt"}) {
        const fs::path path = res / Variant / table;
        if (!fs::exists(path)) {
            problems.push_back(std::string(table) + " is missing");
            continue;
        }
        for (const auto& [file, digest] : TableLines(ReadText(path))) {
            // Both tables' records are gathered here for the check of the changed files at the
            // end.
            recorded[file] = digest;
            const fs::path persistent = res / file, packaged = package() / file;
            const auto onDevice = FileDigest(fs::exists(persistent) ? persistent : packaged);
            const auto published = FileDigest(served / file);
            // A record may lag behind its file after a fault: a failed rewrite of a table is only
            // logged, and a record that is not the published one makes the next start fetch the
            // file again. A record that names the published version must always be true.
            const bool lagging =
                !complete && published && digest != *published && (!onDevice || *onDevice == *published);
            // Say the record is A and the server publishes B. Without `complete`, a device file B
            // or none at all passes as lagging, A passes because it matches its record, and a
            // third content C is reported.
            if (!onDevice && !lagging)
                problems.push_back(std::string(table) + " records " + file + ", which the device lacks");
            else if (onDevice && *onDevice != digest && !lagging)
                problems.push_back(std::string(table) + " records " + file + " as " + digest + ", the device has " +
                                   *onDevice);
            if (complete && published && *published != digest)
                problems.push_back(std::string(table) + " records " + file + " as " + digest +
                                   ", the server publishes " + *published);
        }
    }
    if (complete) {
        const std::string changed[] = {std::string(Variant) + "GameVersion.ab", "Vesk/Driver/INContent.ab", "vesk.jar",
                                       "Vesk/Lua/luax.ab", std::string(LevelBundle) + ".ab"};
        // Being named is enough here, since the loop above has already compared the recorded
        // digests with the published files.
        for (const auto& file : changed)
            if (!recorded.contains(file)) problems.push_back("no table records " + file);
    }
    return problems;
}

int Workbench::Stage() const {
    const fs::path res = data() / "res", served = _setup.work / "out/server/public";
    const auto records = [&](const char* table, const std::string& file) {
        // A file that the server does not publish has no digest, which equals no recorded one, so
        // it counts as not recorded.
        for (const auto& [path, digest] : TableLines(ReadText(res / Variant / table)))
            if (path == file) return FileDigest(served / file) == digest;
        return false;
    };
    if (!records("DriverVersion_local.txt", "vesk.jar")) return 0;  // the launcher's last file
    // The steps are tested in order, and the first one missing decides: with the jar recorded as
    // published but the scripts still at release 1, the result is 1, whatever the level's record
    // says.
    if (!records("GameVersion_local.txt", "Vesk/Lua/luax.ab")) return 1;
    if (!records("GameVersion_local.txt", std::string(LevelBundle) + ".ab")) return 2;
    return 3;
}

std::vector<std::string> Workbench::NextStartProblems() const {
    // The server's faults are left as they are, so the caller clears them beforehand. The run
    // updates the device, so another round needs FreshDevice again.
    const Outcome next = Play({.script = UpdateScript(3)});
    if (!next.Started() || !next.UpdateDone()) return {"the next start did not complete the update: " + next.Summary()};
    auto problems = CheckTables(true);
    for (auto& problem : problems) problem = "after the next start, " + problem;
    return problems;
}

std::vector<std::string> Workbench::ServedPaths() const {
    std::vector<std::string> paths;
    const fs::path root = _setup.work / "out/server";
    // Compressed files are skipped, as they are twins of files already listed.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() != ".gz")
            paths.push_back("/" + fs::relative(entry.path(), root).generic_string());
    // Directory iteration has no fixed order; sorting gives the same list for the same tree.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace VeskCampaign
