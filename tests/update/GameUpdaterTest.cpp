/*
 * Runs the file and package updater against a local HTTP server and a scratch folder, and checks
 * the codes, files, version table and monitoring reports that come out. Each test loads a local
 * and a published version table through the fixture and then starts an update in one of three
 * ways: a pump called in a loop, a coroutine stepped by frames, or a direct call that applies
 * package bytes already in memory. The version manager, the URL list and the updater's hooks are
 * shared by the whole process, so they must be set before an update starts. Tests that loop over
 * cases reset faults, files and reports on each pass, or one case would pass on the leftovers of
 * another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ZipFiles.h"
#include "launcher/DriverConfig.h"
#include "launcher/UrlList.h"
#include "platform/BaseCoroutineHelper.h"
#include "platform/MD5Hash.h"
#include "platform/SimpleDownloader.h"
#include "platform/WebTest.h"
#include "serve/Nginx.h"
#include "serve/StandInServer.h"
#include "update/GameUpdater.h"
#include "update/GameVersionMgr.h"
#include "update/SWDownloader.h"
#include "update/ZipArchive.h"

using namespace Vesk::VeskEngine::Base;
using Vesk::Plugins::Base::BaseCoroutineHelper;
using Vesk::Plugins::Common::DriverConfig;
using Vesk::Plugins::Common::UrlList;
using Vesk::Plugins::Utils::LogRespondData;
using Vesk::Plugins::Utils::MD5Hash;
using Vesk::Plugins::Utils::SimpleDownloader;
using Vesk::Serve::Fault;
namespace fs = std::filesystem;

namespace {

// Works on its own copy, so the caller keeps its text. The cast to unsigned char is needed because
// std::toupper is undefined for negative values, which a plain char can hold.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The constructor prepares the shared state before each test body, so a test sets only the URL it
// uses and the tables it needs.
struct Updater : VeskTest::PlatformWebTest {
    Updater() {
        SWDownloader::retryWaitTime = 10;
        SimpleDownloader::timeOutLimit = 1e9f;  // fixed-step frames pass faster than any answer
        // A new list for each test keeps a URL set by one test from reaching the next.
        DriverConfig::urlList = std::make_shared<UrlList>();
        // The hook is static but the lambda holds this fixture's address, so it is valid only
        // while this fixture lives; the next fixture installs its own.
        GameUpdater::simLogRespond = LogRespondData::SimLogRespond::FromLambda(
            [this](std::int32_t code, const std::string& text) { reports.emplace_back(code, text); });
    }
    // The path goes first because loading the published table already writes the local file, with
    // its gameVersionNum entry. Tests that compare the table before and after must therefore take
    // their snapshot after this call. A file row reads path, digest, size, version number and, in
    // the published table, an optional type; rows that begin with # hold the version, the packages
    // or the configuration.
    GameVersionMgr& Tables(const std::string& local, const std::string& published) {
        auto& mgr = GameVersionMgr::Instance();
        mgr.InitLocalGameVerionFilePath(scratch / "res/GameVersion_local.txt");
        mgr.InitLocalVersion(local);
        mgr.InitServerVersion(published);
        return mgr;
    }
    /// Pumps the update as the boot routine's frames do; the code it ended with, or 99.
    static std::int32_t Run(const std::string& filePath) {
        std::int32_t code = 99;
        // The callback writes to a local of this function, so the pump must not be kept after Run
        // returns.
        auto pump = GameUpdater::UpdateFile(filePath, [&](std::int32_t c) { code = c; });
        // The limit is real time, so an update that never ends gives 99 and a failed expectation
        // instead of a hung test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The code is tested before each call, so the pump is not called again once the end
        // callback has run.
        while (code == 99 && std::chrono::steady_clock::now() < deadline) {
            pump();
            // Gives the download thread time to work between two pumps.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return code;
    }
    // Reads the file on disk rather than the manager's memory, so a change that was never written
    // shows up as missing.
    std::string LocalTable() const { return scratch.Read("res/GameVersion_local.txt"); }

    // Monitoring reports in the order they arrive, as code and text. A test with several cases
    // must clear them before each one.
    std::vector<std::pair<std::int32_t, std::string>> reports;
};

}  // namespace

TEST_F(Updater, RecordsASingleFileOnlyWhenItsDigestPassed) {
    const std::string body(50000, 'q');
    const std::string md5 = MD5Hash::Get(body);
    scratch.Write("srv/upd/Vesk/a.ab", body);
    // The same body also lies in a folder named by its digest. The "/{0}" case can succeed only if
    // {0} is replaced by that digest, which turns the request into the digest, then /Vesk/a.ab.
    scratch.Write("srv/" + md5 + "/Vesk/a.ab", body);
    // The code is what the end callback receives and the report is what the monitoring hook
    // receives, with 0 for no report. Code and report go in pairs: a wrong digest gives 4 and
    // 1003, an HTTP error status 8 and 1001, a body that ends early 2 and 1002.
    const struct {
        const char* what;
        std::string updateUrl;
        Fault fault;
        std::int32_t code, report;
    } cases[] = {
        {"plain URL", server.Url("/upd"), {}, 0, 0},
        {"digest in the URL", server.Url("/{0}"), {}, 0, 0},
        {"wrong bytes", server.Url("/upd"), {.kind = Fault::Kind::WrongBytes}, 4, 1003},
        {"not found", server.Url("/none"), {}, 8, 1001},
        {"server error", server.Url("/upd"), {.kind = Fault::Kind::Status, .status = 500}, 8, 1001},
        {"cut body", server.Url("/upd"), {.kind = Fault::Kind::Cut, .after = 1000}, 2, 1002},  // not retried
    };
    for (const auto& c : cases) {
        // The empty local table drops the record left by an earlier case that succeeded; otherwise
        // the lookup below would find a version after a failed update too.
        auto& mgr = Tables("", "Vesk/a.ab," + md5 + ",50000,3\n");
        // Known old content shows whether a failed update left the target untouched.
        scratch.Write("res/Vesk/a.ab", "old");
        reports.clear();
        server.ClearFaults();
        server.SetFault("/upd/Vesk/a.ab", c.fault);
        DriverConfig::urlList->updateUrl = c.updateUrl;
        EXPECT_EQ(Run("Vesk/a.ab"), c.code) << c.what;
        std::string version;
        // Both directions are checked: code 0 must leave a record, and any other code must leave
        // none.
        EXPECT_EQ(mgr.GetLocalResV("Vesk/a.ab", version), c.code == 0) << c.what;
        EXPECT_EQ(scratch.Read("res/Vesk/a.ab") == body, c.code == 0) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(scratch.Read("res/Vesk/a.ab"), "old") << c.what;
        }
        // Stops the test on a wrong count, because the first report is read next.
        ASSERT_EQ(reports.size(), c.report ? 1u : 0u) << c.what;
        if (c.report) {
            EXPECT_EQ(reports[0].first, c.report) << c.what;
            // The cases that report have no {0} in their URL, so the configured text can be
            // compared with the requested address as it stands.
            EXPECT_TRUE(reports[0].second.starts_with("url=" + c.updateUrl + "/Vesk/a.ab")) << reports[0].second;
        }
    }
}

TEST_F(Updater, AppliesAPackageAndRecordsIt) {
    const std::string mx = MD5Hash::Get("xx"), my = MD5Hash::Get(std::string(4000, 'y'));
    // The text entry named after the package is its list: one row for each file, with path,
    // digest, size and version number. These rows are what ends up in the local table.
    ZipFiles::Make(scratch / "p.zip",
                   {{"Vesk/x.ab", "xx"},
                    {"Vesk/y.ab", std::string(4000, 'y')},
                    {"updatePackage_1_0_1.txt", "Vesk/x.ab," + mx + ",2,5\nVesk/y.ab," + my + ",4000,6\n"}});
    const std::string bytes = scratch.Read("p.zip");
    // The package row gives 9 as its size, which is not the real length, and the package is still
    // applied: the size does not decide whether it is accepted.
    auto& mgr =
        Tables("#version,1,0,0\n", "#version,1,0,0\n#updatePackage_1_0_1.zip," + MD5Hash::Get(bytes) + ",9,0\n");
    std::vector<float> overall;
    // The bytes are already in memory, so the download share is 1.0 in every progress call and
    // only the overall value moves.
    ASSERT_TRUE(GameUpdater::ApplyPkg("updatePackage_1_0_1.zip", Tessel::Bytes(bytes.begin(), bytes.end()),
                                      [&](float all, float download) {
                                          overall.push_back(all);
                                          EXPECT_EQ(download, 1.0f);
                                      }));
    EXPECT_EQ(scratch.Read("res/Vesk/x.ab"), "xx");
    // The list is read from the package but not left among the game's files.
    EXPECT_FALSE(fs::exists(scratch.path() / "res/updatePackage_1_0_1.txt"));
    // The number of earlier steps is left open; only the last three, 0.9, 0.98 and 1.0, are fixed,
    // and they need at least three entries to index.
    ASSERT_GE(overall.size(), 3u);
    EXPECT_FLOAT_EQ(overall[overall.size() - 3], 0.9f);
    EXPECT_FLOAT_EQ(overall[overall.size() - 2], 0.98f);
    EXPECT_FLOAT_EQ(overall.back(), 1.0f);
    // File rows come first, then the version, the packages and the configuration. The package row
    // loses its last field on the way: ",9,0" as published becomes ",9" locally.
    EXPECT_EQ(LocalTable(), "Vesk/x.ab," + mx + ",2,5\nVesk/y.ab," + my +
                                ",4000,6\n#version,1,0,0\n#updatePackage_1_0_1.zip," + MD5Hash::Get(bytes) +
                                ",9\n#config,gameVersionNum:1\n");
    // Once recorded, the package must no longer count as pending, or it would be fetched again on
    // the next run.
    GameVersionMgr::PkgList list;
    std::int64_t pending = 0, total = 0;
    mgr.CollectUpdatePkgs(list, pending, total);
    EXPECT_TRUE(list.empty());
}

TEST_F(Updater, APackageWithoutItsListIsNotRecorded) {
    ZipFiles::Make(scratch / "p.zip", {{"Vesk/x.ab", "xx"}});
    const std::string bytes = scratch.Read("p.zip");
    // The published digest is a mere "m", yet the file below is still extracted: ApplyPkg does not
    // compare the package's own digest, so its caller has to do that first.
    Tables("#version,1,0,0\n", "#version,1,0,0\n#updatePackage_1_0_1.zip,m,9,0\n");
    const std::string before = LocalTable();
    EXPECT_FALSE(GameUpdater::ApplyPkg("updatePackage_1_0_1.zip", Tessel::Bytes(bytes.begin(), bytes.end()), nullptr));
    EXPECT_TRUE(Logged("[ERROR]: [GameUpdater]: updatePackage_1_0_1.zip Pkg ExtractAllEx Error ("));
    EXPECT_EQ(scratch.Read("res/Vesk/x.ab"), "xx");  // extracted files stay
    EXPECT_EQ(LocalTable(), before);

    // Three bytes cannot form a zip archive, so this fails on opening, with the same result for
    // the caller: false and an unchanged table.
    EXPECT_FALSE(GameUpdater::ApplyPkg("updatePackage_1_0_1.zip", Tessel::Bytes{1, 2, 3}, nullptr));
    EXPECT_EQ(LocalTable(), before);
}

TEST_F(Updater, APackageIsRecordedOnlyWhenEveryFileItsListNamesHoldsTheNamedBytes) {
    // The package's own digest is right; what its list says of its files is not.
    const std::string mx = MD5Hash::Get("new x"), my = MD5Hash::Get("new y");
    // In the first case x.ab holds "old x, again" while the list gives the digest of "new x"; the
    // old file must survive, so an entry is checked before it replaces its target. In the second
    // the list names a file that has no entry. The third writes one digest in upper case and must
    // pass, so digests are compared without regard to case.
    const struct {
        const char* what;
        std::vector<ZipFiles::File> files;
        // Null means the package must be accepted; otherwise this is the start of the reason
        // logged in brackets.
        const char* message;
        const char* x;  // what Vesk/x.ab holds afterwards
    } cases[] = {
        {"other bytes",
         {{"Vesk/y.ab", "new y"},
          {"Vesk/x.ab", "old x, again"},
          {"updatePackage_1_0_1.txt", "Vesk/x.ab," + mx + ",5,5\nVesk/y.ab," + my + ",5,6\n"}},
         "entry Vesk/x.ab holds other bytes than its list names",
         "old x"},
        {"a file the package lacks",
         {{"Vesk/y.ab", "new y"}, {"updatePackage_1_0_1.txt", "Vesk/x.ab," + mx + ",5,5\nVesk/y.ab," + my + ",5,6\n"}},
         "the package lacks Vesk/x.ab, which its list names",
         "old x"},
        {"digits in upper case",
         {{"Vesk/x.ab", "new x"},
          {"Vesk/y.ab", "new y"},
          {"updatePackage_1_0_1.txt", "Vesk/x.ab," + mx + ",5,5\nVesk/y.ab," + Upper(my) + ",5,6\n"}},
         nullptr,
         "new x"},
    };
    for (const auto& c : cases) {
        ZipFiles::Make(scratch / "p.zip", c.files);
        const std::string bytes = scratch.Read("p.zip");
        scratch.Write("res/Vesk/x.ab", "old x");
        // Removes the y.ab that an earlier case may have extracted, so each case starts from the
        // same files.
        fs::remove(scratch.path() / "res/Vesk/y.ab");
        // The local table starts with a record of the old x.ab, so a refused package has a row it
        // could wrongly overwrite.
        Tables("Vesk/x.ab," + MD5Hash::Get("old x") + ",5,1\n#version,1,0,0\n",
               "#version,1,0,0\n#updatePackage_1_0_1.zip," + MD5Hash::Get(bytes) + ",9,0\n");
        const std::string before = LocalTable();
        const bool ok =
            GameUpdater::ApplyPkg("updatePackage_1_0_1.zip", Tessel::Bytes(bytes.begin(), bytes.end()), nullptr);
        EXPECT_EQ(ok, c.message == nullptr) << c.what;
        EXPECT_EQ(scratch.Read("res/Vesk/x.ab"), c.x) << c.what;
        if (c.message) {
            EXPECT_EQ(LocalTable(), before) << c.what;  // neither the files nor the package
            EXPECT_TRUE(Logged(std::string("[ERROR]: [GameUpdater]: updatePackage_1_0_1.zip Pkg ExtractAllEx Error (") +
                               c.message))
                << c.what;
        } else {
            // The row must carry the new digest and version number 5 in place of the old record's
            // 1.
            EXPECT_NE(LocalTable().find("Vesk/x.ab," + mx + ",5,5\n"), std::string::npos) << c.what;
        }
    }
}

TEST_F(Updater, DownloadsAPackageChecksItsDigestAndAppliesIt) {
    fs::create_directories(scratch.path() / "srv/pkg");
    ZipFiles::Make(scratch / "srv/pkg/updatePackage_1_0_1.zip",
                   {{"Vesk/x.ab", "xx"}, {"updatePackage_1_0_1.txt", "Vesk/x.ab," + MD5Hash::Get("xx") + ",2,5\n"}});
    const std::string bytes = scratch.Read("srv/pkg/updatePackage_1_0_1.zip");
    const std::string published = "#version,1,0,0\n#updatePackage_1_0_1.zip," + MD5Hash::Get(bytes) + ",9,0\n";
    DriverConfig::urlList->updatePacakgeUrl = server.Url("/pkg");
    // The two cases with 40 bytes end the transfer early in different ways, by a cut and by a
    // reset. The wrong-bytes case is there for the digest check rather than the transfer. Every
    // failure must end in the same single call of the failure callback.
    const struct {
        const char* what;
        std::string table;
        Fault fault;
        bool ok;
    } cases[] = {
        {"good", published, {}, true},
        {"wrong bytes", published, {.kind = Fault::Kind::WrongBytes}, false},
        {"cut", published, {.kind = Fault::Kind::Cut, .after = 40}, false},
        {"reset", published, {.kind = Fault::Kind::Reset, .after = 40}, false},
        {"not published", "#version,1,0,0\n", {}, false},  // no digest to check against
    };
    for (const auto& c : cases) {
        // Without this, x.ab from the good case would still exist and the later cases would seem
        // to have applied the package.
        fs::remove_all(scratch.path() / "res");
        Tables("#version,1,0,0\n", c.table);
        const std::string before = LocalTable();
        server.ClearFaults();
        server.SetFault("/pkg/updatePackage_1_0_1.zip", c.fault);
        int finished = 0, failed = 0;
        std::vector<std::pair<float, float>> progress;
        auto routine = GameUpdater::DownloadPkgAndUpdate(
            "updatePackage_1_0_1.zip",
            [&](const std::string& name) {
                ++finished;
                EXPECT_EQ(name, "updatePackage_1_0_1.zip");
            },
            [&] { ++failed; }, [&](float all, float download) { progress.emplace_back(all, download); });
        BaseCoroutineHelper::Instance().StartCoroutine(routine);
        // The counts below mean nothing until the routine has ended, so a timeout stops the test
        // here.
        ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return routine.done(); })) << c.what;
        EXPECT_EQ(finished, c.ok ? 1 : 0) << c.what;
        EXPECT_EQ(failed, c.ok ? 0 : 1) << c.what;
        EXPECT_EQ(fs::exists(scratch.path() / "res/Vesk/x.ab"), c.ok) << c.what;
        if (c.ok) {
            ASSERT_FALSE(progress.empty());
            EXPECT_FLOAT_EQ(progress.back().first, 1.0f);
            // Overall progress gives the download the part up to 0.7 and leaves the rest to
            // applying the package. std::find compares floats exactly, so this very pair must have
            // been reported.
            const auto downloaded = std::find(progress.begin(), progress.end(), std::pair{0.7f, 1.0f});
            EXPECT_NE(downloaded, progress.end());
            // Pairs are ordered by the overall value first and by the download share on ties, so
            // the overall value may never go back.
            EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << c.what;
            EXPECT_NE(LocalTable().find("#updatePackage_1_0_1.zip,"), std::string::npos);
        } else {
            EXPECT_EQ(LocalTable(), before) << c.what;
            // Reaching 0.7 stands for a finished download. Wrong bytes stay below it as well, so
            // the digest is checked before that step is reported.
            for (const auto& [all, download] : progress) EXPECT_LT(all, 0.7f) << c.what;
        }
    }
    EXPECT_TRUE(reports.empty());  // packages send no monitoring reports
}

TEST_F(Updater, TheInMemoryFileUpdateWritesOnlyAVerifiedBodyAndNamesWhatFailed) {
    const std::string body(20000, 'm');
    const std::string md5 = MD5Hash::Get(body);
    scratch.Write("srv/upd/Vesk/m.ab", body);
    DriverConfig::urlList->updateUrl = server.Url("/upd");
    // Reason 2 with report 1002 stands here for a target that cannot be written; the threaded
    // update gives the same pair for a body that is cut short.
    const struct {
        const char* what;
        Fault fault;
        bool targetIsFolder;
        std::int32_t reason, report;
    } cases[] = {
        {"good", {}, false, 0, 0},
        {"wrong bytes", {.kind = Fault::Kind::WrongBytes}, false, 4, 1003},
        {"server error", {.kind = Fault::Kind::Status, .status = 503}, false, 8, 1001},
        {"cannot write", {}, true, 2, 1002},
    };
    for (const auto& c : cases) {
        fs::remove_all(scratch.path() / "res");
        auto& mgr = Tables("", "Vesk/m.ab," + md5 + ",20000,3\n");
        if (c.targetIsFolder) {
            // A folder with something in it can neither be opened as a file nor be replaced by
            // renaming a file over it, so the write is sure to fail.
            fs::create_directories(scratch.path() / "res/Vesk/m.ab/inside");
        } else {
            scratch.Write("res/Vesk/m.ab", "old");
        }
        server.ClearFaults();
        server.SetFault("/upd/Vesk/m.ab", c.fault);
        reports.clear();
        int downloaded = 0;
        // Stays at -1 unless the failure callback runs, which tells "not called" from every real
        // reason.
        std::int32_t reason = -1;
        auto routine = GameUpdater::UpdateFile(
            "Vesk/m.ab",
            [&](const Tessel::Bytes& got) {
                // Must not run in the case that cannot write, although the server sends a good
                // body there: the callback announces a file that is in place, not merely received.
                ++downloaded;
                EXPECT_EQ(got.size(), body.size());
            },
            [&](std::int32_t r) { reason = r; }, nullptr);
        BaseCoroutineHelper::Instance().StartCoroutine(routine);
        ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return routine.done(); })) << c.what;
        EXPECT_EQ(downloaded, c.reason == 0 ? 1 : 0) << c.what;
        EXPECT_EQ(reason, c.reason == 0 ? -1 : c.reason) << c.what;
        std::string version;
        EXPECT_EQ(mgr.GetLocalResV("Vesk/m.ab", version), c.reason == 0) << c.what;
        // When the target is a folder there is no content to compare.
        if (!c.targetIsFolder) {
            EXPECT_EQ(scratch.Read("res/Vesk/m.ab"), c.reason == 0 ? body : "old") << c.what;
        }
        ASSERT_EQ(reports.size(), c.report ? 1u : 0u) << c.what;
        if (c.report) {
            EXPECT_EQ(reports[0].first, c.report) << c.what;
        }
    }
}

TEST_F(Updater, PackagesMadeByInfoZipInEveryFormAreAppliedByteForByte) {
    // What a release engineer gets from Info-ZIP: folder entries, UTF-8 names, empty and stored
    // files, zip64 records, and data descriptors when it writes to a pipe.
    std::string noise;
    // A simple generator with a fixed start gives the same 5000 bytes on every run. Unsigned
    // arithmetic wraps by definition, and the top byte of the state is taken. Such bytes hardly
    // compress, unlike the long run of b in the second file.
    for (std::uint32_t state = 7; noise.size() < 5000;) {
        state = state * 1664525u + 1013904223u;
        noise += static_cast<char>(state >> 24);
    }
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Vesk/a.ab", noise},
        {"Vesk/big.ab", std::string(300000, 'b') + noise},
        {"Vesk/empty.ab", ""},
        {"Vesk/\xE6\x96\x87\xE5\xAD\x97/\xC3\xA9t\xC3\xA9.ab", "utf-8 name"},
    };
    std::string list;
    // The rows follow the order of the files, and the check at the end of the test relies on that
    // order.
    for (const auto& [name, content] : files)
        list += name + "," + MD5Hash::Get(content) + "," + std::to_string(content.size()) + ",1\n";
    fs::remove_all(scratch.path() / "src");
    for (const auto& [name, content] : files) scratch.Write("src/" + name, content);
    // No file lies in this folder, so it reaches the archive only as a folder entry of its own.
    fs::create_directories(scratch.path() / "src/Vesk/empty folder");
    scratch.Write("src/updatePackage_1_0_1.txt", list);
    // Relative names, used after changing to src, so entries begin with Vesk/ and not with the
    // scratch path.
    const std::string inputs = "Vesk updatePackage_1_0_1.txt";
    // -9 compresses, -0 stores, and -fz forces zip64 records. With - the archive goes to standard
    // output, and the pipe through cat keeps zip from seeking back to fill in sizes, so it has to
    // write data descriptors.
    const struct {
        const char* form;
        std::string command;
    } forms[] = {
        {"deflated", "zip -q -r -9 ../p.zip " + inputs},
        {"stored", "zip -q -r -0 ../p.zip " + inputs},
        {"zip64", "zip -q -r -fz ../p.zip " + inputs},
        {"streamed", "zip -q -r - " + inputs + " | cat > ../p.zip"},
        {"streamed, stored", "zip -q -r -0 - " + inputs + " | cat > ../p.zip"},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        // zip adds to an archive that already exists, so the one made for the previous form has to
        // go first.
        fs::remove(scratch.path() / "p.zip");
        fs::remove_all(scratch.path() / "res");
        const std::string made = "cd '" + scratch / "src" + "' && LC_ALL=C.UTF-8 " + f.command;
        ASSERT_EQ(std::system(made.c_str()), 0) << made;
        // In the piped forms the shell returns the status of cat, so a failure of zip itself shows
        // only here, when the archive is tested.
        ASSERT_EQ(std::system(("unzip -tqq '" + scratch / "p.zip" + "'").c_str()), 0);
        const std::string bytes = scratch.Read("p.zip");
        std::string error;
        const auto zip = ZipArchive::Open(Tessel::Bytes(bytes.begin(), bytes.end()), error);
        ASSERT_TRUE(zip) << error;
        // Folder entries are stored with a slash at the end, and the lookup needs that slash. The
        // lookup is tested before its result is used as an index.
        EXPECT_TRUE(zip->Find("Vesk/empty folder/") && zip->entry(*zip->Find("Vesk/empty folder/")).isDirectory);

        Tables("#version,1,0,0\n", "#version,1,0,0\n#updatePackage_1_0_1.zip," + MD5Hash::Get(bytes) + ",9,0\n");
        ASSERT_TRUE(
            GameUpdater::ApplyPkg("updatePackage_1_0_1.zip", Tessel::Bytes(bytes.begin(), bytes.end()), nullptr));
        for (const auto& [name, content] : files) EXPECT_EQ(scratch.Read("res/" + name), content) << name;
        EXPECT_TRUE(fs::is_directory(scratch.path() / "res/Vesk"));
        // The local table had no file rows, so the package's rows are added in list order and the
        // table must begin with exactly that text.
        EXPECT_TRUE(LocalTable().starts_with(list)) << LocalTable();
    }
}

TEST_F(Updater, FilesAndPackagesComeWholeFromAServerThatCompressesWhateverIsAskedAndRedirects) {
    const std::string body = std::string(200000, 'q') + "end";  // some 300 bytes when compressed
    const std::string md5 = MD5Hash::Get(body);
    scratch.Write("srv/upd/Vesk/a.ab", body);
    fs::create_directories(scratch.path() / "srv/pkg");
    ZipFiles::Make(scratch / "srv/pkg/updatePackage_1_0_1.zip",
                   {{"Vesk/x.ab", body}, {"updatePackage_1_0_1.txt", "Vesk/x.ab," + md5 + ",200003,5\n"}});
    // Read before the folder is handed to CompressTree, so the digest and size are those of the
    // package as built, which the client must have again after decoding.
    const std::string pkg = scratch.Read("srv/pkg/updatePackage_1_0_1.zip");
    Vesk::Serve::Nginx::CompressTree(scratch / "srv");
    Vesk::Serve::Nginx nginx({.root = scratch / "srv", .work = scratch / "nginx"});
    nginx.Start();
    // Addresses under /moved are answered with a redirect to the same path without that part, as
    // the access log shows.
    DriverConfig::urlList->updateUrl = nginx.Url("/moved/upd");
    DriverConfig::urlList->updatePacakgeUrl = nginx.Url("/moved/pkg");
    Tables("#version,1,0,0\n", "Vesk/a.ab," + md5 + ",200003,3\n#version,1,0,0\n#updatePackage_1_0_1.zip," +
                                   MD5Hash::Get(pkg) + "," + std::to_string(pkg.size()) + ",0\n");

    EXPECT_EQ(Run("Vesk/a.ab"), 0);  // the threaded downloader
    EXPECT_EQ(scratch.Read("res/Vesk/a.ab"), body);
    bool finished = false;
    // The failure and progress callbacks may be null; a failure then shows only as finished
    // staying false.
    auto routine = GameUpdater::DownloadPkgAndUpdate(  // the simple downloader
        "updatePackage_1_0_1.zip", [&](const std::string&) { finished = true; }, nullptr, nullptr);
    BaseCoroutineHelper::Instance().StartCoroutine(routine);
    ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return routine.done(); }));
    EXPECT_TRUE(finished);
    EXPECT_EQ(scratch.Read("res/Vesk/x.ab"), body);
    const std::string log = nginx.AccessLog();
    // A log line holds path, status and content encoding, with - for none. The redirect and the
    // compressed answer must follow each other directly, which proves that both took place and
    // that the file checked above was decoded by the client.
    EXPECT_NE(log.find("/moved/upd/Vesk/a.ab 302 -\n/upd/Vesk/a.ab 200 gzip\n"), std::string::npos) << log;
    EXPECT_NE(log.find("/pkg/updatePackage_1_0_1.zip 200 gzip\n"), std::string::npos) << log;
    EXPECT_TRUE(reports.empty());
}
