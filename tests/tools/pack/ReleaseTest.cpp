#include <gtest/gtest.h>

#include <filesystem>

#include "base/BinaryGraph.h"
#include "engine/assets/BundleData.h"
#include "engine/foundation/SafeFile.h"
#include "launcher/DriverVersionEntry.h"
#include "launcher/RemoteConfig.h"
#include "launcher/UrlList.h"
#include "launcher/VersionText.h"
#include "pack/BundleWriter.h"
#include "pack/Packer.h"
#include "support/Scratch.h"
#include "support/WalkerModel.h"
#include "update/GameVersionEntryUtils.h"
#include "update/ZipArchive.h"

using namespace VeskPack;
using Tessel::Bytes;
using Vesk::Plugins::UpdateSys::DriverVersionEntry;
using Vesk::VeskEngine::Base::GameVersionEntryUtils;
using Vesk::VeskEngine::Base::ZipArchive;
using Vesk::VeskEngine::Game::TextListMap;

namespace {

/// What the runtime's readers make of one game version table.
struct GameTable {
    std::shared_ptr<Vesk::VeskEngine::Base::GameMajorVersion> major;
    Vesk::VeskEngine::Base::ResVerEntryMap resources;
    Vesk::VeskEngine::Base::UpdatePkgEntryMap packages;
    Vesk::VeskEngine::Base::GameVersionConfigData config;
};

struct Releases : ::testing::Test {
    /// A small game: launcher texts, a common bundle, a bundle with two variants of content level 1
    /// that refers into the common one, and release settings.
    Releases() {
        scratch.Write("src/pack.json", R"({"gameReleaseVersion": "7", "remoteConfig": ["1.2.3 beta"],
                                          "useBackup": "/public/|/backup/", "silentUpdate": true})");
        scratch.Write("src/Vesk/Driver/INContent/bundle.json", "{}");
        scratch.Write("src/Vesk/Driver/INContent/INContent.json", R"({"Retry": "重试"})");
        scratch.Write("src/Vesk/UI/common/bundle.json", "{}");
        scratch.Write("src/Vesk/UI/common/Icon.txt", "icon");
        scratch.Write("src/Vesk/Role/hero/bundle.json",
                      R"({"variants": ["hd", "sd"], "fetch": "download", "level": 1})");
        scratch.Write("src/Vesk/Role/hero/hd/Hero.template.json",
                      R"({"c": {"asset": "Icon", "bundle": "Vesk/UI/common.ab"}})");
        scratch.Write("src/Vesk/Role/hero/sd/Hero.template.json", R"({"name": "small"})");
        scratch.Write("src/jar/classes.dex", "dex");
    }

    PackSummary Run(const std::string& out, std::optional<std::string> previous = std::nullopt) {
        PackOptions options{scratch / "src", scratch / out, std::move(previous), "http://127.0.0.1:9"};
        return Pack(options, [this](const std::string& line) { progress.push_back(line); });
    }

    Bytes File(const std::string& relative) {
        auto bytes = Tessel::ReadWholeFile(scratch / relative);
        if (!bytes) ADD_FAILURE() << relative << " is missing";
        return bytes ? *bytes : Bytes{};
    }

    /// The bytes of the main asset of a bundle file, the last one listed, as the loaders take it.
    Bytes MainAsset(const std::string& relative) {
        const auto data = Tessel::BundleData::Read(File(relative), relative);
        return data->ReadEntry(data->assets().back().entry);
    }

    GameTable ReadGameTable(const std::string& relative) {
        GameTable t;
        GameVersionEntryUtils::LoadVersionsInfoFromStr(Tessel::AsText(MainAsset(relative)), t.major, t.resources,
                                                       t.packages, t.config);
        return t;
    }

    std::vector<std::shared_ptr<DriverVersionEntry>> ReadLauncherTable(const std::string& relative) {
        std::string text(Tessel::AsText(File(relative)));
        EXPECT_EQ(text.find("\n\n"), std::string::npos);
        std::vector<std::shared_ptr<DriverVersionEntry>> entries;
        for (const auto line : Vesk::Plugins::UpdateSys::SplitTableLines(text))
            entries.push_back(DriverVersionEntry::StrToDriverVersionEntry(line));
        return entries;
    }

    /// A table of text lists, entries in order.
    std::vector<std::pair<std::string, std::vector<std::string>>> ReadTextListTable(const std::string& relative) {
        const auto table = std::get<TextListMap>(Vesk::VeskEngine::Game::ReadBinaryGraph(MainAsset(relative)));
        return {table.begin(), table.end()};
    }

    std::string Md5(const std::string& relative) { return GameVersionEntryUtils::GenVersion(File(relative)); }

    VeskTest::Scratch scratch;
    std::vector<std::string> progress;
};

}  // namespace

