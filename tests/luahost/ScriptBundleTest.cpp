/*
 * Checks how script and protocol bundles are packed, found, loaded and handed out module by
 * module, with and without scrambling. Most tests write a bundle below the scratch folder, start a
 * manager's Init, run frames until the load has ended and then ask for bytes by name. The managers
 * are shared instances, so what they hold depends on the latest Init and on the Remove calls after
 * it. Two tests replace parts of that path: one puts its own loader behind the managers, another
 * damages the stored file.
 */
#include <algorithm>
#include <filesystem>

#include "engine/assets/Bundle.h"
#include "engine/foundation/SafeFile.h"
#include "luahost/LuaFileManager.h"
#include "luahost/LuahostTest.h"
#include "luahost/PBFileManager.h"
#include "luahost/XorCode.h"
#include "pack/ProtocolImport.h"
#include "pack/ScrambledBundle.h"
#include "pack/SourceTree.h"

using Tessel::Bytes;
using Tessel::ToBytes;
using Vesk::VeskEngine::Game::LuaFileManager;
using Vesk::VeskEngine::Game::PBFileManager;
using Vesk::VeskEngine::Game::TextBundleSource;
using Vesk::VeskEngine::Utils::XorCode;
using VeskPack::SourceFile;

namespace {

struct ScriptBundles : LuahostTest {
    /// Writes a bundle into the packaged root (or another root below scratch) at the resource path.
    void Package(const std::string& resPath, std::vector<SourceFile> files, bool scrambled,
                 const std::string& root = "pkg") {
        const std::string name = resPath + ".ab";
        auto packed = scrambled ? VeskPack::PackScrambledBundle(name, std::move(files))
                                : VeskPack::PackBundle(name, std::move(files));
        const auto path = scratch.path() / root / name;
        std::filesystem::create_directories(path.parent_path());
        // Other tests call Package again for another root, and both copies then exist side by
        // side, since the root is part of the path.
        ASSERT_TRUE(Tessel::ReplaceFile(path.string(), packed.bytes, nullptr));
    }
    /// Starts loading the script bundle and runs frames until it has; returns the callback's calls.
    int InitScripts() {
        // Returns a count and not a flag so that a callback run twice shows. One call does not
        // mean that the scripts are there: a failed load calls back too.
        int calls = 0;
        LuaFileManager::Instance()->Init(Tessel::Delegate<void()>::FromLambda([&calls] { ++calls; }));
        Frames(3);
        return calls;
    }
    // Only the last extension is dropped from the asset name, so the dots inside stay and
    // "x.util.lua" is asked for as "x.util".
    static std::vector<SourceFile> Scripts() {
        return {{"x.LuaStart.lua", ToBytes("return 'started'")}, {"x.util.lua", ToBytes("return { n = 4 }")}};
    }
};

}  // namespace

TEST_F(ScriptBundles, EachBuildReadsItsOwnScriptBundle) {
    // The pointer size picks the name: 8 bytes give "luax", otherwise "lua". Tests that package
    // through ResPath() therefore hold in both kinds of build.
    EXPECT_EQ(LuaFileManager::ResPath(), sizeof(void*) == 8 ? "Vesk/Lua/luax" : "Vesk/Lua/lua");
    EXPECT_EQ(PBFileManager::ResPath(), "Vesk/PB/pb");
}

TEST_F(ScriptBundles, APlainBundleHandsOutItsBytesAsStored) {
    Package(LuaFileManager::ResPath(), Scripts(), false);
    EXPECT_EQ(InitScripts(), 1);
    auto& m = *LuaFileManager::Instance();
    EXPECT_FALSE(m.isNeedDE());
    EXPECT_EQ(m.GetLuaBytes("x.LuaStart"), ToBytes("return 'started'"));
    EXPECT_EQ(m.GetLuaBytes("x/LuaStart"), std::nullopt);  // names are used as they are
    EXPECT_EQ(m.GetLuaBytes("x.missing"), std::nullopt);
}

