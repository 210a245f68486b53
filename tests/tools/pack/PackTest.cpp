#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/BundleData.h"
#include "engine/foundation/SafeFile.h"
#include "luahost/XorCode.h"
#include "pack/BundleWriter.h"
#include "support/Scratch.h"

using namespace VeskPack;
using Tessel::Bytes;
using Tessel::ToBytes;

namespace {

std::vector<SourceFile> Files(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<SourceFile> out;
    for (const auto& [path, content] : files) out.push_back({path, ToBytes(content)});
    return out;
}

}  // namespace

TEST(Packing, SameSourcesGiveTheSameBytes) {
    auto files = Files({{"b.txt", "bee"}, {"Hero.template.json", R"({"name": "h"})"}, {"i.png", "\x89PNG\r\n\x1a\n"}});
    const Bytes first = PackBundle("x.ab", files).bytes;
    std::reverse(files.begin(), files.end());
    EXPECT_EQ(PackBundle("x.ab", files).bytes, first);
    // The manifest is the first entry, and every entry carries the same fixed date.
    const std::string firstName(first.begin() + 30, first.begin() + 30 + 13);
    EXPECT_EQ(firstName, "manifest.json");
    EXPECT_EQ(first[12], 0x21);
    EXPECT_EQ(first[13], 0x00);

    auto data = Tessel::BundleData::Read(first, "x.ab");
    ASSERT_EQ(data->assets().size(), 3u);
    EXPECT_EQ(data->assets()[0].name, "Hero");
    EXPECT_EQ(data->assets()[0].kind, "Template");
    EXPECT_EQ(data->ReadEntry("b.txt"), ToBytes("bee"));
}

TEST(Packing, ClassifiesSourcesByTheirNames) {
    const struct {
        const char *path, *kind, *name;
    } cases[] = {
        {"x.LuaStart.lua", "TextAsset", "x.LuaStart"},  // a module name keeps its dots
        {"de", "TextAsset", "de"},
        {"a.b/data", "TextAsset", "a.b/data"},  // a point in a folder name is no extension
        {"ui/Hero.template.json", "Template", "ui/Hero"},
        {"maps/Town.scene.json", "", "maps/Town.scene"},
        {"icon.PNG", "Texture", "icon"},
        {"fx/Glow.material.json", "Material", "fx/Glow"},
        {"t.json", "TextAsset", "t"},
    };
    for (const auto& c : cases) {
        SourceKind kind = ClassifySource(c.path);
        EXPECT_EQ(kind.kind, c.kind) << c.path;
        EXPECT_EQ(kind.name, c.name) << c.path;
    }
}