TEST_F(Releases, ThePackageAndTheServerTreeReadBackThroughTheRuntime) {
    const PackSummary summary = Run("out");
    EXPECT_EQ(summary.bundles, 4u);
    EXPECT_EQ(summary.revision, 1);
    EXPECT_EQ(progress.front(), "[1/4] Vesk/Driver/INContent.ab");

    const auto urls = Vesk::Plugins::Common::UrlList::FromJson(Tessel::AsText(File("out/package/UrlList_Android.txt")));
    EXPECT_EQ(urls->baseUrl, "http://127.0.0.1:9");
    EXPECT_EQ(urls->updateUrl, "http://127.0.0.1:9/{1}");
    EXPECT_EQ(urls->updatePacakgeUrl, "http://127.0.0.1:9/{1}/packages");
    EXPECT_EQ(urls->configFileUrl, "http://127.0.0.1:9/config.txt?t={0}");
    EXPECT_EQ(urls->gameReleaseVersion, "7");
    EXPECT_EQ(urls->useBackup, "/public/|/backup/");
    const auto config = Vesk::Plugins::Common::RemoteConfig::Parse(Tessel::AsText(File("out/server/config.txt")));
    EXPECT_EQ(config.ValueFor("1.2.3"), "beta");
    // The folder it sends that version to holds the release as well.
    EXPECT_EQ(File("out/server/beta/VeskBrookvale/mmo/GameVersion.ab"),
              File("out/server/public/VeskBrookvale/mmo/GameVersion.ab"));

    // The server lists everything, the package only what it carries: downloaded and higher-level
    // bundles stay on the server.
    const GameTable server = ReadGameTable("out/server/public/VeskBrookvale/mmo/GameVersion.ab");
    ASSERT_TRUE(server.major);
    EXPECT_EQ(server.major->version(), "1");
    EXPECT_EQ(server.config.GetValue("slience"), "1");
    const struct {
        const char* path;
        int resType;
        bool packaged;
    } files[] = {
        {"Vesk/UI/common.ab", 1, true},
        {"Vesk/Role/hero.hd", 12, false},
        {"Vesk/Role/hero.sd", 12, false},
        {"VeskBrookvale/mmo/abVarList.ab", 1, true},
        {"VeskBrookvale/mmo/abDepList.ab", 1, true},
    };
    const GameTable packaged = ReadGameTable("out/package/VeskBrookvale/mmo/GameVersion.ab");
    EXPECT_EQ(server.resources.size(), std::size(files));
    for (const auto& f : files) {
        const auto entry = server.resources.find(f.path);
        ASSERT_NE(entry, server.resources.end()) << f.path;
        EXPECT_EQ(entry->second->resType(), f.resType) << f.path;
        EXPECT_EQ(entry->second->svnVersion(), 1) << f.path;
        EXPECT_EQ(entry->second->version(), Md5(std::string("out/server/public/") + f.path)) << f.path;
        EXPECT_EQ(entry->second->byteSize(), static_cast<int>(File(std::string("out/server/public/") + f.path).size()));
        EXPECT_EQ(packaged.resources.contains(f.path), f.packaged) << f.path;
        EXPECT_EQ(std::filesystem::exists(scratch / (std::string("out/package/") + f.path)), f.packaged) << f.path;
    }
    EXPECT_TRUE(server.packages.empty());

    // The launcher tables name the game table of their own tree and fetch the critical files last.
    for (const char* tree : {"out/package/", "out/server/public/"}) {
        const auto launcher = ReadLauncherTable(std::string(tree) + "VeskBrookvale/mmo/DriverVersion.txt");
        ASSERT_EQ(launcher.size(), 3u) << tree;
        const char* paths[] = {"Vesk/Driver/INContent.ab", "VeskBrookvale/mmo/GameVersion.ab", "vesk.jar"};
        for (std::size_t i = 0; i < launcher.size(); ++i) {
            ASSERT_TRUE(launcher[i]) << tree << i;
            EXPECT_EQ(launcher[i]->filePath(), paths[i]);
            EXPECT_EQ(launcher[i]->version(), Md5(tree + launcher[i]->filePath())) << tree << paths[i];
            EXPECT_EQ(launcher[i]->svnVersion(), 1);
        }
    }

    using Lists = std::vector<std::pair<std::string, std::vector<std::string>>>;
    EXPECT_EQ(ReadTextListTable("out/package/VeskBrookvale/mmo/abVarList.ab"),
              (Lists{{"Vesk/Role/hero", {"hd", "sd"}}}));
    EXPECT_EQ(ReadTextListTable("out/package/VeskBrookvale/mmo/abDepList.ab"),
              (Lists{{"Vesk/Role/hero.hd", {"Vesk/UI/common.ab"}}}));

    std::string error;
    const auto jar = ZipArchive::Open(File("out/package/vesk.jar"), error);
    ASSERT_TRUE(jar) << error;
    ASSERT_EQ(jar->size(), 2u);
    EXPECT_EQ(jar->entry(0).name, "META-INF/MANIFEST.MF");
    EXPECT_EQ(jar->entry(1).name, "classes.dex");

    // The same sources give the same bytes.
    Run("again");
    for (const char* same :
         {"package/VeskBrookvale/mmo/GameVersion.ab", "server/public/VeskBrookvale/mmo/DriverVersion.txt",
          "package/vesk.jar", "server/public/Vesk/Role/hero.hd"})
        EXPECT_EQ(File(std::string("out/") + same), File(std::string("again/") + same)) << same;
}

