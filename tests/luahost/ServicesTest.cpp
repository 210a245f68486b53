#include <filesystem>
#include <fstream>

#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "luahost/LuahostTest.h"
#include "platform/SimpleDownloader.h"
#include "serve/StandInServer.h"

namespace {

struct Services : LuahostTest {
    Services() {
        lua.Globals().Set("dir", scratch.path().string());
        Run("Utils = Vesk.VeskEngine.Utils");
    }
    /// A 2 x 1 picture: red, then green.
    static Tessel::Bytes Png() { return Tessel::EncodePng({2, 1, {255, 0, 0, 255, 0, 255, 0, 255}}); }
};

}  // namespace

TEST_F(Services, TheStringRegistryCountsFromZeroAndNeverReuses) {
    Run(R"(
        local S = Utils.StrForNH
        assert(S.AddStr("a") == 0 and S.AddStr("b") == 1 and S.AddStr("a") == 2)
        assert(S.GetStr(0) == "a" and S.GetStr(2) == "a")
        local all = S.GetAllStr()
        assert(#all == 3 and all[1] == "a" and all[2] == "b" and all[3] == "a")
        all[1] = "changed"
        assert(S.GetStr(0) == "a", "the list handed out is a copy")
        assert(not pcall(S.GetStr, 3) and not pcall(S.GetStr, -1))
    )");
}

TEST_F(Services, RegularExpressionsMatchAnyInstalledPatternInOrder) {
    Run(R"(
        local R = Utils.RegexUtils
        assert(not R.CheckMatch("anything"), "no patterns, no match")
        R.InitPatternList({ "[", "b.d", "^x", name = "ignored" })
        assert(#R.patternList == 3)
        assert(R.CheckMatch("a bad word") and R.CheckMatch("xyz") and not R.CheckMatch("name"))
        assert(R.CheckMatch("坏人", "坏") and not R.CheckMatch("Abc", "abc"))
        assert(not R.CheckMatch(nil, "a"))
        R.InitPatternList({})
        assert(#R.patternList == 0 and not R.CheckMatch("bad"))
    )");
    // The pattern that does not compile warns at each of the three tests, and the others still answer.
    int warnings = 0;
    for (const auto& line : TakeLines())
        if (line.find("Exception content") != std::string::npos && line.find("pattern [") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 3);
}

TEST_F(Services, ARunawayPatternStopsAtTheMatchLimit) {
    Run(R"(
        local text = ("a"):rep(40) .. "!"
        assert(not Utils.RegexUtils.CheckMatch(text, "^(a+)+$"))
    )");
    EXPECT_TRUE(Logged("match limit"));
}

TEST_F(Services, DigestsAndNullTests) {
    auto* destroyed = Tessel::Object::New<Tessel::Texture2D>(1, 1);
    lua.Globals().Set("destroyed", destroyed);
    Tessel::Object::DestroyImmediate(destroyed);
    Run(R"(
        assert(Utils.LuaMD5.GetMD5("") == "d41d8cd98f00b204e9800998ecf8427e")
        assert(Utils.LuaMD5.GetMD5("中") == "aed1dfbc31703955e64806b799b67645")
        assert(Utils.SystemObjectExtention.IsNull(nil) and not Utils.SystemObjectExtention.IsNull(destroyed))
        assert(Utils.TesselEngineObjectExtention.IsNull(nil) and Utils.TesselEngineObjectExtention.IsNull(destroyed))
        assert(not Utils.TesselEngineObjectExtention.IsNull(Tessel.Texture2D(1, 1)))
        assert(not Utils.TesselEngineObjectExtention.IsNull({}))
    )");
}

TEST_F(Services, PicturesGoToFilesAndTextAndBack) {
    const auto png = Png();
    scratch.Write("red.png", std::string(png.begin(), png.end()));
    scratch.Write("broken.png", "\x89PNG not really");
    Run(R"(
        local F = Utils.FileUtils_ex
        assert(F.cachePath == dir .. "/Cache")
        local ok, t = F.GetTextureFromFile(dir .. "/red.png")
        assert(ok and t.width == 2 and t.height == 1)
        ok, t = F.GetTextureFromFile(dir .. "/broken.png")
        assert(ok == false and t == nil, "data that does not decode gives false and no texture")
        ok, t = F.GetTextureFromFile(dir .. "/missing.png")
        assert(ok == false and t == nil)

        local picture = select(2, F.GetTextureFromFile(dir .. "/red.png"))
        local saved, path = F.SaveImage(picture, "shots", "a.png", 2)
        assert(saved and path == dir .. "/Cache/shots/a.png")
        local again = select(2, F.GetTextureFromFile(path))
        assert(again:GetPixel(1, 0) == Tessel.Color(0, 1, 0, 1))
        saved, path = F.SaveImage(picture, "shots", "b.bmp", 3)
        assert(not saved and path == dir .. "/Cache/shots/b.bmp" and not Utils.LuaFile.Exists(path))
        assert(not F.SaveImage(nil, "shots", "c.png", 2))

        local text = F.ConvertTexture2DToString(picture, 2)
        local back = F.ConvertStringToTexture2D(text)
        assert(back.width == 2 and back:GetPixel(0, 0) == Tessel.Color(1, 0, 0, 1))
        local jpeg = F.ConvertStringToTexture2D(F.ConvertTexture2DToString(picture, 1))
        assert(jpeg.width == 2)
        assert(F.ConvertTexture2DToString(picture, 0) == "")
        assert(not pcall(F.ConvertStringToTexture2D, "not base64 !"))
        assert(not pcall(F.ConvertStringToTexture2D, "bm90IGEgcGljdHVyZQ=="), "text that is no picture")
    )");
}

TEST_F(Services, FileHelpersAppendListAndShareRead) {
    Run(R"(
        local F = Utils.FileUtils_ex
        assert(F.AppendTextFile(dir .. "/new/dir/log.txt", "one "))
        assert(F.AppendTextFile(dir .. "/new/dir/log.txt", "two 中"))
        assert(F.ShareReadFile(dir .. "/new/dir/log.txt") == "one two 中")
        assert(F.ShareReadFile(dir .. "/new/dir/missing.txt") == "")
        F.AppendTextFile(dir .. "/new/other.txt", "x")
        local files = F.GetFiles(dir .. "/new")
        assert(#files == 1 and files[1] == dir .. "/new/other.txt", "files only, no folders")
        assert(not pcall(F.GetFiles, dir .. "/nowhere"))
        assert(F.GetFileName("a/b/c.txt") == "c.txt" and F.GetFileName("c") == "c" and F.GetFileName("a\0b") == "")
        assert(F.AppendTextFile(dir .. "/new/other.txt/inside.txt", "x") == false)
    )");
    EXPECT_TRUE(Logged("AppendTextFile Failed, file: "));
    // A file that another writer holds open reads as far as it has been written.
    std::ofstream open(scratch / "held.txt");
    open << "\xEF\xBB\xBFheld" << std::flush;
    Run("assert(Utils.FileUtils_ex.ShareReadFile(dir .. '/held.txt') == 'held')");
}

struct Http : Services {
    Http() : server({.root = (scratch.path() / "srv").string()}) {
        Vesk::Plugins::Utils::SimpleDownloader::timeOutLimit = 1e9f;
        server.Start();
        std::filesystem::create_directories(scratch.path() / "srv");
        scratch.Write("srv/hello.txt", "hello");
        const auto png = Png();
        scratch.Write("srv/face.png", std::string(png.begin(), png.end()));
        lua.Globals().Set("base", server.Url(""));
    }
    bool RunUntil(const std::string& condition) {
        auto done = lua.Load("return (" + condition + ") and true or false", "=until");
        return VeskTest::RunFramesUntil([&] { return done.Call<bool>(); });
    }
    Vesk::Serve::StandInServer server;
};

TEST_F(Http, GetsTextsAndPictures) {
    Run(R"(
        got = {}
        local H = Utils.HttpRequest.Instance
        H:RequestByUrl(base .. "/hello.txt", function(text) got.text = text end)
        H:RequestByUrl(base .. "/missing.txt", function(text) got.missing = text == nil end)
        H:RequestTextureByUrl(base .. "/face.png", function(t) got.picture = t end)
        H:RequestTextureByUrl(base .. "/hello.txt", function(t) got.notPicture = t == nil end)
    )");
    ASSERT_TRUE(RunUntil("got.text and got.missing and got.picture and got.notPicture"));
    Run("assert(got.text == 'hello' and got.picture.width == 2)");
    EXPECT_TRUE(Logged("RequestTextureByUrl done"));
}

TEST_F(Http, PostsTheTablesTextKeysAsAForm) {
    server.AnswerPosts("/form", "<ok/>");
    Run(R"(
        Utils.HttpRequest.Instance:RequestByUrl(base .. "/form", function(text) answered = text end,
                                                { name = "a b", level = 3, [1] = "skipped" })
    )");
    ASSERT_TRUE(RunUntil("answered"));
    Run("assert(answered == '<ok/>')");
    const auto posted = server.Posts();
    ASSERT_EQ(posted.size(), 1u);
    const std::string body = posted[0].body;
    EXPECT_NE(body.find("name=a+b"), std::string::npos) << body;
    EXPECT_NE(body.find("level=3"), std::string::npos) << body;
    EXPECT_EQ(body.find("skipped"), std::string::npos) << body;
}

TEST_F(Http, ACancelledRequestNeverCallsBack) {
    server.SetFault("/hello.txt", {.kind = Vesk::Serve::Fault::Kind::Stall, .after = -1, .milliseconds = 300});
    Run(R"(
        calls = 0
        local H = Utils.HttpRequest.Instance
        local r = H:RequestByUrl(base .. "/hello.txt", function() calls = calls + 1 end)
        assert(r.running)
        H:CancelRequestByUrl(r)
        assert(not r.running)
        H:RequestByUrl(base .. "/missing.txt", function() other = true end)
    )");
    ASSERT_TRUE(RunUntil("other"));
    Frames(30);
    Run("assert(calls == 0)");
}
