// The player booting the sample against its update server: from the launcher scene to the
// scripts' StartGame, with updates, failures and dialogs.

#include <filesystem>

#include "ServedSample.h"
#include "support/RefusingPort.h"

namespace fs = std::filesystem;
using VeskTest::ServedSample;

namespace {

// The request path of the script bundle. Its request count tells whether the scripts were fetched
// as a single file.
constexpr const char* LuaBundle = "/public/Vesk/Lua/luax.ab";
// What the sample's script prints when the boot has reached it, followed by the game version.
// Counting it shows that the game started, and that it did so once.
constexpr const char* Started = "[game] StartGame ";

/// The packaged bundles, as the update server serves them.
std::vector<std::string> ServedBundles(const fs::path& package) {
    // A bundle's path below the package folder is also its path below /public/ on the server, so
    // Vesk/Lua/luax.ab becomes /public/Vesk/Lua/luax.ab. The generic form keeps forward slashes on
    // every platform.
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(package))
        if (entry.path().extension() == ".ab")
            paths.push_back("/public/" + fs::relative(entry.path(), package).generic_string());
    return paths;
}

}  // namespace

TEST_F(ServedSample, AFirstStartPlaysAndASecondDownloadsNoResource) {
    Pack();
    const auto first = Play(R"lua(
        assert(Tessel.SceneObject.Find("URoot/Canvas"), "the start data brought no canvas")
        -- What the interface needs to take pointers: an event system and the canvas's ray caster.
        assert(Tessel.EventSystem.current, "the start data brought no event system")
        assert(Tessel.SceneObject.Find("URoot/Canvas"):GetComponent("Tessel.GraphicRaycaster"), "no ray caster")
        assert(require("game.Game").started, "StartGame did not start the game")
        assert(not Tessel.SceneObject.Find("Driver"), "the launcher is still there")
        assert(Vesk.VeskEngine.Game.GameDefine.GAME_VERSION == "1.0.0.1")
        -- The services the boot brought up: the loading screen with its version, the shaders and
        -- the atlases of the chain, the game-side bridge and the device information.
        local view = Tessel.SceneObject.Find("URoot/Canvas/TopLayer/UFirstLoadView(Clone)")
        assert(view, "the first loading view is not up")
        assert(view.transform:Find("SldLoading"), "the loading view has no bar")
        local version = view.transform:Find("TextVersion").sceneObject:GetComponent("Tessel.Text").text
        assert(version == "1.0.0.1", "the loading view shows the version " .. version)
        assert(Vesk.VeskEngine.Game.ShaderManager.Instance:FindShader("Q5/UI/Gray").name == "Q5/UI/Gray")
        assert(Vesk.VeskEngine.UI.USpriteMgr.Instance:GetSprite("Global_Main", "icon_bag"), "no atlas")
        assert(Vesk.VeskEngine.Game.NativeProxy.Instance, "no game-side bridge")
        assert(Vesk.VeskEngine.Game.DeviceInfo.screen == "1280*720", Vesk.VeskEngine.Game.DeviceInfo.screen)
        assert(Tessel.Screen.sleepTimeout == -1, "the screen may sleep")
    )lua");
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_EQ(Count(first.out, Started), 1) << first.out;
    // The start has stored the server's URL list on the device, equal to the one in the package.
    EXPECT_EQ(scratch.Read("data/res/UrlList_Android.txt"), scratch.Read("out/package/UrlList_Android.txt"));
    EXPECT_TRUE(fs::exists(scratch.path() / "data/res/VeskBrookvale/mmo/DriverVersion_local.txt"));
    EXPECT_TRUE(fs::exists(scratch.path() / "data/res/VeskBrookvale/mmo/GameVersion_local.txt"));
    EXPECT_NE(Log().find("游戏版本号 1.0.0.1"), std::string::npos);

    const auto bundles = ServedBundles(scratch.path() / "out/package");
    // With an empty list the loop at the end would compare nothing and the test would pass without
    // a check.
    ASSERT_FALSE(bundles.empty());
    std::vector<int> before;
    // The server counts over the whole test, so the numbers after the first start are the base for
    // the second.
    for (const auto& path : bundles) before.push_back(server.RequestCount(path));
    const int configs = server.RequestCount("/config.txt");
    const auto second = Play();
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(Count(second.out, Started), 1);
    // A start with nothing to update still asks for the configuration, exactly once, while no
    // bundle is requested again.
    EXPECT_EQ(server.RequestCount("/config.txt"), configs + 1);
    for (std::size_t i = 0; i < bundles.size(); ++i)
        EXPECT_EQ(server.RequestCount(bundles[i]), before[i]) << bundles[i] << " was downloaded again";
}