TEST_F(Releases, TheNextReleaseKeepsRevisionsAndPacksWhatChanged) {
    Run("out");
    scratch.Write("src/Vesk/UI/common/Icon.txt", "a new icon");
    scratch.Write("src/Vesk/Role/hero/sd/Hero.template.json", R"({"name": "smaller"})");
    const PackSummary summary = Run("next", scratch / "out");
    EXPECT_EQ(summary.revision, 2);

    const GameTable server = ReadGameTable("next/server/public/VeskBrookvale/mmo/GameVersion.ab");
    EXPECT_EQ(server.major->version(), "2");
    EXPECT_EQ(server.resources.at("Vesk/UI/common.ab")->svnVersion(), 2);
    EXPECT_EQ(server.resources.at("Vesk/Role/hero.sd")->svnVersion(), 2);
    EXPECT_EQ(server.resources.at("Vesk/Role/hero.hd")->svnVersion(), 1);
    for (const auto& entry : ReadLauncherTable("next/server/public/VeskBrookvale/mmo/DriverVersion.txt"))
        EXPECT_EQ(entry->svnVersion(), entry->filePath() == "VeskBrookvale/mmo/GameVersion.ab" ? 2 : 1)
            << entry->filePath();

    // A device at level 0 gets the common bundle; one that has level 1 also the changed variant.
    const struct {
        const char* name;
        std::vector<std::string> files;
    } packages[] = {
        {"updatePackage_1_0_2.zip", {"Vesk/UI/common.ab"}},
        {"updatePackage_1_1_2.zip", {"Vesk/Role/hero.sd", "Vesk/UI/common.ab"}},
    };
    ASSERT_EQ(server.packages.size(), std::size(packages));
    for (const auto& p : packages) {
        const std::string served = std::string("next/server/public/packages/") + p.name;
        ASSERT_TRUE(server.packages.contains(p.name)) << p.name;
        EXPECT_EQ(server.packages.at(p.name)->version(), Md5(served));
        EXPECT_EQ(server.packages.at(p.name)->byteSize(), static_cast<int>(File(served).size()));

        std::string error;
        auto zip = ZipArchive::Open(File(served), error);
        ASSERT_TRUE(zip) << error;
        const std::string listName = std::string(p.name).replace(std::string(p.name).size() - 4, 4, ".txt");
        const auto listIndex = zip->Find(listName);
        ASSERT_TRUE(listIndex) << p.name;
        const auto list = GameVersionEntryUtils::GenResVerDictByStr(Tessel::AsText(*zip->Read(*listIndex, error)));
        ASSERT_EQ(list.size(), p.files.size()) << p.name;
        for (const auto& path : p.files) {
            ASSERT_TRUE(list.contains(path)) << p.name << " " << path;
            EXPECT_EQ(list.at(path)->version(), server.resources.at(path)->version());
            EXPECT_EQ(list.at(path)->svnVersion(), 2);
            const auto index = zip->Find(path);
            ASSERT_TRUE(index) << path;
            EXPECT_EQ(*zip->Read(*index, error), File("next/server/public/" + path)) << path;
        }
        EXPECT_EQ(zip->size(), p.files.size() + 1);
    }

    // Packing over the release before itself works, and nothing changed means no packages.
    const PackSummary same = Run("next", scratch / "next");
    EXPECT_EQ(same.revision, 3);
    EXPECT_EQ(same.updatePackages, 0u);
    EXPECT_EQ(ReadGameTable("next/server/public/VeskBrookvale/mmo/GameVersion.ab")
                  .resources.at("Vesk/UI/common.ab")
                  ->svnVersion(),
              2);
    EXPECT_FALSE(std::filesystem::exists(scratch / "next/server/public/packages"));
}

