// A script's everyday work with vectors, in our engine and in a peer engine that a game team might
// pick instead (Godot 3, as the godot3-server package ships it, its scripts in GDScript). Each
// engine runs in its own process, the rounds take turns, and each figure is the ratio of the median
// rounds, ours over the peer's:
//
//   peer.move    a script moves 1,000 scene nodes a frame: reads the position, adds a vector, writes
//                it back (the script's time in a frame);
//   peer.vector  a script makes 1,000,000 new 3-vectors and adds them up.
//
// Our side runs in the Lua machine and binding a game uses, its frame function called the way the
// game's Lua module calls it, the machine's release tick included.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "support/Measure.h"

using namespace Tessel;
namespace fs = std::filesystem;

namespace {

int Rounds = 9;  // --rounds N
constexpr int WarmFrames = 10, TimedFrames = 60;
constexpr int Nodes = 1000, Vectors = 1'000'000;

// The peer's scripts print "peer FIGURE": a move frame's median in microseconds, or a new vector's
// cost in nanoseconds.
constexpr const char* PeerMove = R"(extends SceneTree
var nodes = []
var times = []
var frame = 0
func _init():
	for i in range(NODES):
		var n = Spatial.new()
		get_root().add_child(n)
		nodes.append(n)
func _idle(delta):
	var d = Vector3(0.001, 0, 0)
	var t0 = OS.get_ticks_usec()
	for n in nodes:
		n.translation = n.translation + d
	var t1 = OS.get_ticks_usec()
	frame += 1
	if frame > WARM:
		times.append(t1 - t0)
	if times.size() == TIMED:
		times.sort()
		print("peer ", (times[(TIMED - 1) / 2] + times[TIMED / 2]) / 2.0)
		quit()
)";

constexpr const char* PeerVector = R"(extends SceneTree
func _init():
	var t0 = OS.get_ticks_usec()
	var acc = Vector3()
	for i in range(VECTORS):
		acc = acc + Vector3(i, 1, 2)
	var t1 = OS.get_ticks_usec()
	print("peer ", (t1 - t0) * 1000.0 / VECTORS, " ", acc.y)
	quit()
)";

constexpr const char* OurMove = R"(
local nodes = {}
for i = 1, NODES do nodes[i] = Tessel.SceneObject("node").transform end
function Move()
    local d = Tessel.Vector3(0.001, 0, 0)
    for i = 1, #nodes do
        local t = nodes[i]
        t.position = t.position + d
    end
end
)";

constexpr const char* OurVector = R"(
function Vectors()
    local V = Tessel.Vector3
    local acc = V()
    for i = 1, VECTORS do
        acc = acc + V(i, 1, 2)
    end
    return acc.y
end
)";

std::string Filled(std::string text) {
    const std::pair<const char*, int> values[] = {
        {"NODES", Nodes}, {"WARM", WarmFrames}, {"TIMED", TimedFrames}, {"VECTORS", Vectors}};
    for (const auto& [name, value] : values)
        for (std::size_t at; (at = text.find(name)) != std::string::npos;)
            text.replace(at, std::string(name).size(), std::to_string(value));
    return text;
}