TEST_F(ServedSample, ANewReleaseComesByPackageOrBySingleFilesAndItsScriptRuns) {
    for (const bool packageFails : {false, true}) {
        SCOPED_TRACE(packageFails ? "by single files" : "by package");
        // The second round must begin like the first, with an empty device, no build output and
        // the sources without the first round's edit. Otherwise the device would already have
        // release two.
        fs::remove_all(scratch.path() / "data");
        fs::remove_all(scratch.path() / "out");
        ResetSources();
        Pack();
        ASSERT_EQ(Play().status, 0);
        // Changes the text the script prints, so the output itself tells which release's script
        // ran.
        Edit("Vesk/Lua/luax/game.Game.lua", R"(Game.log("StartGame " ..)",
             R"(Game.log("StartGame of release two " ..)");
        PackNextForTheSameDevice();
        server.ClearFaults();
        const std::string package = "/public/packages/updatePackage_1_0_2.zip";
        // With the package answering 404, the changed files have to come one by one.
        if (packageFails) server.SetFault(package, {.kind = Vesk::Serve::Fault::Kind::Status, .status = 404});
        const int packages = server.RequestCount(package), singles = server.RequestCount(LuaBundle);
        const auto played = Play("assert(Vesk.VeskEngine.Game.GameDefine.GAME_VERSION == '1.0.0.2')");
        ASSERT_EQ(played.status, 0) << played.out << played.err;
        EXPECT_NE(played.out.find("[game] StartGame of release two 1.0.0.2"), std::string::npos) << played.out;
        // The package is asked for in both rounds, since it is tried before the single files. The
        // next check then wants the script bundle requested by itself exactly when the package
        // failed.
        EXPECT_GT(server.RequestCount(package), packages);
        EXPECT_EQ(server.RequestCount(LuaBundle) > singles, packageFails);
        // The update is kept: the next start downloads it no more.
        const int after = server.RequestCount(LuaBundle) + server.RequestCount(package);
        // Neither way of updating may leave the device believing it is still on the old release,
        // which would show here as another request.
        ASSERT_EQ(Play().status, 0);
        EXPECT_EQ(server.RequestCount(LuaBundle) + server.RequestCount(package), after);
    }
}

TEST_F(ServedSample, UpdateCheckingOffPlaysThePackageWithoutAServer) {
    // The switch sits in the launcher's scene, so it has to be changed before packing.
    Edit("BuiltInScenes/Driver.scene.json", R"("isCheckUpdate": true)", R"("isCheckUpdate": false)");
    Pack();
    // With the server gone, any step that still needed it would fail the start.
    server.Stop();
    const auto played = Play();
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    // The last part of the version stays 0 here, where a start that checked for updates shows
    // 1.0.0.1.
    EXPECT_NE(played.out.find("[game] StartGame 1.0.0.0"), std::string::npos) << played.out;
    // Neither the release check nor the launcher's update ran.
    EXPECT_FALSE(fs::exists(scratch.path() / "data/res/UrlList_Android.txt"));
    EXPECT_FALSE(fs::exists(scratch.path() / "data/res/VeskBrookvale/mmo/DriverVersion.txt"));
}

