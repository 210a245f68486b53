#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "platform/BVHelper.h"
#include "platform/PathUtils.h"
#include "platform/PlatformTest.h"
#include "platform/RegisterPlatformTypes.h"

using namespace Vesk::Plugins;

namespace {

/// The published helpers seen from a script, with the roots in the scratch directory.
struct Scripts : VeskTest::PlatformTest {
    Scripts() {
        Tessel::RegisterSceneTypes(Tessel::TypeRegistry::Instance());
        RegisterPlatformTypes(Tessel::TypeRegistry::Instance());
        lua = std::make_unique<Tessel::ScriptMachine>();
        lua->Globals().Set("P", scratch.path().string());
    }
    void Run(const std::string& code) {
        try {
            lua->Run(code, "=test");
        } catch (const Tessel::LuaError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    std::string ErrorOf(const std::string& code) {
        try {
            lua->Run(code, "=test");
        } catch (const Tessel::LuaError& e) {
            return e.what();
        }
        return "no error";
    }
    std::unique_ptr<Tessel::ScriptMachine> lua;
};

}  // namespace

TEST_F(Scripts, PathsTakeThePersistentCopyWhenItExists) {
    scratch.Write("res/a/both.ab", "pd");
    scratch.Write("pkg/a/both.ab", "sa");
    scratch.Write("pkg/a/sa.ab", "sa");
    Run(R"lua(
        local U = Vesk.Plugins.Utils.PathUtils
        assert(U.root == P and U.resRoot == P .. "/res")
        assert(U.SABasePath == P .. "/pkg/" and U.PDBasePath == P .. "/res/")
        assert(U.URISAPrefix == "" and U.URIPDPrefix == "file://")
        assert(U.URISABasePath == P .. "/pkg/" and U.URIPDBasePath == "file://" .. P .. "/res/")
        assert(U.GetSAResRealFilePath("a/x.ab") == P .. "/pkg/a/x.ab")
        assert(U.GetPDResRealFilePath("a/x.ab") == P .. "/res/a/x.ab")
        assert(U.GetResURIAtSA("/any/path") == "/any/path")
        assert(U.GetResURIAtPD("/any/path") == "file:///any/path")
        assert(U.GetSAResURI("a/x.ab") == P .. "/pkg/a/x.ab")
        assert(U.GetPDResURI("a/x.ab") == "file://" .. P .. "/res/a/x.ab")
        -- the persistent copy wins; the packaged path is given untested
        assert(U.GetAutoResRealFilePath("a/both.ab") == P .. "/res/a/both.ab")
        assert(U.GetAutoResRealFilePath("a/sa.ab") == P .. "/pkg/a/sa.ab")
        assert(U.GetAutoResRealFilePath("a/nowhere.ab") == P .. "/pkg/a/nowhere.ab")
        assert(U.GetAutoResURI("a/both.ab") == "file://" .. P .. "/res/a/both.ab")
        assert(U.GetAutoResURI("a/sa.ab") == P .. "/pkg/a/sa.ab")
    )lua");
}

TEST_F(Scripts, FileOperationsWithTextBytesAndNone) {
    Run(R"lua(
        local F = Vesk.Plugins.Utils.FileUtils
        local path = P .. "/w/x.bin"
        assert(F.CreateBinFile(path, "a\0b"))
        assert(F.ReadBinFromFile(path) == "a\0b" and F.GetFileSize(path) == 3)
        assert(F.GenFileMD5(path) == "70350f6027bce3713f6b76473084309b")
        assert(F.GetFileDir(path) == P .. "/w")
        assert(F.CreateTxtFile(P .. "/t.txt", "hi") and F.ReadTxtFromFile(P .. "/t.txt") == "hi")
        assert(F.ReadTxtFromFile(P .. "/missing") == nil and F.GenFileMD5(P .. "/missing") == nil)
        assert(F.MoveFile(P .. "/t.txt", P .. "/u.txt") and F.IsFileExists(P .. "/u.txt"))
        assert(F.CreateDir(P .. "/d/e") and F.IsDirExists(P .. "/d/e"))
        assert(F.ClearDir(P .. "/d") and F.IsDirExists(P .. "/d") and not F.IsDirExists(P .. "/d/e"))
        assert(F.DeleteDir(P .. "/d") and F.DeleteDir(P .. "/w", false) and not F.IsDirExists(P .. "/w"))
        assert(F.DeleteFile(P .. "/u.txt") and not F.IsFileExists(P .. "/u.txt"))
    )lua");
}

TEST_F(Scripts, VariantPathsFollowTheFieldsScriptsSet) {
    Run(R"lua(
        local B = Vesk.Plugins.Common.BVHelper
        assert(B.brookvaleName == "mmo" and B.brookvaleMapContent == "cn" and B.brookvaleCustomContent == "")
        assert(B.GetBVPath("GameVersion.ab") == "VeskBrookvale/mmo/GameVersion.ab")
        assert(B.GetBVPath("a.txt", "lite") == "VeskBrookvale/lite/a.txt")
        assert(B.GetBVMapPath("p/q.ab") == "p/q.ab" and not B.NeedBVMap())
        assert(B.GetBVMapPath("p/q.ab", "CN") == "VeskBrookvale/CN/p/q.ab" and B.NeedBVMap("CN"))
        B.brookvaleName = "lite"
        B.brookvaleMapContent = "tw"
        B.brookvaleCustomContent = "x"
        assert(B.GetBVPath("a") == "VeskBrookvale/lite/a" and B.GetBVMapPath("a") == "VeskBrookvale/tw/a")
        assert(B.NeedBVMap() and not B.NeedBVMap("cn"))
    )lua");
    EXPECT_EQ(Common::BVHelper::brookvaleName, "lite");
    EXPECT_EQ(Common::BVHelper::brookvaleCustomContent, "x");
}

TEST_F(Scripts, BadArgumentsRaiseErrorsThatNameTheMember) {
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"Vesk.Plugins.Utils.FileUtils.IsFileExists(nil)", "Vesk.Plugins.Utils.FileUtils.IsFileExists"},
        {"Vesk.Plugins.Utils.FileUtils.CreateTxtFile(P .. '/x')", "Vesk.Plugins.Utils.FileUtils.CreateTxtFile"},
        {"Vesk.Plugins.Utils.FileUtils.DeleteDir(P, 0/0)", "Vesk.Plugins.Utils.FileUtils.DeleteDir"},
        {"Vesk.Plugins.Utils.FileUtils.CreateBinFile(P .. '/x', {})", "Vesk.Plugins.Utils.FileUtils.CreateBinFile"},
        {"Vesk.Plugins.Utils.PathUtils.GetAutoResURI({})", "Vesk.Plugins.Utils.PathUtils.GetAutoResURI"},
        {"Vesk.Plugins.Utils.PathUtils.root = 'x'", "Vesk.Plugins.Utils.PathUtils.root"},
        {"Vesk.Plugins.Common.BVHelper.brookvaleName = 1 < 2", "Vesk.Plugins.Common.BVHelper.brookvaleName"},
        {"Vesk.Plugins.Common.BVHelper.NeedBVMap(1, 2)", "Vesk.Plugins.Common.BVHelper.NeedBVMap"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.code);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << "\n  raised: " << error;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch / "x"));
}
