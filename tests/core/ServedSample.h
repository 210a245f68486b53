#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pack/Packer.h"
#include "serve/StandInServer.h"
#include "support/Scratch.h"

namespace VeskTest {

/// The sample game packed from a copy of its sources (which a test may change first), its update
/// server on loopback, and a device whose persistent data is the scratch folder's "data".
struct ServedSample : ::testing::Test {
    struct Outcome {
        int status;
        std::string out, err;
    };

    ServedSample() : server({.root = (scratch.path() / "out/server").string()}) {
        ResetSources();
        server.Start();
    }

    /// The sample's sources as they are in the repository.
    void ResetSources() {
        namespace fs = std::filesystem;
        fs::remove_all(scratch.path() / "src");
        fs::copy(VESK_SAMPLE_DIR, scratch.path() / "src", fs::copy_options::recursive);
        // The interface font comes from the system's font package, as when ./run packs.
        fs::copy_file("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                      scratch.path() / "src/Vesk/Font/FZY4JW/FZY4JW.ttf");
        // The art that the sample's own script made when building.
        fs::copy(VESK_SAMPLE_ART_DIR, scratch.path() / "src",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    /// Serves the next release while the device keeps the application package it has.
    void PackNextForTheSameDevice() {
        namespace fs = std::filesystem;
        fs::remove_all(scratch.path() / "kept");
        fs::copy(scratch.path() / "out/package", scratch.path() / "kept", fs::copy_options::recursive);
        Pack(true);
        fs::remove_all(scratch.path() / "out/package");
        fs::rename(scratch.path() / "kept", scratch.path() / "out/package");
    }

    /// Packs the sources into OUT ("out"), as the release after the one in OUT when `next` is set.
    void Pack(bool next = false, std::optional<std::string> baseUrl = std::nullopt) {
        VeskPack::Pack(
            {scratch / "src", scratch / "out", next ? std::optional<std::string>(scratch / "out") : std::nullopt,
             baseUrl.value_or(server.Url(""))},
            [](const std::string&) {});
    }

    /// Fills OUT with what `pack` packed there the first time that it was asked for under `name`.
    /// Packing the same sources gives the same bytes, and a copy takes a fraction of the time: a test
    /// that starts the game on many releases damaged in turn packs each kind of release once.
    void PackOnce(const std::string& name, const std::function<void()>& pack) {
        namespace fs = std::filesystem;
        const fs::path out = scratch.path() / "out", kept = scratch.path() / ("packed-" + name);
        fs::remove_all(out);
        if (fs::exists(kept)) {
            fs::copy(kept, out, fs::copy_options::recursive);
            return;
        }
        pack();
        fs::copy(out, kept, fs::copy_options::recursive);
    }

    /// Replaces `from` by `to` in a source file.
    void Edit(const std::string& relative, const std::string& from, const std::string& to) {
        std::string text = scratch.Read("src/" + relative);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << relative << " lacks " << from;
        text.replace(at, from.size(), to);
        scratch.Write("src/" + relative, text);
    }

    /// The player on the packed release, headless on the fixed step, running `script` once the
    /// game has started (it quits when the script ends), with more options after.
    Outcome Play(const std::string& script = "coroutine.yield()", const std::string& more = "") {
        scratch.Write("script.lua", script);
        const std::string command = std::string(VESK_PLAYER_PROGRAM) + " --package " + scratch / "out/package" +
                                    " --data " + scratch / "data" + " --headless --fixed-step --frames 20000000" +
                                    " --script " + scratch / "script.lua" + " " + more + " >" + scratch / "stdout" +
                                    " 2>" + scratch / "stderr" + " </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, scratch.Read("stdout"), scratch.Read("stderr")};
    }

    /// Every log file of the device, in one text.
    std::string Log() const {
        std::string all;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "data/log", ec)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }

    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }

    Scratch scratch;
    Vesk::Serve::StandInServer server;
};

}  // namespace VeskTest