TEST_F(ScriptBundles, AnUpdatedCopyInThePersistentRootComesFirst) {
    Package(LuaFileManager::ResPath(), Scripts(), false);
    // The update is scrambled while the packaged copy is plain, so the way of reading must follow
    // the bundle that was really loaded.
    Package(LuaFileManager::ResPath(), {{"x.LuaStart.lua", ToBytes("return 'updated'")}}, true, "res");
    InitScripts();
    EXPECT_EQ(LuaFileManager::Instance()->GetLuaBytes("x.LuaStart"), ToBytes("return 'updated'"));
    // The updated bundle replaces the packaged one as a whole; a module that it lacks is not
    // looked up in the older copy.
    EXPECT_EQ(LuaFileManager::Instance()->GetLuaBytes("x.util"), std::nullopt);
}

TEST_F(ScriptBundles, APackedScrambledBundleReadsBackUnscrambled) {
    // 612 bytes in all, so the scrambling has to run past the end of its 256-entry table twice.
    const std::string source = "-- " + std::string(600, 'x') + "\nreturn 1";
    Package(PBFileManager::ResPath(), {{"login.pb", ToBytes(source)}, {"T.template.json", ToBytes(R"({"name": "T"})")}},
            true);
    // Stored: the table XOR from table index Key mod 256 for byte 0.
    auto stored = Tessel::Bundle::LoadFromFile((scratch.path() / "pkg/Vesk/PB/pb.ab").string());
    ASSERT_NE(stored, nullptr);
    // XorCodeFunc changes the bytes in place. As it is an XOR, the same call with the same key
    // would turn them back into the source.
    Bytes expected = ToBytes(source);
    XorCode::XorCodeFunc(expected, XorCode::Key());
    EXPECT_EQ(stored->LoadAsset<Tessel::TextAsset>("login")->bytes(), expected);
    // The packer adds this asset; its presence tells the manager to unscramble what it hands out.
    EXPECT_TRUE(stored->Contains("de"));
    // Unloaded together with its assets, so the manager below opens the bundle itself and shares
    // nothing with this look at the stored form.
    stored->Unload(true);

    int calls = 0;
    PBFileManager::Instance()->Init(Tessel::Delegate<void()>::FromLambda([&calls] { ++calls; }));
    Frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(PBFileManager::Instance()->isNeedDE());
    EXPECT_EQ(PBFileManager::Instance()->GetPBBytes("login"), ToBytes(source));
}

// Every successful request is recorded, repeated ones included, and a removal takes back one
// record, not all records of that name.
TEST_F(ScriptBundles, TheyRecordWhatTheyHandOutUntilReleased) {
    Package(LuaFileManager::ResPath(), Scripts(), true);
    InitScripts();
    auto& m = *LuaFileManager::Instance();
    auto first = m.GetLuaBytes("x.util"), second = m.GetLuaBytes("x.util");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    // Two requests give two separate buffers, so changing one leaves the other alone.
    EXPECT_NE(first->data(), second->data());
    m.GetLuaBytes("x.LuaStart");
    // Two requests for x.util and one for x.LuaStart.
    EXPECT_EQ(m.usedCount(), 3u);
    m.RemoveLuaBytes("x.util");
    EXPECT_EQ(m.usedCount(), 2u);
    m.RemoveLuaBytes("x.Util");  // the name must match exactly
    EXPECT_EQ(m.usedCount(), 2u);
    // The bundle finds a module in other letter case; removing compares with the asset's own name.
    ASSERT_TRUE(m.GetLuaBytes("X.UTIL"));
    m.RemoveLuaBytes("X.UTIL");
    // The request as "X.UTIL" raised the count from 2 to 3, and removing under that spelling took
    // nothing away. The record is kept as "x.util", so the next removal brings it back to 2
    // although x.util was recorded twice.
    EXPECT_EQ(m.usedCount(), 3u);
    m.RemoveLuaBytes("x.util");
    EXPECT_EQ(m.usedCount(), 2u);
    // Clears the records only; RemoveAllLuaBytes further down drops the bundle as well, after
    // which nothing is found until another Init.
    m.RemoveUsedLuaBytes();
    EXPECT_EQ(m.usedCount(), 0u);
    EXPECT_EQ(m.GetLuaBytes("x.util"), ToBytes("return { n = 4 }"));  // the bundle stays
    m.RemoveAllLuaBytes();
    EXPECT_EQ(m.GetLuaBytes("x.util"), std::nullopt);
    EXPECT_EQ(m.bundle(), nullptr);
    EXPECT_EQ(Tessel::Bundle::GetAllLoadedBundles().size(), 0u);
}

