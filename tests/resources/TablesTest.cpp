/*
 * Checks how a resource path turns into a variant, a dependency list, a URL and a fetch type, with
 * no frames run and nothing downloaded. The variant and dependency tables live in objects local to
 * a test, while the URL prefix and the version tables are set through static or singleton calls,
 * so a test sets them before it reads.
 */
#include <gtest/gtest.h>

#include "ResTest.h"
#include "resources/ResDepender.h"
#include "resources/ResDownloadHelper.h"
#include "resources/ResManagerConfig.h"
#include "resources/ResVarianter.h"
#include "resources/ResVersion.h"

using namespace Vesk::VeskEngine::Base;

namespace {

struct PathTables : VeskTest::ResTest {};

}  // namespace

TEST_F(PathTables, VariantsGiveTheExtensionOfTheLevel) {
    ResVarianter v;
    EXPECT_EQ(v.ResPathVariant("ui/a"), "ui/a.ab");  // no table yet
    v.SetVariantInfo(ResVarianter::VariantInfo{{"ui/a", {"hd", "sd", "ld"}}, {"ui/empty", {}}});
    const struct {
        int level;
        const char *path, *requested, *checked;
    } cases[] = {
        {0, "ui/a", "ui/a.hd", "ui/a.hd"},
        {5, "ui/a", "ui/a.ld", "ui/a.ld"},              // beyond the list: its last variant
        {0, "ui/empty", "ui/empty.ab", "ui/empty.ab"},  // an empty list counts as none
        {0, "ui/a.ab", "ui/a.ab", "ui/a.hd"},           // a "." anywhere: requested as it is
        {0, "ui.x/a", "ui.x/a", "ui.ab"},               // even in a folder name (checking cuts at the last ".")
        {0, "ui/b.png", "ui/b.png", "ui/b.ab"},
    };
    for (const auto& c : cases) {
        // The level stays set in v from one case to the next, so every case sets its own.
        v.SetResVarLevel(c.level);
        EXPECT_EQ(v.ResPathVariant(c.path), c.requested) << c.path;
        // The checked form cuts at the last "." and looks up the rest: "ui/a.ab" becomes "ui/a",
        // which is in the table and gives "ui/a.hd", while "ui/b.png" becomes "ui/b", which is not
        // and gets ".ab".
        EXPECT_EQ(v.ResPathCheckVariant(c.path), c.checked) << c.path;
    }
}

TEST_F(PathTables, DependedBundlesComeFromTheListsAndFromAdditionsAfterInstalling) {
    ResDepender d;
    d.AddDependedRes("early.ab");  // no table yet: lost
    EXPECT_FALSE(d.IsDependedRes("early.ab"));
    EXPECT_EQ(d.GetResDepList("a.ab"), nullptr);
    d.SetDependInfo(ResDepender::DependInfo{{"a.ab", {"b.ab", "c.ab"}}, {"key.ab", {}}});
    d.AddDependedRes("shaders.ab");
    EXPECT_TRUE(d.IsDependedRes("b.ab"));
    EXPECT_TRUE(d.IsDependedRes("shaders.ab"));
    EXPECT_FALSE(d.IsDependedRes("a.ab"));  // only a key
    EXPECT_FALSE(d.IsDependedRes("early.ab"));
    // ASSERT ends the test here on null, before the next line dereferences the pointer.
    ASSERT_NE(d.GetResDepList("a.ab"), nullptr);
    EXPECT_EQ(*d.GetResDepList("a.ab"), (std::vector<std::string>{"b.ab", "c.ab"}));
    d.SetDependInfo(ResDepender::DependInfo{{"x.ab", {"y.ab"}}});
    EXPECT_FALSE(d.IsDependedRes("shaders.ab"));  // dropped with the old set
}