TEST(Packing, NamesTheFileAndTheReasonForABadSource) {
    const struct {
        std::vector<std::pair<std::string, std::string>> files;
        const char *file, *reason;
    } cases[] = {
        {{{"a.template.json", "{"}}, "a.template.json", "not valid JSON"},
        {{{"a.template.json", "[]"}}, "a.template.json", "not a JSON object"},
        {{{"m.material.json", "{,}"}}, "m.material.json", "not valid JSON"},
        {{{"s.scene.json", "{}"}}, "s.scene.json", "roots"},
        {{{"a.template.json", R"({"c": {"asset": "gone"}})"}}, "a.template.json", "gone"},
        {{{"a.template.json", R"({"c": {"asset": 3}})"}}, "a.template.json", "names no asset"},
        {{{"a.txt", "x"}, {"a.lua", "y"}}, "a.txt", "makes the asset a"},
        {{{"i.png", "GIF89a"}}, "i.png", "image"},
        {{{"../x.txt", "x"}}, "../x.txt", "path"},
        {{{"manifest.json", "{}"}}, "manifest.json", "path"},
        {{{"pb/a.proto", "syntax = \"proto3\";\nmessage A {"}}, "pb/a.proto", "line 2"},
        {{{"pb/a.proto", "syntax = \"proto3\";\nimport \"/etc/x.proto\";"}}, "pb/a.proto", "/etc/x.proto"},
    };
    for (const auto& c : cases) {
        try {
            PackBundle("bad.ab", Files(c.files));
            ADD_FAILURE() << c.reason;
        } catch (const SourceError& e) {
            EXPECT_EQ(e.file(), c.file) << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(Packing, CompilesProtocolDefinitionsIntoDescriptorSetsWithTheirImports) {
    const Bytes packed =
        PackBundle("pb.ab", Files({
                                {"pb/login.proto", R"(syntax = "proto3";
import "pb/common.proto";
message Login { string name = 1; Pos at = 2; })"},
                                {"pb/common.proto", R"(syntax = "proto3"; message Pos { int32 x = 1; })"},
                            }))
            .bytes;
    auto data = Tessel::BundleData::Read(packed, "pb.ab");
    ASSERT_EQ(data->assets().size(), 2u);
    EXPECT_EQ(data->assets()[1].name, "pb/login");
    EXPECT_EQ(data->assets()[1].kind, "TextAsset");
    const Bytes set = data->ReadEntry("pb/login.pb");
    google::protobuf::FileDescriptorSet parsed;
    ASSERT_TRUE(parsed.ParseFromArray(set.data(), static_cast<int>(set.size())));
    ASSERT_EQ(parsed.file_size(), 2);  // what it imports comes first
    EXPECT_EQ(parsed.file(0).name(), "pb/common.proto");
    EXPECT_EQ(parsed.file(1).name(), "pb/login.proto");
    EXPECT_EQ(parsed.file(1).message_type(0).field(1).type_name(), ".Pos");
}

TEST(PackProgram, PacksEveryBundleFolderAndNamesABadSource) {
    VeskTest::Scratch scratch;
    const std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vesk-pack").string();
    auto run = [&](const std::string& arguments) {
        const std::string command =
            program + " " + arguments + " >" + (scratch / "out.txt") + " 2>" + (scratch / "err.txt");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    scratch.Write("src/Vesk/Driver/UDriverLoadView/bundle.json", "{}");
    scratch.Write("src/Vesk/Driver/UDriverLoadView/UDriverLoadView.template.json",
                  R"({"components": [], "children": [], "x": {"asset": "Icon", "bundle": "Vesk/UI/common.ab"}})");
    scratch.Write("src/Vesk/UI/common/bundle.json", "{}");
    scratch.Write("src/Vesk/UI/common/Icon.txt", "icon");
    scratch.Write("src/Vesk/UI/common/inner/bundle.json", "{}");
    scratch.Write("src/Vesk/UI/common/inner/x.txt", "x");
    scratch.Write("src/loose.txt", "not in a bundle");
    ASSERT_EQ(run(scratch / "src" + " " + scratch / "out"), 0) << scratch.Read("err.txt");
    const std::string progress = scratch.Read("out.txt");
    EXPECT_NE(progress.find("[1/3] Vesk/Driver/UDriverLoadView.ab"), std::string::npos) << progress;
    EXPECT_NE(progress.find("[3/3] Vesk/UI/common/inner.ab"), std::string::npos) << progress;
    auto common = Tessel::ReadWholeFile(scratch / "out/package/Vesk/UI/common.ab");
    ASSERT_TRUE(common);
    auto data = Tessel::BundleData::Read(*common, "common.ab");
    EXPECT_EQ(data->name(), "Vesk/UI/common.ab");
    ASSERT_EQ(data->assets().size(), 1u) << "a nested bundle keeps its own files";
    EXPECT_TRUE(std::filesystem::exists(scratch / "out/package/Vesk/UI/common/inner.ab"));
    EXPECT_NE(progress.find("release 1:"), std::string::npos) << progress;

    ASSERT_EQ(run(scratch / "src" + " " + scratch / "out --previous " + scratch / "out --base-url http://127.0.0.1:5"),
              0)
        << scratch.Read("err.txt");
    EXPECT_NE(scratch.Read("out.txt").find("release 2:"), std::string::npos) << scratch.Read("out.txt");
    EXPECT_NE(scratch.Read("out/package/UrlList_Android.txt").find("http://127.0.0.1:5/{1}"), std::string::npos);

    std::filesystem::remove_all(scratch / "src/Vesk/UI");
    EXPECT_EQ(run(scratch / "src" + " " + scratch / "out"), 1);
    const std::string error = scratch.Read("err.txt");
    EXPECT_NE(error.find("UDriverLoadView.template.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Vesk/UI/common.ab"), std::string::npos) << error;

    // A deployment's own scramble key, laid over the compiled-in settings as the player's would be.
    scratch.Write("src/Vesk/Lua/luax/bundle.json", R"({"scramble": true})");
    scratch.Write("src/Vesk/Lua/luax/m.lua", "return 1");
    scratch.Write("deploy.json", R"({"bundleScrambleKey": 77})");
    std::filesystem::remove(scratch / "src/Vesk/Driver/UDriverLoadView/UDriverLoadView.template.json");
    ASSERT_EQ(run(scratch / "src" + " " + scratch / "out --settings " + scratch / "deploy.json"), 0)
        << scratch.Read("err.txt");
    auto scripts = Tessel::ReadWholeFile(scratch / "out/package/Vesk/Lua/luax.ab");
    ASSERT_TRUE(scripts);
    Bytes expected = ToBytes("return 1");
    Vesk::VeskEngine::Utils::XorCode::XorCodeFunc(expected, 77);
    EXPECT_EQ(Tessel::BundleData::Read(*scripts, "luax.ab")->ReadEntry("m.lua"), expected);
    scratch.Write("deploy.json", "{not json");
    EXPECT_EQ(run(scratch / "src" + " " + scratch / "out --settings " + scratch / "deploy.json"), 1);
    EXPECT_NE(scratch.Read("err.txt").find("deploy.json"), std::string::npos);

    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(run(""), 0);
    EXPECT_NE(scratch.Read("err.txt").find("vesk-pack: "), std::string::npos);
}