TEST_F(ServedSample, WithoutAServerTheLauncherAsksAndExitEnds) {
    // Has to live until the player has ended, so that connections to this port are refused
    // throughout.
    const VeskTest::RefusingPort refusing;
    Pack(false, "http://127.0.0.1:" + std::to_string(refusing.port()));
    server.Stop();
    const auto played = Play("", "--confirm exit");
    // Leaving through the dialog counts as a normal end, hence status 0 although the game did not
    // start.
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out.find(Started), std::string::npos);
    // The console shows the dialog's title, its text with the error code, both choices and, after
    // the colon, the answer given.
    EXPECT_NE(played.out.find("[提示] 配置文件下载失败，请检查网络后重试(524) (重试 / 退出): 退出"), std::string::npos)
        << played.out;
    EXPECT_NE(Log().find("config.txt下载失败"), std::string::npos);
}

TEST_F(ServedSample, APrimarySourceDownSwitchesToTheBackupForTheRestOfTheRun) {
    const VeskTest::RefusingPort refusing;
    const std::string primary = "http://127.0.0.1:" + std::to_string(refusing.port());
    const std::string backup = server.Url("");
    scratch.Write("src/pack.json", R"({"useBackup": ")" + primary.substr(7) + "|" + backup.substr(7) + R"("})");
    Pack(false, primary);
    // The first attempt goes to the refusing primary and raises the dialog; the answer "retry" is
    // what leads on to the backup.
    const auto played = Play("", "--confirm retry");
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    EXPECT_EQ(Count(played.out, Started), 1) << played.out;
    // One dialog, with the primary source's code; everything after came from the backup.
    EXPECT_EQ(Count(played.out, "(524)"), 1) << played.out;
    EXPECT_EQ(Count(played.out, "(525)"), 0) << played.out;
    // The backup is the only server that counts requests here, so this one request shows that the
    // launcher's version table came from it.
    EXPECT_EQ(server.RequestCount("/public/VeskBrookvale/mmo/DriverVersion.txt"), 1);
}

TEST_F(ServedSample, EachFailedDownloadAsksWithItsCodeAndRetryRepeatsIt) {
    using Kind = Vesk::Serve::Fault::Kind;
    // One file to fail and the code its dialog must show. The cases on release 1 stand first,
    // because the later ones pack release 2.
    struct Case {
        const char* path;
        const char* code;
        bool nextRelease;  // the failing file must be one that changed
    } const cases[] = {
        {"/config.txt", "(524)", false},
        {"/public/VeskBrookvale/mmo/DriverVersion.txt", "(536)", false},
        {"/public/Vesk/Driver/INContent.ab", "(538)", true},
        {"/public/vesk.jar", "(538)", true},
        {LuaBundle, "(531)", true},
    };
    Pack();
    for (const auto& c : cases) {
        for (const char* answer : {"retry", "exit"}) {
            SCOPED_TRACE(std::string(c.path) + " " + answer);
            // Files kept from the round before would not be downloaded again, and the fault would
            // then go unnoticed.
            fs::remove_all(scratch.path() / "data");
            if (c.nextRelease) {
                // A device of release 1 against a server of release 2 whose launcher texts, jar and
                // scripts changed; without its update package the scripts come as a single file.
                PackOnce("next", [&] {
                    ResetSources();
                    Pack();
                    Edit("Vesk/Driver/INContent/INContent.json", R"("Exit": "退出")", R"("Exit": "退出游戏")");
                    Edit("jar/README.txt", "only this note", "only this note, again");
                    Edit("Vesk/Lua/luax/game.Game.lua", "Game.log(\"DestroyGame\")", "Game.log(\"DestroyGame 2\")");
                    PackNextForTheSameDevice();
                });
                // Without this the changed scripts would arrive inside the package, and a fault on
                // their own bundle would not be met.
                server.SetFault("/public/packages/updatePackage_1_0_2.zip", {.kind = Kind::Status, .status = 404});
            }
            // Each download tries three times before it fails.
            const bool retry = std::string(answer) == "retry";
            // For "retry" the fault lasts for the 3 tries of one download. That download fails and
            // asks, and the one after the answer succeeds, which gives one dialog and one start.
            // For "exit" no further download follows, so there is one dialog and no start.
            server.SetFault(c.path, {.kind = Kind::Status, .status = 503, .times = retry ? 3 : -1});
            const auto played = Play("", std::string("--confirm ") + answer);
            // Cleared here so that neither this fault nor the one on the package reaches the next
            // round.
            server.ClearFaults();
            EXPECT_EQ(played.status, 0) << played.err;
            EXPECT_EQ(Count(played.out, c.code), 1) << played.out << played.err;
            EXPECT_EQ(Count(played.out, Started), retry ? 1 : 0) << played.out;
        }
    }
}