TEST_F(PathTables, PathsBecomeFilesUrlsAndAssetNames) {
    ResManagerConfig::SetUrlPrefix("http://127.0.0.1:1/up/");
    EXPECT_EQ(ResManagerConfig::GetResUrl("Vesk/Lua/luax.ab"), "http://127.0.0.1:1/up/Vesk/Lua/luax.ab");
    EXPECT_EQ(ResManagerConfig::GetResTmpFilePath("/d/a.ab"), "/d/a.ab.dlt1");
    TakeLines();
    // A path without a "." and one whose only "." is its first character both come back unchanged,
    // with an assert in the log.
    EXPECT_EQ(ResManagerConfig::FilePathCheckConvert("noext"), "noext");
    EXPECT_TRUE(Logged("Assert"));
    EXPECT_EQ(ResManagerConfig::FilePathCheckConvert(".ab"), ".ab");
    EXPECT_TRUE(Logged("Assert"));

    // Only the file's last extension goes: "a.b/c.d.ab" loses its folder first, then ".ab", which
    // leaves "c.d".
    const struct {
        const char *path, *name;
    } names[] = {{"Vesk/UI/Atlas/Global_Main.ab", "Global_Main"}, {"abVarList.ab", "abVarList"}, {"a.b/c.d.ab", "c.d"}};
    for (const auto& n : names) EXPECT_EQ(ResVersion::GetMainAssetName(n.path), n.name);

    // The version fills {0} and the result is then escaped, so a space becomes %20. Escaping still
    // happens when the format fails, hence %7B1%7D for the braces of {1}.
    const struct {
        const char *url, *url2;
    } urls[] = {
        {"http://h/{0}/a b.ab", "http://h/0123/a%20b.ab"},
        {"http://h/a.ab", "http://h/a.ab"},
        {"http://h/{1}.ab", "http://h/%7B1%7D.ab"},  // the format fails: logged, used as it is
    };
    for (const auto& u : urls) EXPECT_EQ(ResDownloadHelper::CreateURDownloadUrl(u.url, "0123"), u.url2) << u.url;
    EXPECT_TRUE(Logged("CreateDownloadUrl (http://h/{1}.ab/0123) Error"));
}

TEST_F(PathTables, TheFetchTypeComesFromThePublishedTypeUnlessTheLocalCopyIsCurrent) {
    Tables("t23.ab,m,1,5\nt1.ab,x,1,1\n", "t23.ab,m,1,6,23\nt1.ab,m,1,1,1\nt4.ab,m,1,1,44\nt0.ab,m,1,2,0\n");
    ResVersion rv;
    const struct {
        const char* path;
        bool listed;
        int vvt, vt, ver;
    } cases[] = {
        {"t23.ab", true, 3, 1, 6},  // same MD5, other revision: only the revision-aware lookup downloads
        {"t1.ab", true, 1, 1, 1},   // type 1 is local whatever the local entry says
        {"t4.ab", true, 4, 4, 1},  {"t0.ab", true, 0, 0, 2}, {"none.ab", false, 0, 0, -1},
    };
    for (const auto& c : cases) {
        std::string version;
        // ver starts at 0, so the -1 expected for none.ab shows that the lookup writes it for an
        // unlisted path too.
        std::int32_t ver = 0, type = 0;
        EXPECT_EQ(rv.GetResVVT(c.path, version, ver, type), c.listed) << c.path;
        EXPECT_EQ(type, c.vvt) << c.path;
        EXPECT_EQ(ver, c.ver) << c.path;
        EXPECT_EQ(rv.GetResVT(c.path, version, type), c.listed) << c.path;
        EXPECT_EQ(type, c.vt) << c.path;
    }

    // With a file already at the destination the move returns MPDR_KEEP, leaves that file alone
    // and deletes the download, so the download is written again for the second try.
    const std::string dst = scratch / "res/t23.ab";
    scratch.Write("res/t23.ab.dlt1", "new");
    scratch.Write("res/t23.ab", "old");
    EXPECT_EQ(rv.MovePDRes("t23.ab", dst + ".dlt1", dst), ResVersion::MPDR_KEEP);
    EXPECT_EQ(scratch.Read("res/t23.ab"), "old");
    EXPECT_FALSE(std::filesystem::exists(dst + ".dlt1"));
    std::filesystem::remove(dst);
    scratch.Write("res/t23.ab.dlt1", "new");
    EXPECT_EQ(rv.MovePDRes("t23.ab", dst + ".dlt1", dst), ResVersion::MPDR_SUCCESS);
    // A successful move also records the server's revision in the local table file: t23.ab goes
    // from 5 to 6.
    EXPECT_NE(scratch.Read("res/v/GameVersion_local.txt").find("t23.ab,m,1,6"), std::string::npos);
    // The destination is a new name because res/t23.ab exists again by now, and this case is about
    // the absent source.
    EXPECT_EQ(rv.MovePDRes("t23.ab", dst + ".missing", scratch / "res/other.ab"), ResVersion::MPDR_FAILED);
}