TEST_F(ScriptBundles, AFailedLoadStillCallsBackOnceAndLeavesNoBundle) {
    // No bundle was packaged here, so the load has nothing to find.
    EXPECT_EQ(InitScripts(), 1);
    EXPECT_EQ(LuaFileManager::Instance()->bundle(), nullptr);
    EXPECT_EQ(LuaFileManager::Instance()->GetLuaBytes("x.LuaStart"), std::nullopt);
}

TEST_F(ScriptBundles, ASecondCompletionWithoutInitCallsNothing) {
    // A loader standing in for the resource manager, answering when the test says.
    std::vector<TextBundleSource::OnLoaded> pending;
    std::vector<std::string> asked;
    TextBundleSource::SetLoader(
        TextBundleSource::Loader::FromLambda([&](const std::string& resPath, TextBundleSource::OnLoaded onLoaded) {
            asked.push_back(resPath);
            pending.push_back(std::move(onLoaded));
        }));
    int calls = 0;
    LuaFileManager::Instance()->Init(Tessel::Delegate<void()>::FromLambda([&calls] { ++calls; }));
    // The callbacks add 1 and 10 to tell the outcomes apart: 11 would mean that both ran, 20 that
    // the second ran twice.
    LuaFileManager::Instance()->Init(Tessel::Delegate<void()>::FromLambda([&calls] { calls += 10; }));
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(asked[0], LuaFileManager::ResPath());
    // A null bundle is how a loader reports failure. The first answer uses up the stored callback,
    // so the second finds none to call.
    pending[0](nullptr);
    pending[1](nullptr);
    EXPECT_EQ(calls, 10);  // the second Init replaced the callback, which ran once
    // The loader refers to the vectors of this test and must not outlast them.
    TextBundleSource::SetLoader({});
}

TEST_F(ScriptBundles, RequireFindsModulesInTheBundleFromLua) {
    Package(LuaFileManager::ResPath(), Scripts(), true);
    // The manager is asked anew at each require, so the loader can be added before the bundle is
    // loaded. An empty result means that this loader does not have the module, and require then
    // fails in its usual way.
    lua.AddLoader(Tessel::ScriptMachine::Loader::FromLambda(
        [](const std::string& module, std::string&) { return LuaFileManager::Instance()->GetLuaBytes(module); }));
    // The counter is local to this chunk; the global function Loaded keeps it alive for the next
    // one.
    Run(R"(
        local done = 0
        Vesk.VeskEngine.Game.LuaFileManager.Instance:Init(function() done = done + 1 end)
        Loaded = function() return done end
    )");
    Frames(3);
    Run(R"(
        assert(Loaded() == 1)
        assert(require("x.LuaStart") == "started")
        assert(require("x.util").n == 4)
        local m = Vesk.VeskEngine.Game.LuaFileManager.Instance
        assert(m:GetLuaBytes("x.util") == "return { n = 4 }")
        assert(m:GetLuaBytes("nothing") == nil)
        assert(not pcall(require, "x.nothing"))
        m:RemoveAllLuaBytes()
        assert(m:GetLuaBytes("x.util") == nil)
    )");
}

TEST_F(ScriptBundles, ADamagedModuleFailsItsRequireAndNoOther) {
    auto scripts = Scripts();
    // Long and repetitive, so the packer has something to compress and the damage hits compressed
    // data instead of readable text.
    scripts[0].content = ToBytes("return '" + std::string(2000, 's') + "'");
    Package(LuaFileManager::ResPath(), scripts, true);
    // A byte of x.LuaStart's deflated data, which follows the name in its local header.
    const std::string path = (scratch.path() / "pkg" / (LuaFileManager::ResPath() + ".ab")).string();
    auto bytes = Tessel::ReadWholeFile(path);
    ASSERT_TRUE(bytes);
    const std::string entry = "x.LuaStart.lua";
    // The name also appears in the archive's directory at the end; the first match is the one in
    // the local header, directly ahead of the data.
    const auto at = std::search(bytes->begin(), bytes->end(), entry.begin(), entry.end());
    ASSERT_NE(at, bytes->end());
    *(at + static_cast<std::ptrdiff_t>(entry.size()) + 2) ^= 0x55;
    // The byte changed is the third after the 14 letters of the name. The file keeps its length
    // and directory, so the bundle still opens.
    ASSERT_TRUE(Tessel::ReplaceFile(path, *bytes, nullptr));

    lua.AddLoader(Tessel::ScriptMachine::Loader::FromLambda(
        [](const std::string& module, std::string&) { return LuaFileManager::Instance()->GetLuaBytes(module); }));
    // The load itself succeeds, as the damage only shows when the module is read.
    EXPECT_EQ(InitScripts(), 1);
    // The manager answers nil for the damaged module, so require reports it as not found; x.util
    // from the same bundle is unaffected.
    Run(R"(
        assert(require("x.util").n == 4)
        local ok, message = pcall(require, "x.LuaStart")
        assert(not ok and message:find("module 'x.LuaStart' not found", 1, true), message)
        assert(Vesk.VeskEngine.Game.LuaFileManager.Instance:GetLuaBytes("x.LuaStart") == nil)
    )");
}

