// The boot against the size of the game's tables: an up-to-date start of the sample, from the
// launcher scene to the scripts' StartGame on the fixed-step clock, with 100,000 entries in each of
// the game version tables, the variant table and the dependency table against 10,000.
//
// Each release is the packed sample with that many entries more: files of the base game that the
// device already has, bundles with a variant, and bundles with a dependency. The player runs as
// the program it is, against the update server on loopback: once to install, then timed.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/SerializerUtils.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/foundation/Bytes.h"
#include "pack/BundleWriter.h"
#include "pack/Packer.h"
#include "pack/Release.h"
#include "platform/BaseLogger.h"
#include "player/RegisterAllTypes.h"
#include "serve/StandInServer.h"
#include "support/Figures.h"
#include "support/Measure.h"
#include "update/GameVersionEntryUtils.h"

namespace fs = std::filesystem;
using Vesk::VeskEngine::Base::GameVersionEntryUtils;
using Vesk::VeskEngine::Game::SerializerUtils;
using Vesk::VeskEngine::Game::TextListMap;

namespace {

const std::string Variant = "VeskBrookvale/mmo/";

Tessel::Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Tessel::Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Tessel::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// The one text asset of a table bundle.
Tessel::Bytes TableOf(const fs::path& bundlePath, const std::string& asset) {
    Tessel::Bundle* bundle = Tessel::Bundle::LoadFromFile(bundlePath.string());
    if (!bundle) throw std::runtime_error("cannot open " + bundlePath.string());
    auto* text = bundle->LoadAsset<Tessel::TextAsset>(asset);
    if (!text) throw std::runtime_error(bundlePath.string() + " holds no " + asset);
    Tessel::Bytes bytes = text->bytes();
    bundle->Unload(true);
    return bytes;
}

struct Written {
    std::string md5;
    std::size_t size;
};

/// Rewrites a table bundle in the package and on the server; the new file's digest and size.
Written PutTable(const fs::path& out, const std::string& path, const std::string& entry, Tessel::Bytes content,
                 bool packaged = true) {
    const Tessel::Bytes bundle = VeskPack::PackBundle(path, {{entry, std::move(content)}}).bytes;
    if (packaged) WriteBytes(out / "package" / path, bundle);
    WriteBytes(out / "server/public" / path, bundle);
    return {GameVersionEntryUtils::GenVersion(bundle), bundle.size()};
}

/// A text list table with `extra` more entries made by `entryOf`.
template <class EntryOf>
Tessel::Bytes Grown(const fs::path& bundle, const std::string& asset, int extra, EntryOf entryOf) {
    auto graph = SerializerUtils::BinaryDerialize(TableOf(bundle, asset));
    TextListMap table;
    if (graph)
        if (auto* map = std::get_if<TextListMap>(&*graph)) table = std::move(*map);
    for (int i = 0; i < extra; ++i) {
        auto [key, values] = entryOf(i);
        table[key] = std::move(values);
    }
    return VeskPack::TextListTable(table);
}

/// Replaces the digest and size of `path`'s line in a table whose lines start "path,md5,bytes,".
std::string Relisted(const std::string& text, const std::string& path, const Written& file) {
    std::istringstream lines(text);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(path + ",")) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
            fields[1] = file.md5;
            fields[2] = std::to_string(file.size);
            line.clear();
            for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
        }
        result += line + "\n";
    }
    if (!text.empty() && text.back() != '\n') result.pop_back();
    return result;
}