TEST_F(Releases, ABadSourceNamesTheFileAndTheReason) {
    const struct {
        const char *file, *content, *named, *reason;
    } cases[] = {
        {"src/Vesk/UI/common/bundle.json", R"({"fetch": "sometimes"})", "common/bundle.json", "\"fetch\" must be"},
        {"src/Vesk/UI/common/bundle.json", R"({"level": -1})", "common/bundle.json", "\"level\""},
        {"src/Vesk/UI/common/bundle.json", R"({"kind": "sounds"})", "common/bundle.json", "kind \"sounds\""},
        {"src/Vesk/UI/common/bundle.json", R"({"scramble": true, "shrink": true})", "common/bundle.json",
         "unknown option"},
        {"src/Vesk/UI/common/bundle.json", R"({"scramble": "yes"})", "common/bundle.json", "\"scramble\" must be"},
        {"src/Vesk/Driver/INContent/bundle.json", R"({"fetch": "download"})", "INContent/bundle.json", "launcher file"},
        {"src/Vesk/Driver/INContent/INContent.json", R"({"Retry": 1})", "INContent.json", "\"Retry\" is not a text"},
        {"src/Vesk/Role/hero/loose.txt", "x", "hero/loose.txt", "one folder per variant"},
        {"src/Vesk/Role/hero/bundle.json", R"({"variants": ["hd", "hd"]})", "hero/bundle.json", "listed twice"},
        {"src/Vesk/Role/hero/bundle.json", R"({"variants": ["hd", "sd", "xl"]})", "hero/xl", "folder is missing"},
        {"src/Vesk/UI/common/Back.template.json", R"({"c": {"asset": "Hero", "bundle": "Vesk/Role/hero.hd"}})",
         "hero/bundle.json", "depends on itself: Vesk/Role/hero.hd -> Vesk/UI/common.ab -> Vesk/Role/hero.hd"},
        {"src/VeskBrookvale/mmo/GameVersion/bundle.json", "{}", "GameVersion/bundle.json", "writes"},
        {"src/pack.json", R"({"remoteConfig": ["1.2.3  beta"]})", "pack.json", "configuration line"},
        {"src/pack.json", R"({"remoteConfig": ["#1.0.0 beta"]})", "pack.json", "configuration line"},
        {"src/pack.json", R"({"remoteConfig": ["1.0.0 ../up"]})", "pack.json", "no plain name"},
        {"src/pack.json", R"({"variant": "../up"})", "pack.json", "plain name"},
        {"src/pack.json", R"({"useBackup": "nothing to switch"})", "pack.json", "useBackup"},
        {"src/pack.json", R"({"mystery": 1})", "pack.json", "unknown setting"},
    };
    // Packing into `out` after the release `previous` fails on the file and for the reason given.
    const auto refused = [&](const std::string& out, std::optional<std::string> previous, const std::string& named,
                             const std::string& reason) {
        try {
            Run(out, std::move(previous));
            ADD_FAILURE() << "packed into " << out << "; expected " << named << ": " << reason;
        } catch (const SourceError& e) {
            EXPECT_NE(e.file().find(named), std::string::npos) << e.what();
            EXPECT_NE(e.reason().find(reason), std::string::npos) << e.what();
        }
    };
    Run("out");
    for (const auto& c : cases) {
        const std::string before = std::filesystem::exists(scratch / c.file) ? scratch.Read(c.file) : "";
        scratch.Write(c.file, c.content);
        refused("out", std::nullopt, c.named, c.reason);
        EXPECT_TRUE(std::filesystem::exists(scratch / "out/package/UrlList_Android.txt")) << "the release before went";
        if (before.empty()) {
            std::filesystem::remove(scratch / c.file);
        } else {
            scratch.Write(c.file, before);
        }
    }
    EXPECT_NO_THROW(Run("out"));
    refused("src", std::nullopt, "src/package", "outside the source tree");
    refused("src/Vesk/UI", std::nullopt, "src/Vesk/UI/package", "outside the source tree");
    refused("out", scratch / "nowhere", "nowhere", "release before");
    scratch.Write("out/server/public/VeskBrookvale/mmo/DriverVersion.txt", "vesk.jar,abc\n");
    refused("next", scratch / "out", "DriverVersion.txt", "bad lines");
}

TEST_F(Releases, WhatAModelLosesIsReportedWithItsFile) {
    VeskTest::WalkerModel face;
    face.gltf["meshes"][0]["primitives"][0]["targets"] = {{{"POSITION", 0}}};
    scratch.Write("src/Vesk/UI/common/Face.gltf", face.text());
    Run("out");
    const auto warning = std::find_if(progress.begin(), progress.end(),
                                      [](const std::string& line) { return line.rfind("warning: ", 0) == 0; });
    ASSERT_NE(warning, progress.end());
    EXPECT_NE(warning->find("Vesk/UI/common/Face.gltf: the mesh Strip has 1 morph target"), std::string::npos)
        << *warning;
}
