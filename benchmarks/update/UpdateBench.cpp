// Version tables and update packages: reading a large table, choosing what to fetch, applying a
// package. Each against the plainest code that does the same work.

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "support/Figures.h"
#include "update/GameVersionEntryUtils.h"
#include "update/GameVersionMgr.h"
#include "update/ZipletExtensions.h"

using namespace Vesk::VeskEngine::Base;
using namespace VeskBench;
namespace fs = std::filesystem;

namespace {

// Pairs three update jobs with hand-written equivalents for Ratio to compare: parsing a version
// table, choosing what to fetch, and unpacking a package. Md5Of and Table generate the table text,
// and Package writes one archive that both extractors read. All inputs follow from the loop index,
// so they are the same on every run. WorkDir fixes one folder per process, named by the process
// id; main creates it before the benchmarks need it and deletes it after they have run.
const fs::path& WorkDir() {
    static const fs::path dir = fs::temp_directory_path() / ("vesk-bench-update-" + std::to_string(::getpid()));
    return dir;
}

// The product wraps at 32 bits, and because the multiplier is odd, different indexes never share a
// digest. The format pads it to 32 hex digits, so i = 1 gives 24 zeros and then 9e3779b1; the 33rd
// char holds the terminator.
std::string Md5Of(int i) {
    char text[33];
    std::snprintf(text, sizeof text, "%032x", i * 2654435761u);
    return text;
}

/// A published table of `count` resource lines, with a type and level on every line.
std::string Table(int count, int salt = 0) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Vesk/Res/Group" + std::to_string(i % 97) + "/file" + std::to_string(i) + ".ab," + Md5Of(i + salt) +
                "," + std::to_string(1000 + i) + "," + std::to_string(i % 500) + "," + std::to_string(i % 3 ? 1 : 22) +
                "\n";
    return text;
}

void ParseOurs(benchmark::State& state) {
    const std::string text = Table(100000);
    for (auto _ : state) {
        // Fresh containers on each pass make the parser fill them from empty; the text itself is
        // built once, outside the timed loop.
        std::shared_ptr<GameMajorVersion> major;
        ResVerEntryMap res;
        UpdatePkgEntryMap pkgs;
        GameVersionConfigData config;
        GameVersionEntryUtils::LoadVersionsInfoFromStr(text, major, res, pkgs, config);
        benchmark::DoNotOptimize(res.size());
    }
}

void ParsePlain(benchmark::State& state) {
    const std::string text = Table(100000);
    for (auto _ : state) {
        std::unordered_map<std::string, std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            // Table ends each line with a newline, so the search always succeeds. On text without
            // a final newline, end + 1 would wrap to 0 and the loop would start over for ever.
            const std::size_t end = text.find('\n', start);
            const std::string_view line(text.data() + start, end - start);
            lines.emplace(std::string(line.substr(0, line.find(','))), std::string(line));
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines.size());
    }
}

void CollectOurs(benchmark::State& state) {
    auto& mgr = GameVersionMgr::Instance();
    mgr.InitLocalGameVerionFilePath((WorkDir() / "GameVersion_local.txt").string());
    // The first 5000 paths stand in the joined text twice, first with a shifted digest and then
    // with the one the server table has. Paths 5000 to 9999 appear only with the shifted digest.
    mgr.InitLocalVersion(Table(10000, 1) + Table(5000));  // some changed, some current, most missing
    mgr.InitServerVersion(Table(100000));
    for (auto _ : state) {
        GameVersionMgr::ResList list;
        std::int64_t total = 0;
        mgr.CollectNeedToUpdateGameReses(list, total, 0, false);
        benchmark::DoNotOptimize(total);
    }
}