TEST(ScrambledPacking, RefusesJsonTextsAndTheMarkersName) {
    // The names "de" and "de.txt" would both become the asset "de", which the packer itself adds
    // as the marker.
    for (const char* path : {"table.json", "de", "de.txt"})
        EXPECT_THROW(VeskPack::PackScrambledBundle("Vesk/Lua/lua.ab", {{path, ToBytes("{}")}}), VeskPack::SourceError)
            << path;
    // Other kinds are packed as they are, beside the scrambled texts.
    auto packed = VeskPack::PackScrambledBundle(
        "Vesk/Lua/lua.ab", {{"a.lua", ToBytes("return 1")}, {"T.template.json", ToBytes(R"({"name": "T"})")}});
    // Three assets from two sources: the third is the marker.
    EXPECT_EQ(packed.assets, (std::vector<std::string>{"T", "a", "de"}));
}

TEST_F(ScriptBundles, ThePackerScramblesTheFoldersMarkedSo) {
    // The bundle.json file makes a folder a bundle and says whether to scramble it. An empty
    // object means plain, and a value that is not a boolean, such as the 1 below, is refused
    // instead of being taken for true.
    scratch.Write("src/Vesk/Lua/luax/bundle.json", R"({"scramble": true})");
    scratch.Write("src/Vesk/Lua/luax/x.LuaStart.lua", "return 'started'");
    scratch.Write("src/Vesk/PB/pb/bundle.json", "{}");
    scratch.Write("src/Vesk/PB/pb/login.proto", "message Login {}");
    scratch.Write("src/Vesk/Bad/bundle.json", R"({"scramble": 1})");
    for (const auto& b : VeskPack::FindBundleFolders(scratch.path() / "src")) {
        if (b.name == "Vesk/Bad.ab") {
            // The error belongs to this one folder; the loop goes on and packs the others.
            EXPECT_THROW(VeskPack::PackMarkedBundleFolder(b), VeskPack::SourceError);
            continue;
        }
        const auto packed = VeskPack::PackMarkedBundleFolder(b);
        const auto path = scratch.path() / "pkg" / b.name;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(Tessel::ReplaceFile(path.string(), packed.bytes, nullptr));
    }
    InitScripts();
    // An empty callback is allowed when nobody waits for the end of the load.
    PBFileManager::Instance()->Init({});
    Frames(3);
    EXPECT_TRUE(LuaFileManager::Instance()->isNeedDE());
    EXPECT_EQ(LuaFileManager::Instance()->GetLuaBytes("x.LuaStart"), ToBytes("return 'started'"));
    EXPECT_FALSE(PBFileManager::Instance()->isNeedDE());
    // A definition travels as the descriptor set the packer compiles it into.
    EXPECT_EQ(PBFileManager::Instance()->GetPBBytes("login"),
              VeskPack::CompileProtocols({{"login.proto", ToBytes("message Login {}")}}).at(0).content);
}

TEST_F(ScriptBundles, OnlyTheMarkersExactNameMarksABundle) {
    // The asset is called "proto/de": its last part equals the marker's name, but its full name
    // does not. Taken for the marker, it would make the manager unscramble plain bytes and spoil
    // them.
    Package(PBFileManager::ResPath(), {{"proto/de.proto", ToBytes("message De {}")}}, false);
    PBFileManager::Instance()->Init({});
    Frames(3);
    EXPECT_FALSE(PBFileManager::Instance()->isNeedDE());
    EXPECT_EQ(PBFileManager::Instance()->GetPBBytes("proto/de"),
              VeskPack::CompileProtocols({{"proto/de.proto", ToBytes("message De {}")}}).at(0).content);
}