TEST_F(ServedSample, AServerTableThatCannotBeWrittenAsksWithItsOwnCode) {
    Pack();
    // A file cannot be opened for writing where a directory has its name, so the download itself
    // works and the saving fails. That is why the code is 526 and not the 536 of a failed download
    // of the same table.
    fs::create_directories(scratch.path() / "data/res/VeskBrookvale/mmo/DriverVersion.txt");  // in the way
    const auto played = Play("", "--confirm exit");
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.out.find("文件写入失败，请检查存储空间后重试(526)"), std::string::npos) << played.out;
    EXPECT_EQ(played.out.find(Started), std::string::npos);
}

TEST_F(ServedSample, AChangedReleaseMarkerEmptiesTheDownloadedResources) {
    Pack();
    ASSERT_EQ(Play().status, 0);
    // This file belongs to no release, so the update would not bring it back: if it is gone, the
    // folder was emptied.
    scratch.Write("data/res/Vesk/old.ab", "left by the release before");
    ASSERT_EQ(Play().status, 0);
    EXPECT_TRUE(fs::exists(scratch.path() / "data/res/Vesk/old.ab"));  // the same marker keeps it
    // The marker alone changes, which shows that it is enough to cause the emptying.
    Edit("pack.json", R"("gameReleaseVersion": "1")", R"("gameReleaseVersion": "2")");
    Pack();
    const auto played = Play();
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    EXPECT_FALSE(fs::exists(scratch.path() / "data/res/Vesk/old.ab"));
    // The emptied folder is in use again, and the URL list stored in it carries the new marker.
    EXPECT_TRUE(fs::is_directory(scratch.path() / "data/res"));
    EXPECT_NE(scratch.Read("data/res/UrlList_Android.txt").find(R"("gameReleaseVersion": "2")"), std::string::npos)
        << scratch.Read("data/res/UrlList_Android.txt");
}