void CollectPlain(benchmark::State& state) {
    struct Line {
        std::string md5;
        int size, type;
    };
    std::unordered_map<std::string, Line> local, server;
    // Builds the state directly in maps: the first 5000 digests match the server's, the next 5000
    // differ, and the remaining 90000 paths are missing locally.
    for (int i = 0; i < 10000; ++i)
        local["Vesk/Res/file" + std::to_string(i) + ".ab"] = {Md5Of(i + (i < 5000 ? 0 : 1)), 1, 1};
    for (int i = 0; i < 100000; ++i)
        server["Vesk/Res/file" + std::to_string(i) + ".ab"] = {Md5Of(i), 1000 + i, i % 3 ? 1 : 22};
    for (auto _ : state) {
        std::vector<const Line*> list;
        // The chosen sizes add up to about 3.4 billion here, more than a signed 32-bit total could
        // hold.
        std::int64_t total = 0;
        for (const auto& [path, line] : server) {
            const auto it = local.find(path);
            // A path held locally is judged by digest alone, and a missing one by type alone. So
            // file 6000 is taken for its changed digest although its type is 22, while file 12000,
            // missing and also type 22, is passed over.
            if (it != local.end() ? it->second.md5 != line.md5 : line.type == 1) {
                list.push_back(&line);
                total += line.size;
            }
        }
        benchmark::DoNotOptimize(total);
    }
}

constexpr int PackageFiles = 2000;

const std::string& Package() {
    // The static runs the build on the first call only; later calls return the same path.
    static const std::string path = [] {
        fs::create_directories(WorkDir());
        std::string file = (WorkDir() / "package.zip").string();
        int code = 0;
        zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        // With a last argument of 0, zip_source_buffer neither copies nor frees the bytes, and
        // libzip reads them only in zip_close. The bodies therefore have to outlive the loop that
        // adds them.
        static std::vector<std::string> bodies;
        bodies.reserve(PackageFiles);
        for (int i = 0; i < PackageFiles; ++i) {
            // Gives each entry its own length and fill: entry 27 is 2027 bytes of 'b'.
            bodies.push_back(std::string(2000 + i % 3000, static_cast<char>('a' + i % 26)));
            zip_source_t* source = zip_source_buffer(archive, bodies.back().data(), bodies.back().size(), 0);
            const std::string name = "Vesk/Res/Group" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".ab";
            zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        }
        zip_close(archive);
        return file;
    }();
    return path;
}

void ExtractOurs(benchmark::State& state) {
    const fs::path target = WorkDir() / "ours";
    for (auto _ : state) {
        std::string error, message;
        auto zip = ZipArchive::Open(Package(), error);
        ZipletExtensions::ExtractAllEx(*zip, target.string(), nullptr, nullptr, message);
    }
}

void ExtractPlain(benchmark::State& state) {
    const fs::path target = WorkDir() / "plain";
    std::vector<char> buffer;
    for (auto _ : state) {
        int code = 0;
        zip_t* archive = zip_open(Package().c_str(), ZIP_RDONLY, &code);
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
            // One buffer serves all entries, so its storage is reallocated only when an entry is
            // larger than those before it.
            buffer.resize(stat.size);
            zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            zip_fread(file, buffer.data(), stat.size);
            zip_fclose(file);
            const fs::path path = target / stat.name;
            fs::create_directories(path.parent_path());
            const std::string temporary = path.string() + ".tmp";
            // The unnamed stream is closed at the end of this statement, so all the bytes are
            // handed over before the rename puts the file under its final name, replacing the one
            // from an earlier pass.
            std::ofstream(temporary, std::ios::binary).write(buffer.data(), static_cast<std::streamsize>(stat.size));
            fs::rename(temporary, path);
        }
        zip_discard(archive);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    fs::create_directories(WorkDir());
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(WorkDir().string());
    Ratio("update.parse", 3.0, ParseOurs, ParsePlain);
    Ratio("update.collect", 15, CollectOurs, CollectPlain);
    Ratio("update.extract", 1.5, ExtractOurs, ExtractPlain);
    const int status = Main(argc, argv);
    // Has to come after Main, since the archive and both extracted trees lie in this folder.
    fs::remove_all(WorkDir());
    return status;
}