/// Adds `extra` entries to the variant, dependency and game version tables of the packed release.
void Grow(const fs::path& out, int extra) {
    const std::string vars = Variant + "abVarList.ab", deps = Variant + "abDepList.ab";
    const Written varFile =
        PutTable(out, vars, "abVarList", Grown(out / "package" / vars, "abVarList", extra, [](int i) {
                     const std::string path = "Vesk/Bench/Var" + std::to_string(i);
                     return std::pair{path, std::vector<std::string>{"hd", "ld"}};
                 }));
    const Written depFile =
        PutTable(out, deps, "abDepList", Grown(out / "package" / deps, "abDepList", extra, [](int i) {
                     return std::pair{"Vesk/Bench/Dep" + std::to_string(i) + ".ab",
                                      std::vector<std::string>{"Vesk/Bench/Dep" + std::to_string(i + 1) + ".ab"}};
                 }));
    // Files of the base game that the device has in the version its table records.
    std::string files;
    for (int i = 0; i < extra; ++i) {
        const std::string name = "Vesk/Bench/File" + std::to_string(i) + ".ab";
        files += name + "," + GameVersionEntryUtils::GenVersion(Tessel::AsBytes(name)) + ",1024,1," +
                 std::to_string(1 + i % 2) + "\n";
    }
    const std::string game = Variant + "GameVersion.ab", launcher = Variant + "DriverVersion.txt";
    for (const char* side : {"package", "server/public"}) {
        const fs::path tree = out / side;
        std::string text(Tessel::AsText(TableOf(tree / game, "GameVersion")));
        text = files + Relisted(Relisted(text, vars, varFile), deps, depFile);
        const Tessel::Bytes bundle = VeskPack::PackBundle(game, {{"GameVersion.txt", Tessel::ToBytes(text)}}).bytes;
        WriteBytes(tree / game, bundle);
        const Written gameFile{GameVersionEntryUtils::GenVersion(bundle), bundle.size()};
        const Tessel::Bytes table = ReadBytes(tree / launcher);
        WriteBytes(tree / launcher, Tessel::ToBytes(Relisted(std::string(Tessel::AsText(table)), game, gameFile)));
    }
}

/// One packed and served release of the sample with `extra` more table entries, and its device.
class Release {
public:
    Release(const fs::path& dir, int extra) : _dir(dir), _server({.root = (dir / "out/server").string()}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(VESK_SAMPLE_DIR, dir / "src", fs::copy_options::recursive);
        fs::copy_file("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", dir / "src/Vesk/Font/FZY4JW/FZY4JW.ttf");
        _server.Start();
        VeskPack::Pack({(dir / "src").string(), (dir / "out").string(), std::nullopt, _server.Url("")},
                       [](const std::string&) {});
        Grow(dir / "out", extra);
        std::ofstream(dir / "quit.lua") << "-- StartGame has returned: quit\n";
        if (Play() != 0) throw std::runtime_error("the first start of " + dir.string() + " failed");
    }

    /// Boots the installed release to StartGame and quits; the program's status.
    int Play() const {
        const std::string command = std::string(VESK_PLAYER_PROGRAM) + " --package " + (_dir / "out/package").string() +
                                    " --data " + (_dir / "data").string() + " --headless --fixed-step --script " +
                                    (_dir / "quit.lua").string() + " >" + (_dir / "stdout").string() + " 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    fs::path _dir;
    Vesk::Serve::StandInServer _server;
};

}  // namespace

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    Vesk::RegisterAllTypes();
    const fs::path dir = fs::temp_directory_path() / ("vesk-bench-boot-" + std::to_string(::getpid()));
    int status = 1;
    {
        // The server of each release runs until the figure is taken.
        std::map<int, std::unique_ptr<Release>> releases;
        VeskBench::RoundsFigure("boot.scale", 12.0, [&] {
            for (int extra : {10000, 100000})
                releases[extra] = std::make_unique<Release>(dir / std::to_string(extra), extra);
            const auto timed = [&](int extra) {
                return VeskBench::Time(3, [&] {
                    if (releases[extra]->Play() != 0) throw std::runtime_error("an up-to-date start failed");
                });
            };
            return timed(100000) / timed(10000);
        });
        status = VeskBench::Main(argc, argv);
    }
    fs::remove_all(dir);
    return status;
}