TEST_F(ServedSample, BadPackagesAndBrokenBootFilesNeverCrash) {
    PackOnce("whole", [&] { Pack(); });
    // No package, or a folder that is no package: one line and a failing status.
    fs::create_directories(scratch.path() / "empty");
    for (const std::string& package : {scratch / "missing", scratch / "empty"}) {
        // The player is started directly because the package path itself is the subject here. The
        // 5 frames bound the run should the player start after all.
        const std::string command = std::string(VESK_PLAYER_PROGRAM) +
                                    " --headless --fixed-step --frames 5 --package " + package + " >" +
                                    scratch / "stdout" + " 2>" + scratch / "stderr";
        // std::system returns a wait status, from which WEXITSTATUS takes the program's exit code.
        const int raw = std::system(command.c_str());
        EXPECT_NE(WEXITSTATUS(raw), 0) << package;
        const std::string err = scratch.Read("stderr");
        // One newline means one line on the error stream: a short message rather than a trace.
        EXPECT_EQ(Count(err, "\n"), 1) << err;
    }
    // Each launcher file missing or corrupt in the package: the game still starts, the launcher
    // having logged what it lacked, or brought the file anew from the server.
    const fs::path package = scratch.path() / "out/package";
    const char* files[] = {"Vesk/Driver/INContent.ab",      "Vesk/Driver/UDriverLoadView.ab",
                           "Vesk/Driver/GameStartData.ab",  "VeskBrookvale/mmo/Vesk/Driver/LoadingBG.ab",
                           "UrlList_Android.txt",           "VeskBrookvale/mmo/abVarList.ab",
                           "VeskBrookvale/mmo/abDepList.ab"};
    for (const char* file : files) {
        for (const bool corrupt : {false, true}) {
            SCOPED_TRACE(std::string(file) + (corrupt ? " corrupt" : " missing"));
            // The round before has damaged the package, so it must be whole again before the next
            // file is touched; otherwise two faults would mix.
            PackOnce("whole", [&] { Pack(); });
            // A copy left on the device by an earlier start could stand in for the damaged file
            // and hide its absence.
            fs::remove_all(scratch.path() / "data");
            if (corrupt)
                scratch.Write("out/package/" + std::string(file), "{ not what it should be");
            else
                fs::remove(package / file);
            // A dialog during the boot would be answered with Exit, so a game that starts has come
            // through without one that ends the run.
            const auto played = Play("", "--confirm exit");
            EXPECT_EQ(played.status, 0) << played.err;
            if (std::string(file) == "UrlList_Android.txt") {
                // Without its URL list the launcher knows no server: it asks, and Exit ends.
                EXPECT_NE(played.out.find("(524)"), std::string::npos) << played.out;
                EXPECT_NE(Log().find("UrlList"), std::string::npos);
            } else {
                EXPECT_EQ(Count(played.out, Started), 1) << played.out << played.err;
            }
        }
    }
}

TEST_F(ServedSample, EachGameBootFileMissingOrCorruptIsLoggedAndTheBootGoesOn) {
    // A damaged file, the text it must leave in the log (null where none is checked) and whether
    // the game still starts. Of these files only the script bundle stops the boot, as there is
    // nothing to run without it.
    struct Case {
        const char* file;
        const char* logged;  // in the log, or on the console for the scripts' own failure
        bool starts;
    } const cases[] = {
        {"Vesk/Shaders/AllShader.ab", "Load AllShader Error!", true},
        {"Vesk/Shaders/ShaderList.ab", "Vesk/Shaders/ShaderList", true},
        {"Vesk/UI/Atlas/Global_Main.ab", "[USpriteMgr] LoadAtlas Global_Main failed", true},
        {"Vesk/Font/FZY4JW.ab", "Font load error, all text will not display", true},
        {"Vesk/UI/Module/FirstLoad/UFirstLoadView.ab", "UFirstLoadView", true},
        {"Vesk/PB/pb.ab", "Vesk/PB/pb", true},
        {"VeskBrookvale/mmo/GameVersion.ab", nullptr, true},  // a critical file: fetched anew
        {"Vesk/Lua/luax.ab", "Lua Init failed", false},
    };
    for (const auto& c : cases) {
        for (const bool corrupt : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (corrupt ? " corrupt" : " missing"));
            // Emptied for every variant, so that the file in the package is the one the boot has
            // to deal with.
            fs::remove_all(scratch.path() / "data");
            PackOnce("whole", [&] { Pack(); });
            // The file is there but its content cannot be read as a bundle, so a check for mere
            // existence would not catch it.
            if (corrupt)
                scratch.Write("out/package/" + std::string(c.file), "{ not what it should be");
            else
                fs::remove(scratch.path() / "out/package" / c.file);
            const auto played = Play("", "--confirm exit");
            // A boot that cannot run its scripts ends with status 1, unlike Exit in a dialog,
            // which gives 0.
            EXPECT_EQ(played.status, c.starts ? 0 : 1) << played.err;
            EXPECT_EQ(Count(played.out, Started), c.starts ? 1 : 0) << played.out << played.err;
            // Checked apart from the start, because a boot that goes on without the file must
            // still name what it lacked.
            if (c.logged) {
                EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
            }
        }
    }
}
