/*
 * Packs two releases of a small source tree, serves the second over loopback HTTP, and brings a
 * device seeded from the first up to date with the launcher's and then the game's update code.
 * Each step feeds the next: the packaged URL list gives the config, the config gives the update
 * URL, the launcher table names the game table, and the game table names the package to apply. The
 * URL list, the download time limit and both version managers are static or singletons, so what is
 * set here lives outside the fixture object and the steps can't be reordered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/assets/BundleData.h"
#include "engine/foundation/SafeFile.h"
#include "engine/web/WebRequest.h"
#include "launcher/DriverConfig.h"
#include "launcher/DriverVersionMgr.h"
#include "launcher/UrlList.h"
#include "pack/Packer.h"
#include "platform/BVHelper.h"
#include "platform/BaseCoroutineHelper.h"
#include "platform/SimpleDownloader.h"
#include "platform/WebTest.h"
#include "update/GameUpdater.h"
#include "update/GameVersionMgr.h"

using namespace Vesk::VeskEngine::Base;
using Vesk::Plugins::Common::BVHelper;
using Vesk::Plugins::Common::DriverConfig;
using Vesk::Plugins::UpdateSys::DriverVersionMgr;
using Vesk::Plugins::Utils::SimpleDownloader;

namespace {

/// Two releases packed in turn, the second served on loopback from its server tree, and a device
/// whose persistent data is the scratch folder's "res".
struct ServedRelease : VeskTest::PlatformFrameTest {
    // The server's root is named before anything has been packed into it; the second Pack fills
    // it. The server is started first because Pack asks it for the URL that goes into the release.
    ServedRelease() : server({.root = (scratch.path() / "next/server").string()}) {
        server.Start();
        SimpleDownloader::timeOutLimit = 1e9f;  // fixed-step frames pass faster than any answer
        scratch.Write("src/Vesk/Driver/INContent/bundle.json", "{}");
        scratch.Write("src/Vesk/Driver/INContent/INContent.json", R"({"Retry": "重试"})");
        scratch.Write("src/Vesk/UI/common/bundle.json", "{}");
        scratch.Write("src/Vesk/UI/common/Icon.txt", "icon");
        // This bundle is marked for download at level 1. Its text changes between the releases
        // too, yet the test expects it to be missing from the list collected after the update and
        // to arrive when asked for by name.
        scratch.Write("src/Vesk/Role/hero/bundle.json", R"({"fetch": "download", "level": 1})");
        scratch.Write("src/Vesk/Role/hero/Hero.txt", "hero");
        Pack("first", std::nullopt);
        // One changed file in each of the two game bundles makes them differ between releases. The
        // launcher's own content stays as it was, which is why the launcher later finds a single
        // file to update.
        scratch.Write("src/Vesk/UI/common/Icon.txt", "a new icon");
        scratch.Write("src/Vesk/Role/hero/Hero.txt", "a new hero");
        Pack("next", scratch / "first");
    }

    // `out` is a folder under the scratch folder. `previous` is the folder of the release before,
    // or none for the first one; with it the second run yields an update package from that
    // release. Progress lines from the packer are dropped.
    void Pack(const std::string& out, std::optional<std::string> previous) {
        VeskPack::Pack({scratch / "src", scratch / out, std::move(previous), server.Url("")},
                       [](const std::string&) {});
    }

    /// The body of one download by the launcher's and the updater's URL form, or none when it failed.
    std::optional<Tessel::Bytes> Download(const std::string& url, const std::optional<std::string>& stamp) {
        std::optional<Tessel::Bytes> body;
        bool finished = false;
        auto routine =
            SimpleDownloader::DownloadURFile(url, stamp,
                                             SimpleDownloader::OnDownloadFinished::FromLambda(
                                                 [&](bool ok, const std::shared_ptr<Tessel::WebRequest>& request) {
                                                     // Set on failure as well as success, so a failed
                                                     // request ends the wait below and comes back as none
                                                     // instead of running into the frame limit.
                                                     finished = true;
                                                     if (ok) body = request->downloadHandler()->data();
                                                 }),
                                             {});
        // The routine advances as frames run, so the frames are driven here until the callback has
        // fired. A wait that runs out is recorded as a failure with the URL, and the result is
        // then none.
        Vesk::Plugins::Base::BaseCoroutineHelper::Instance().StartCoroutine(routine);
        EXPECT_TRUE(VeskTest::RunFramesUntil([&] { return finished; })) << url;
        return body;
    }

    // The text of the last asset in a packed bundle, used for the game table, which is shipped
    // inside a bundle and not as plain text. The file must exist and hold at least one asset, as
    // both are taken for granted.
    std::string MainText(const std::string& relative) {
        const auto data = Tessel::BundleData::Read(*Tessel::ReadWholeFile(scratch / relative), relative);
        return std::string(Tessel::AsText(data->ReadEntry(data->assets().back().entry)));
    }

    // Being a member of the derived struct, it is built after the base's scratch folder, whose
    // path it needs, and destroyed before it.
    Vesk::Serve::StandInServer server;
};

}  // namespace

TEST_F(ServedRelease, ADeviceOfTheReleaseBeforeUpdatesFromTheServedTree) {
    // All the device knows at first is the list in its own package. Every later URL comes from
    // this list or from the config it points to.
    DriverConfig::urlList = Vesk::Plugins::Common::UrlList::FromJson(scratch.Read("first/package/UrlList_Android.txt"));
    const auto config = Download(DriverConfig::urlList->configFileUrl, std::nullopt);
    ASSERT_TRUE(config);
    DriverConfig::urlList->LoadConfig(std::string(Tessel::AsText(*config)));
    const std::string updateUrl = DriverConfig::urlList->updateUrl;
    EXPECT_EQ(updateUrl, server.Url("/public"));

    // The launcher: its table as the package seeded it, then the server's; only the game table differs.
    const std::string launcherTable = BVHelper::GetBVPath("DriverVersion.txt");
    // The packaged table goes in as the local one and the downloaded table under its plain name
    // beside it. Both must be on disk before Init, which is given neither text nor path.
    scratch.Write("res/" + BVHelper::GetBVPath("DriverVersion_local.txt"),
                  scratch.Read("first/package/" + launcherTable));
    const auto serverTable = Download(updateUrl + "/" + launcherTable, std::nullopt);
    ASSERT_TRUE(serverTable);
    scratch.Write("res/" + launcherTable, std::string(Tessel::AsText(*serverTable)));
    DriverVersionMgr::Instance().Init();
    std::vector<std::shared_ptr<Vesk::Plugins::UpdateSys::DriverVersionEntry>> launcherFiles;
    std::int64_t launcherBytes = 0;
    DriverVersionMgr::Instance().CollectNeedToUpdateFiles(launcherFiles, launcherBytes);
    ASSERT_EQ(launcherFiles.size(), 1u);
    const std::string gameTable = BVHelper::GetBVPath("GameVersion.ab");
    EXPECT_EQ(launcherFiles[0]->filePath(), gameTable);
    // The version from the table goes along as the URL's stamp. The check that follows computes a
    // version from the bytes received, so it compares the served file itself with what the table
    // promises.
    const auto published = Download(updateUrl + "/" + gameTable, launcherFiles[0]->version());
    ASSERT_TRUE(published);
    EXPECT_TRUE(DriverVersionMgr::Instance().IsTheSameVersionWithServer(
        gameTable, Vesk::Plugins::UpdateSys::DriverVersionEntry::GenVersion(*published)));

    // The game: its own table as the package seeded it against the published one.
    auto& mgr = GameVersionMgr::Instance();
    // The local table's path is set before the two tables are loaded. The server's side is read
    // from the packed tree on disk, the same folder the server publishes.
    mgr.InitLocalGameVerionFilePath(scratch / ("res/" + BVHelper::GetBVPath("GameVersion_local.txt")));
    mgr.InitLocalVersion(MainText("first/package/" + gameTable));
    mgr.InitServerVersion(MainText("next/server/public/" + gameTable));
    GameVersionMgr::PkgList packages;
    std::int64_t pendingBytes = 0, allBytes = 0;
    mgr.CollectUpdatePkgs(packages, pendingBytes, allBytes);
    ASSERT_EQ(packages.size(), 1u);
    const std::string package = packages[0]->filePath();
    EXPECT_EQ(package, "updatePackage_1_0_2.zip");
    const auto bytes = Download(DriverConfig::urlList->updatePacakgeUrl + "/" + package, packages[0]->version());
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(mgr.IsTheSameVersionWithServer(package, GameVersionEntryUtils::GenVersion(*bytes)));
    // Applying the package must leave the device with the very bundle the server publishes, byte
    // for byte, not just one with the right version.
    ASSERT_TRUE(GameUpdater::ApplyPkg(package, *bytes, {}));
    EXPECT_EQ(scratch.Read("res/Vesk/UI/common.ab"), scratch.Read("next/server/public/Vesk/UI/common.ab"));
    // Comes after the package is applied and before the next collection, which has to start from
    // the new release.
    mgr.UpdateMajorVersion();

    // Nothing of the base game is left to fetch; the level 1 bundle comes by itself, when asked for.
    GameVersionMgr::ResList rest;
    std::int64_t restBytes = 0;
    mgr.CollectNeedToUpdateGameReses(rest, restBytes, 0, false);
    EXPECT_TRUE(rest.empty());
    // A value the callback is not expected to send, so the loop can tell "no answer yet" from a
    // result; 0 is success.
    std::int32_t code = 99;
    // UpdateFile hands back a function that has to be called again and again to move the download
    // on. If no answer comes in 20 seconds, `code` is still 99 and the check below fails instead
    // of the test hanging.
    auto pump = GameUpdater::UpdateFile("Vesk/Role/hero.ab", [&](std::int32_t c) { code = c; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (code == 99 && std::chrono::steady_clock::now() < deadline) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(scratch.Read("res/Vesk/Role/hero.ab"), scratch.Read("next/server/public/Vesk/Role/hero.ab"));
    mgr.CollectNeedToUpdateGameReses(rest, restBytes, 0, true);
    EXPECT_TRUE(rest.empty());
}