/// The peer engine, run headless on scripts written into a scratch folder of its own.
class Peer {
public:
    Peer() : _dir(fs::temp_directory_path() / ("vesk-bench-peer-" + std::to_string(::getpid()))) {
        fs::create_directories(_dir);
        std::ofstream(_dir / "move.gd") << Filled(PeerMove);
        std::ofstream(_dir / "vector.gd") << Filled(PeerVector);
    }
    ~Peer() {
        std::error_code ignored;
        fs::remove_all(_dir, ignored);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    /// Why the peer cannot run here, or none when it can.
    static std::optional<std::string> Missing() {
        if (std::system("command -v godot3-server >/dev/null 2>&1") != 0)
            return "godot3-server is not installed (./bench installs it from .ci/bench-packages.txt)";
        return std::nullopt;
    }

    /// Runs one script and gives its figure; raises when the peer fails.
    double Run(const char* script) const {
        // Its settings and logs go to the scratch folder, not to the user's home.
        std::string command = "cd '" + _dir.string() + "' && HOME='" + _dir.string() + "' XDG_DATA_HOME='" +
                              _dir.string() + "' XDG_CONFIG_HOME='" + _dir.string() +
                              "' timeout 300 godot3-server --no-window -s " + script + " 2>/dev/null";
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) throw std::runtime_error("the peer engine could not be started");
        std::optional<double> figure;
        char line[512];
        while (std::fgets(line, sizeof line, out))
            if (std::string_view(line).starts_with("peer ")) figure = std::strtod(line + 5, nullptr);
        int status = ::pclose(out);
        if (!figure || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error(std::string("the peer engine failed on ") + script);
        return *figure;
    }

private:
    fs::path _dir;
};

/// Our side: the machine with the scene's classes, and the two scripts loaded.
class Ours {
public:
    Ours() {
        lua.Run(Filled(OurMove), "=move");
        lua.Run(Filled(OurVector), "=vectors");
        move = lua.Globals().GetFunction("Move");
        vectors = lua.Globals().GetFunction("Vectors");
    }
    /// A move frame's median, in microseconds.
    double MoveFrame() {
        std::vector<double> frames;
        for (int frame = 0; frame < WarmFrames + TimedFrames; ++frame) {
            auto start = std::chrono::steady_clock::now();
            move.Call<void>();
            lua.ReleaseTick();
            std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            if (frame >= WarmFrames) frames.push_back(took.count());
            FrameLoop::Instance().RunFrame();
        }
        return VeskBench::Summarise(frames).median;
    }
    /// A new vector's cost, in nanoseconds.
    double NewVector() {
        auto start = std::chrono::steady_clock::now();
        vectors.Call<double>();
        std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        lua.ReleaseTick();
        return took.count() / Vectors;
    }

private:
    ScriptMachine lua;
    LuaFunction move, vectors;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            Rounds = std::max(1, std::atoi(argv[++i]));
        else if (!arg.starts_with("--"))
            wanted.push_back(arg);
    }
    auto chosen = [&](const char* name) { return wanted.empty() || std::ranges::find(wanted, name) != wanted.end(); };
    const bool doMove = chosen("peer.move"), doVector = chosen("peer.vector");
    if (!doMove && !doVector) return 0;

    auto cannotRun = [&](const std::string& why) {
        for (const char* name : {"peer.move", "peer.vector"})
            if (chosen(name)) std::printf("%s - 1.00 the peer engine cannot run here: %s\n", name, why.c_str());
        return 1;
    };
    if (auto missing = Peer::Missing()) return cannotRun(*missing);
    RegisterSceneTypes(TypeRegistry::Instance());
    Clock::Instance().SetFixedStep(true);
    int status = 0;
    try {
        Peer peer;
        Ours ours;
        std::vector<double> ourMove, peerMove, ourVector, peerVector;
        for (int round = 0; round < Rounds; ++round) {
            if (doMove) {
                peerMove.push_back(peer.Run("move.gd"));
                ourMove.push_back(ours.MoveFrame());
            }
            if (doVector) {
                peerVector.push_back(peer.Run("vector.gd"));
                ourVector.push_back(ours.NewVector());
            }
        }
        auto report = [&](const char* name, const std::vector<double>& our, const std::vector<double>& their,
                          const char* unit) {
            auto a = VeskBench::Summarise(our), b = VeskBench::Summarise(their);
            std::fprintf(stderr, "%s: ours %.1f %s, the peer's %.1f %s (medians of %d rounds)\n", name, a.median, unit,
                         b.median, unit, Rounds);
            if (VeskBench::ReportMedian(name, a / b, 1.0)) status = 1;
        };
        if (doMove) report("peer.move", ourMove, peerMove, "us a frame");
        if (doVector) report("peer.vector", ourVector, peerVector, "ns a vector");
    } catch (const std::exception& e) {
        return cannotRun(e.what());
    }
    return status;
}
